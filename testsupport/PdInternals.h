#ifndef RITORNEL_PDINTERNALS_H
#define RITORNEL_PDINTERNALS_H

// Pd's headers for its canvas, object and scheduler internals; two of them
// declare C functions without C linkage of their own.
#include <m_pd.h>
extern "C" {
#include <m_imp.h>
#include <s_stuff.h>
}
#include <g_canvas.h>

#endif

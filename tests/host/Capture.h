#ifndef RITORNEL_CAPTURE_H
#define RITORNEL_CAPTURE_H

// [capture~]: a Pd signal object of the test external that keeps every sample
// it receives, as it is. Pd's [tabwrite~] replaces NaN, infinity and
// denormals by 0, which would hide exactly what the robustness tests look for.
#include <m_pd.h>

#include <vector>

namespace pdtest {

void setupCapture();  // registers the class; once, before any patch uses it

std::vector<float> &capturedBy(t_object *box);  // everything so far; clear it to restart

} // namespace pdtest

#endif

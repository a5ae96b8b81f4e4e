#ifndef RITORNEL_PLUGINFACES_H
#define RITORNEL_PLUGINFACES_H

#include "DistrhoPlugin.hpp"

class LiveView;

START_NAMESPACE_DISTRHO

// Each parameter as hosts read it; the plugin's window lays itself out from
// the same descriptions.
void describeParameter(uint32_t index, Parameter &p);

// The live view of a plugin instance, from DPF's pointer to it (the window
// and the plugin share one binary); null for none.
LiveView *liveViewOf(void *plugin);

END_NAMESPACE_DISTRHO

#endif

// DPF's entry points for the format this target is built as
// (DISTRHO_PLUGIN_TARGET_LV2, _VST3 or _CLAP), from DPF's own sources.

#if defined(DISTRHO_PLUGIN_TARGET_VST3)
// DPF 1.6 asks the host to re-read every parameter (restartComponent with
// kParamValuesChanged) from inside setState, that is from inside the host's
// own call that loads a preset: Ardour 7.3 holds its plugin lock across that
// call and takes it again in restartComponent, and hangs for good. A host
// reads the parameters again after it has set a state anyway (Ardour shows
// a loaded preset's values without the request), so DPF's requests go out
// without that flag. The macro takes DPF's calls of the member alone: its
// declaration is no call.
#define restart_component(handler, flags) restart_component(handler, (flags) & ~V3_RESTART_PARAM_VALUES_CHANGED)
#endif

#include <DistrhoPluginMain.cpp>

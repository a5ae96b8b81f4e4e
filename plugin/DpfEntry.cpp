// DPF's entry points for the format this target is built as
// (DISTRHO_PLUGIN_TARGET_LV2, _VST3 or _CLAP), from DPF's own sources.
#include <DistrhoPluginMain.cpp>

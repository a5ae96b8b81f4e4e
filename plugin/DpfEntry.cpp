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

#if defined(DISTRHO_PLUGIN_TARGET_CLAP)
// DPF 1.6 shows a CLAP host a value as a bare number ("81.000000"): the
// entry below is DPF's with the unit added (see the end of this file).
#define clap_entry dpfClapEntry
#endif

#include <DistrhoPluginMain.cpp>

#if defined(DISTRHO_PLUGIN_TARGET_CLAP)
#undef clap_entry
#include <cstdio>

namespace {

namespace dpf = DISTRHO_NAMESPACE;

// "81 ms", "-3.5 dB", "27.25": at most two decimals, none that are 0.
bool valueToText(const clap_plugin_t *plugin, clap_id id, double value, char *display, uint32_t size)
{
    const bool number = id < dpf::sPlugin->getParameterCount() && dpf::sPlugin->getParameterEnumValues(id).count == 0 &&
                        !(dpf::sPlugin->getParameterHints(id) & (dpf::kParameterIsBoolean | dpf::kParameterIsInteger));
    if (!number || size == 0) return dpf::clap_plugin_params.value_to_text(plugin, id, value, display, size);
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.2f", value);
    char *end = digits + std::strlen(digits);
    while (end[-1] == '0') *--end = '\0';
    if (end[-1] == '.') *--end = '\0';
    if (std::strcmp(digits, "-0") == 0) std::strcpy(digits, "0");
    const dpf::String &unit = dpf::sPlugin->getParameterUnit(id);
    std::snprintf(display, size, unit.isEmpty() ? "%s" : "%s %s", digits, unit.buffer());
    return true;
}

const clap_plugin_params_t kParams = {
    dpf::clap_plugin_params.count,         dpf::clap_plugin_params.get_info,      dpf::clap_plugin_params.get_value,
    valueToText,                      dpf::clap_plugin_params.text_to_value, dpf::clap_plugin_params.flush,
};

const void *extension(const clap_plugin_t *plugin, const char *id)
{
    return std::strcmp(id, CLAP_EXT_PARAMS) == 0 ? &kParams : dpf::clap_plugin_get_extension(plugin, id);
}

// DPF makes each plugin's function table anew, writable: its extensions
// are looked up here instead.
const clap_plugin_t *createPlugin(const clap_plugin_factory_t *factory, const clap_host_t *host, const char *id)
{
    const clap_plugin_t *plugin = dpf::clap_plugin_factory.create_plugin(factory, host, id);
    if (plugin != nullptr) const_cast<clap_plugin_t *>(plugin)->get_extension = extension;
    return plugin;
}

const clap_plugin_factory_t kFactory = {dpf::clap_plugin_factory.get_plugin_count, dpf::clap_plugin_factory.get_plugin_descriptor,
                                        createPlugin};

const void *factoryOf(const char *id) { return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr; }

} // namespace

DISTRHO_PLUGIN_EXPORT
const clap_plugin_entry_t clap_entry = {CLAP_VERSION, dpfClapEntry.init, dpfClapEntry.deinit, factoryOf};
#endif

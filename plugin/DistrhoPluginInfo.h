#ifndef DISTRHO_PLUGIN_INFO_H_INCLUDED
#define DISTRHO_PLUGIN_INFO_H_INCLUDED

// What DPF builds the plugin as: one class (RitornelPlugin.cpp), compiled
// once with RITORNEL_CHANNELS 1 (the mono plugin) and once with 2 (stereo).
#if RITORNEL_CHANNELS == 2
#define DISTRHO_PLUGIN_NAME "Ritornel Stereo"
#define DISTRHO_PLUGIN_URI "urn:ritornel:stereo"
#define DISTRHO_PLUGIN_CLAP_ID "ritornel.stereo"
#define DISTRHO_PLUGIN_CLAP_FEATURES "audio-effect", "delay", "glitch", "stereo"
#else
#define DISTRHO_PLUGIN_NAME "Ritornel"
#define DISTRHO_PLUGIN_URI "urn:ritornel:mono"
#define DISTRHO_PLUGIN_CLAP_ID "ritornel.mono"
#define DISTRHO_PLUGIN_CLAP_FEATURES "audio-effect", "delay", "glitch", "mono"
#endif
#define DISTRHO_PLUGIN_LV2_STATE_PREFIX "urn:ritornel:state:"

#define DISTRHO_PLUGIN_NUM_INPUTS RITORNEL_CHANNELS
#define DISTRHO_PLUGIN_NUM_OUTPUTS RITORNEL_CHANNELS
// The window (RITORNEL_PLUGIN_UI, on but for a headless build) reads the
// running effect through the plugin instance, in the same binary.
#define DISTRHO_PLUGIN_HAS_UI RITORNEL_PLUGIN_UI
#define DISTRHO_PLUGIN_WANT_DIRECT_ACCESS RITORNEL_PLUGIN_UI
#define DISTRHO_UI_USE_NANOVG 1
#define DISTRHO_UI_USER_RESIZABLE 1
#define DISTRHO_PLUGIN_IS_RT_SAFE 1
#define DISTRHO_PLUGIN_WANT_TIMEPOS 1
// MIDI for the gate, in CLAP. DPF 1.6 puts 2080 hidden parameters (the MIDI
// controllers) ahead of a VST3 plugin's own when it takes MIDI, which would
// move every parameter id VST3 hosts have stored; an LV2 plugin's MIDI
// shares its port with the song position, which Ardour 7 stops sending
// after a session is reloaded when the port takes MIDI on an audio track
// (it leaves the MIDI pin unmapped), and the song lock is lost. These two
// play their gate by the Gate parameter.
#if defined(DISTRHO_PLUGIN_TARGET_CLAP)
#define DISTRHO_PLUGIN_WANT_MIDI_INPUT 1
#else
#define DISTRHO_PLUGIN_WANT_MIDI_INPUT 0
#endif
// The presets reach LV2 hosts as LV2 presets. A VST3 gets none: DPF 1.6
// gives them as programs, and a host learns a program's values only when
// the plugin asks it to re-read every parameter (restartComponent) from
// inside the host's own call that loads the program, where Ardour 7.3,
// holding its plugin lock across that call and taking it again, hangs for
// good (DpfEntry.cpp). DPF 1.6 offers CLAP hosts no presets.
#if defined(DISTRHO_PLUGIN_TARGET_LV2)
#define DISTRHO_PLUGIN_WANT_PROGRAMS 1
#endif
#define DISTRHO_PLUGIN_WANT_STATE 1
#define DISTRHO_PLUGIN_WANT_FULL_STATE 1
#define DISTRHO_PLUGIN_LV2_CATEGORY "lv2:DelayPlugin"
#define DISTRHO_PLUGIN_VST3_CATEGORIES "Fx|Delay"

#endif

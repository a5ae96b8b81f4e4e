# Runs DPF's LV2 description generator (-DGENERATOR=...) on a plugin binary
# (-DPLUGIN=...) in its bundle folder, through the cross build's emulator if
# any (-DEMULATOR=..., its words joined by "|").
#
# DPF 1.6 (Debian's dpf-source 1.6+ds-2) asks for the hints of state i with
# the index of program i while it writes presets.ttl (getStateHints(i) in its
# loop over the states j, DistrhoPluginLV2export.cpp), so for every program
# past the plugin's one state it prints an assertion failure from
# DistrhoPluginInternal.hpp, line 829, and goes on with no hints. No hints is
# also what the plugin's one state has (kStateIsOnlyForDSP): presets.ttl comes
# out as with the right index. That line alone is left out; all other output
# of the generator, and its failure, pass through.
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND ${emulator} "${GENERATOR}" "${PLUGIN}" RESULT_VARIABLE failed ERROR_VARIABLE errors)
string(REGEX REPLACE
  "[^\n]*assertion failure: \"fData != nullptr && index < fData->stateCount\" in file [^\n]*/DistrhoPluginInternal\\.hpp, line 829[^\n]*\n?"
  "" errors "${errors}")
if(errors)
  message(NOTICE "${errors}")
endif()
if(failed)
  message(FATAL_ERROR "${GENERATOR} ${PLUGIN}: ${failed}")
endif()

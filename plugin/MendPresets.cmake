# Run after DPF's generator on presets.ttl (-DTTL=...). DPF 1.6 writes every
# input port into each preset, the bypass (lv2_enabled) too, so loading a
# preset would switch a bypassed plugin on: its port is taken out. DPF also
# ends a preset's port list at the first output port; the lists are joined
# again where an input port follows one (a new parameter after Tempo in use).
file(READ "${TTL}" text)
set(bypass "        lv2:symbol \"lv2_enabled\" ;\n        pset:value [^;]* ;\n")
string(REGEX REPLACE "\\] ,\n    \\[\n${bypass}    \\] \\." "] ." text "${text}")
string(REGEX REPLACE "    \\[\n${bypass}    \\] ,\n" "" text "${text}")
string(REGEX REPLACE "lv2:port \\[\n${bypass}    \\] ,\n    \\[" "lv2:port [" text "${text}")
string(REGEX REPLACE "\\] \\.\n\n    \\[\n" "] ,\n    [\n" text "${text}")
string(FIND "${text}" "lv2_enabled" left)
if(NOT left EQUAL -1)
  message(FATAL_ERROR "${TTL}: the bypass is still in a preset")
endif()
file(WRITE "${TTL}" "${text}")

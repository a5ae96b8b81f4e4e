# Run after DPF's generator on presets.ttl (-DTTL=...). DPF 1.6 writes every
# input port into each preset, the bypass (lv2_enabled) and the gate's two
# (gate_mode, gate) too, so loading a preset would switch a bypassed plugin
# on and change how the effect is played: their ports are taken out. DPF
# also ends a preset's port list at the first output port; the lists are
# joined again where an input port follows one (a new parameter after Tempo
# in use).
file(READ "${TTL}" text)
string(REGEX REPLACE "\\] \\.\n\n    \\[\n" "] ,\n    [\n" text "${text}")
foreach(symbol lv2_enabled gate_mode gate)
  set(port "        lv2:symbol \"${symbol}\" ;\n        pset:value [^;]* ;\n")
  string(REGEX REPLACE "\\] ,\n    \\[\n${port}    \\] \\." "] ." text "${text}")
  string(REGEX REPLACE "    \\[\n${port}    \\] ,\n" "" text "${text}")
  string(REGEX REPLACE "lv2:port \\[\n${port}    \\] ,\n    \\[" "lv2:port [" text "${text}")
  string(FIND "${text}" "\"${symbol}\"" left)
  if(NOT left EQUAL -1)
    message(FATAL_ERROR "${TTL}: ${symbol} is still in a preset")
  endif()
endforeach()
file(WRITE "${TTL}" "${text}")

# Run after DPF's generator on presets.ttl (-DTTL=...): DPF 1.6 ends a
# preset's list of ports at the first output parameter it meets, so the
# inputs after one (the gate's and the slice's, which follow "Tempo in use"
# because parameter numbers never move) would stand outside the preset as a
# statement of no subject. Their ports are joined back into the list.
file(READ "${TTL}" text)
string(REGEX REPLACE "\\] \\.\n\n    \\[\n" "] ,\n    [\n" text "${text}")
file(WRITE "${TTL}" "${text}")

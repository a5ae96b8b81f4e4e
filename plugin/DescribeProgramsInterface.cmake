# Run after DPF's generator on the plugin's .ttl and its manifest (-DTTL=...):
# states that the programs interfaces DPF lists under lv2:extensionData (the
# plugin's and its window's) are extension data, a fact their own vocabulary
# would give, which no Debian package installs.
file(READ "${TTL}" text)
foreach(interface Interface UIInterface)
  set(line "<http://kxstudio.sf.net/ns/lv2ext/programs#${interface}> a lv2:ExtensionData .")
  string(FIND "${text}" "${line}" found)
  if(found EQUAL -1)
    file(APPEND "${TTL}" "\n${line}\n")
  endif()
endforeach()

# Run after DPF's generator on the plugin's .ttl (-DTTL=...): states that the
# programs interface DPF lists under lv2:extensionData is extension data, a
# fact its own vocabulary would give, which no Debian package installs.
file(READ "${TTL}" text)
set(line "<http://kxstudio.sf.net/ns/lv2ext/programs#Interface> a lv2:ExtensionData .")
string(FIND "${text}" "${line}" found)
if(found EQUAL -1)
  file(APPEND "${TTL}" "\n${line}\n")
endif()

# 32-bit ARM Linux, hard-float (armv7):
# cmake -DCMAKE_TOOLCHAIN_FILE=tools/toolchains/arm-linux-gnueabihf.cmake
set(RITORNEL_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

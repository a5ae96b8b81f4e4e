# Cross-compiling with Debian's cross compiler for the triple that the
# including toolchain file names (g++-TRIPLE). Pd's and flext's headers are
# the machine's own: they are the same for every architecture.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${RITORNEL_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${RITORNEL_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${RITORNEL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

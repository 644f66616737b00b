# Cross-builds the library for 64-bit ARM Linux with Debian's GNU cross
# compiler, and runs what it builds (tests, discovery) under qemu's user-mode
# emulator with the cross C library as its root.
#   cmake --preset linux-aarch64    (or -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(_tarvex_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${_tarvex_triple}-gcc)
set(CMAKE_CXX_COMPILER ${_tarvex_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${_tarvex_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${_tarvex_triple})
endif()

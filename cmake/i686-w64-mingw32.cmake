# Cross-builds the 32-bit Windows DLL with MinGW-w64 on Linux, and runs what it
# builds (tests, discovery) under Wine.
#   cmake --preset windows-i686    (or -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(_tarvex_triple i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

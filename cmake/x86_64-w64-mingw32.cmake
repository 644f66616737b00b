# Cross-builds the 64-bit Windows DLL with MinGW-w64 on Linux, and runs what it
# builds (tests, discovery) under Wine.
#   cmake --preset windows-x64    (or -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_tarvex_triple x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

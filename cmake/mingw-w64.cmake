# What both Windows toolchains share; each sets CMAKE_SYSTEM_PROCESSOR and
# _tarvex_triple, then includes this file.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model, so that portable tests may use std::thread; every
# target links its runtime statically (see TarvexTargets), so no threading or
# runtime DLL is needed beside the binaries.
set(CMAKE_C_COMPILER ${_tarvex_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_tarvex_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_tarvex_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_tarvex_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs the Windows programs (tests, and their listing at ctest time),
# with its prefix in the build folder.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)
endif()

# Programs link their runtime statically too, so Wine needs no MinGW DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

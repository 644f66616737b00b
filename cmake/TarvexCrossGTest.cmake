# GoogleTest for a cross build: the distribution's packaged binaries are for
# the build machine, so the tests build GoogleTest from its sources with the
# cross compiler. Tests are listed at ctest time (through the emulator), not
# at build time, so a build never needs Wine.
set(TARVEX_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TARVEX_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

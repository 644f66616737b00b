// Tests that valgrind cannot run as the processor does skip themselves there:
// its emulation does not reproduce floating-point detail (fused multiply-add
// rounding, x87 extended precision, traps, the SSE control register and
// flags), and million-sample lengths take it far too long. The valgrind lane
// sets TARVEX_TEST_UNDER_VALGRIND=1; the native lanes run every test.
#ifndef TARVEX_TESTS_UNDER_VALGRIND_H
#define TARVEX_TESTS_UNDER_VALGRIND_H

#include <gtest/gtest.h>

#include <cstdlib>

namespace tarvex_test {

inline bool under_valgrind() {
    const char* v = std::getenv("TARVEX_TEST_UNDER_VALGRIND");
    return v != nullptr && v[0] != '\0' && v[0] != '0';
}

}  // namespace tarvex_test

// Skips the rest of the test under valgrind, saying why.
#define TARVEX_SKIP_UNDER_VALGRIND(why) \
    if (tarvex_test::under_valgrind()) GTEST_SKIP() << "under valgrind: " << why

#endif

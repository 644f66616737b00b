// The shared object's load and unload hooks, seen from a host that loads it
// with dlopen: start-up runs once at load, release once at the last dlclose,
// and a failed start-up leaves every call refused.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

#include "lifecycle_events.h"
#include "tarvex.h"

namespace {

using ComputeSpectrumFn = decltype(&ComputeSpectrum);

// The counts live in the host program, not in the loaded library, so they can still be read after
// an unload; zeroing them before each test keeps one test's loads out of the next.
class DlopenTest : public ::testing::Test {
protected:
    void SetUp() override { tarvex_test::reset_events(); }

    static ComputeSpectrumFn compute_spectrum(void* lib) {
        return reinterpret_cast<ComputeSpectrumFn>(dlsym(lib, "ComputeSpectrum"));
    }
};

TEST_F(DlopenTest, FailedStartupRefusesEveryCall) {
    // The load itself succeeds here although start-up returned null; the failure shows only in the
    // calls.
    void* lib = dlopen(TARVEX_FAILING_STARTUP_LIB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    EXPECT_EQ(tarvex_test::events().starts, 1);
    ComputeSpectrumFn fn = compute_spectrum(lib);
    ASSERT_NE(fn, nullptr);

    // Eight ones would give 1.0 in bin 0, so a 7.0 still in place shows that the refused call
    // wrote nothing.
    std::vector<double> x(8, 1.0), s(8, 7.0), f(8, 7.0);
    for (int32_t type : {0, 1, 2}) {
        EXPECT_EQ(fn(x.data(), 8, 0, 8.0, type, s.data(), f.data()), -1);
        EXPECT_EQ(s, std::vector<double>(8, 7.0));
        EXPECT_EQ(f, std::vector<double>(8, 7.0));
    }

    EXPECT_EQ(dlclose(lib), 0);
    EXPECT_EQ(tarvex_test::events().stops, 0) << "released what never started";
}

TEST_F(DlopenTest, ReleaseRunsOnceAtTheLastUnload) {
    void* first = dlopen(TARVEX_COUNTING_STARTUP_LIB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(first, nullptr) << dlerror();
    // A second dlopen of a loaded library returns the same handle and only raises its reference
    // count, so two dlclose calls are needed.
    void* second = dlopen(TARVEX_COUNTING_STARTUP_LIB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_EQ(second, first);
    EXPECT_EQ(tarvex_test::events().starts, 1);

    std::vector<double> x(8, 1.0), s(8), f(8);
    EXPECT_EQ(compute_spectrum(first)(x.data(), 8, 0, 8.0, 0, s.data(), f.data()), 8);
    EXPECT_EQ(s[0], 1.0);

    EXPECT_EQ(dlclose(second), 0);
    EXPECT_EQ(tarvex_test::events().stops, 0);
    EXPECT_EQ(dlclose(first), 0);
    EXPECT_EQ(tarvex_test::events().stops, 1);
    // RTLD_NOLOAD only looks for a resident library, so this probe cannot run start-up again and
    // disturb the count checked next.
    EXPECT_EQ(dlopen(TARVEX_COUNTING_STARTUP_LIB, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "still loaded after the last dlclose";
    EXPECT_EQ(tarvex_test::events().starts, 1);
}

}  // namespace

// The caller's floating-point environment: a call leaves the rounding mode
// and the exception flags as it found them, and its results do not depend on
// the caller's rounding mode.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <vector>

#include "spectrum_support.h"
#include "tarvex.h"
#include "under_valgrind.h"

namespace tarvex_test {
namespace {

// Puts the process into a known floating-point state, calls compute, reads the state back and
// compares. The rounding test takes one result under the mode it starts in as the reference and
// repeats the same call in each mode from rounding_modes, comparing outputs with same_bits. The
// flags test first probes whether raised flags stick at all, then tries several starting flag
// sets. Both read the state right after the call and reset it before any expectation runs, so a
// failure in one round does not leak into the next.
struct Mode {
    int rounding;
    const char* name;
};

// The directed modes are optional macros in <cfenv>, so each is listed only where the platform
// defines it.
std::vector<Mode> rounding_modes() {
    std::vector<Mode> modes{{FE_TONEAREST, "to nearest"}};
#ifdef FE_UPWARD
    modes.push_back({FE_UPWARD, "upward"});
#endif
#ifdef FE_DOWNWARD
    modes.push_back({FE_DOWNWARD, "downward"});
#endif
#ifdef FE_TOWARDZERO
    modes.push_back({FE_TOWARDZERO, "toward zero"});
#endif
    return modes;
}

// Comparing bytes tells -0.0 from 0.0 and accepts identical NaNs, which == would not; the size
// check comes first so that memcmp stays within both arrays.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(ComputeSpectrum, KeepsTheCallersRoundingModeAndGivesTheSameResultsInEvery) {
    for (std::size_t n : {1u, 8u, 97u, 1000u, 4099u}) {
        const std::vector<double> x = random_signal(n, 31);
        for (std::int32_t type : {kAmplitude, kPhase}) {
            const Result nearest = compute(x, type, 3.0);
            for (const Mode& mode : rounding_modes()) {
                ASSERT_EQ(std::fesetround(mode.rounding), 0);
                const Result r = compute(x, type, 3.0);
                const int after = std::fegetround();
                // Back to nearest before the checks, so they and the next reference are not
                // computed in a directed mode.
                std::fesetround(FE_TONEAREST);
                EXPECT_EQ(after, mode.rounding) << mode.name << ", n " << n;
                EXPECT_TRUE(same_bits(r.spectrum, nearest.spectrum)) << mode.name << ", n " << n;
                EXPECT_TRUE(same_bits(r.frequency, nearest.frequency)) << mode.name << ", n " << n;
            }
        }
    }
}

// Also for a signal whose transform overflows, which raises flags inside.
TEST(ComputeSpectrum, KeepsTheCallersExceptionFlags) {
    TARVEX_SKIP_UNDER_VALGRIND("exception flags and traps");
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(FE_ALL_EXCEPT);
    const bool kept = std::fetestexcept(FE_ALL_EXCEPT) == FE_ALL_EXCEPT;
    std::feclearexcept(FE_ALL_EXCEPT);
    if (!kept) GTEST_SKIP() << "this machine (or emulator) does not keep exception flags";

    // The constant signal sums to 1000 * 1.7e308, far above the largest double, about 1.8e308.
    const std::vector<double> signals[] = {random_signal(1000, 32),
                                           std::vector<double>(1000, 1.7e308)};
    // The empty set shows flags that a call adds, the full set flags that it clears.
    const int flagSets[] = {0, FE_INEXACT, FE_DIVBYZERO | FE_OVERFLOW, FE_ALL_EXCEPT};
    for (const std::vector<double>& x : signals) {
        for (int flags : flagSets) {
            for (std::int32_t type : {kAmplitude, kPhase, 2}) {
                std::feclearexcept(FE_ALL_EXCEPT);
                std::feraiseexcept(flags);
                // Raising overflow may raise inexact with it (AArch64 does).
                const int before = std::fetestexcept(FE_ALL_EXCEPT);
                const Result r = compute(x, type);
                const int after = std::fetestexcept(FE_ALL_EXCEPT);
                std::feclearexcept(FE_ALL_EXCEPT);
                ASSERT_EQ(r.bins, 1000);
                EXPECT_EQ(after, before) << "type " << type << ", x[0] " << x[0];
            }
        }
    }
}

}  // namespace
}  // namespace tarvex_test

// The caller's exception masks (glibc's trap control, which standard C++ does
// not reach): a call leaves enabled traps enabled and masked ones masked.
#include <fenv.h>
#include <gtest/gtest.h>

#include <vector>

#include "spectrum_support.h"
#include "under_valgrind.h"

namespace tarvex_test {
namespace {

TEST(ComputeSpectrum, KeepsTheCallersExceptionMasks) {
    TARVEX_SKIP_UNDER_VALGRIND("exception flags and traps");
    feenableexcept(FE_DIVBYZERO);
    const bool kept = fegetexcept() == FE_DIVBYZERO;
    fedisableexcept(FE_ALL_EXCEPT);
    if (!kept) GTEST_SKIP() << "this machine (or emulator) does not keep exception masks";

    const std::vector<double> x = random_signal(1000, 33);
    const int trapSets[] = {0, FE_DIVBYZERO, FE_INVALID | FE_OVERFLOW,
                            FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW};
    for (int traps : trapSets) {
        for (std::int32_t type : {kAmplitude, kPhase}) {
            fedisableexcept(FE_ALL_EXCEPT);
            feclearexcept(FE_ALL_EXCEPT);
            feenableexcept(traps);
            const Result r = compute(x, type);
            const int after = fegetexcept();
            fedisableexcept(FE_ALL_EXCEPT);
            ASSERT_EQ(r.bins, 1000);
            EXPECT_EQ(after, traps) << "type " << type;
        }
    }
}

}  // namespace
}  // namespace tarvex_test

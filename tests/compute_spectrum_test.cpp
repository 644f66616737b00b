#include <gtest/gtest.h>

#include <vector>

#include "tarvex.h"

TEST(ComputeSpectrum, ConstantSignalHasAllItsAmplitudeInBinZero) {
    std::vector<double> x(16, 3.0), s(16), f(16);
    ASSERT_EQ(ComputeSpectrum(x.data(), 16, 0, 8.0, 0, s.data(), f.data()), 16);
    EXPECT_NEAR(s[0], 3.0, 1e-14);
    for (int k = 1; k < 16; ++k) EXPECT_NEAR(s[k], 0.0, 1e-14);
    EXPECT_EQ(f[3], 1.5);
}

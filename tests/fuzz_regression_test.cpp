// Inputs that the fuzzer (fuzz/tarvex_fuzz.cpp) once found to break a
// promise, kept as plain cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tarvex.h"

namespace {

// |X| beyond about 1e154 overflowed re^2 + im^2 and gave an infinite
// amplitude, though the amplitude itself is as large as the samples; below
// about 1e-154 the squares lose their digits the same way.
TEST(FuzzRegression, ExtremeFiniteSamplesGiveTheirAmplitudes) {
    const double pi = 3.14159265358979323846;
    for (double a : {1e-300, 1e-160, 1e160, 1e200, 1e300}) {
        const std::uint32_t n = 32, k0 = 5;
        std::vector<double> x(n), s(n), f(n);
        for (std::uint32_t j = 0; j < n; ++j) x[j] = a * std::cos(2 * pi * k0 * j / n);
        ASSERT_EQ(ComputeSpectrum(x.data(), n, 0, 32.0, 0, s.data(), f.data()), 32);
        for (std::uint32_t k = 0; k < n; ++k) {
            SCOPED_TRACE(testing::Message() << "amplitude " << a << " bin " << k);
            ASSERT_TRUE(std::isfinite(s[k]));
            const double want = (k == k0 || k == n - k0) ? a : 0.0;
            EXPECT_TRUE(std::fabs(s[k] - want) <= 1e-12 * a);
        }
    }
}

}  // namespace

// Lengths too large for a direct reference are checked by three properties
// that together pin down the DFT: linearity, the transform of a unit impulse,
// and the phase ramp of a circular shift. Each is held to the same bound
// tau(n) as the reference tests, with a few eps more for the rebuilding of
// complex bins from amplitude and phase.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "spectrum_support.h"
#include "under_valgrind.h"

namespace tarvex_test {
namespace {

using Bins = std::vector<std::complex<long double>>;

constexpr long double kRebuild = 16 * 0x1p-52L;  // amplitude, phase and degrees rounding

long double norm2(const Bins& X) {
    long double s = 0;
    for (const auto& v : X) s += std::norm(v);
    return std::sqrt(s);
}

class LargeLength : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override { TARVEX_SKIP_UNDER_VALGRIND("million-sample lengths"); }
};

TEST_P(LargeLength, IsLinear) {
    const std::size_t n = GetParam();
    const long double tau = accuracy_bound(n) + kRebuild;
    const std::vector<double> x = random_signal(n, 21), y = random_signal(n, 22);
    std::vector<double> z(n);
    for (std::size_t j = 0; j < n; ++j) z[j] = 0.5 * x[j] - 2.0 * y[j];
    const Bins X = measure(x).bins, Y = measure(y).bins, Z = measure(z).bins;
    Bins combined(n);
    for (std::size_t k = 0; k < n; ++k) combined[k] = 0.5L * X[k] - 2.0L * Y[k];
    const long double error = relative_error(Z, combined) * norm2(combined);
    const long double tol = tau * (norm2(Z) + 0.5L * norm2(X) + 2.0L * norm2(Y));
    EXPECT_TRUE(error <= tol) << "n " << n << ": " << static_cast<double>(error / tol) << " of tol";
}

TEST_P(LargeLength, UnitImpulseHasAFlatAmplitudeAndALinearPhase) {
    const std::size_t n = GetParam();
    const double tau = accuracy_bound(n);
    for (std::size_t p : {std::size_t{1}, n / 3 + 7}) {
        std::vector<double> x(n, 0.0);
        x[p] = 1.0;
        const Bins want = roots_of_unity(p, n);
        const Measured m = measure(x);

        const long double amplitudeError = relative_error(m.amplitude, amplitudes(want));
        EXPECT_TRUE(amplitudeError <= tau) << "n " << n << " impulse at " << p << ": "
                                           << static_cast<double>(amplitudeError / tau) << " tau";
        const long double error = relative_error(m.bins, want);
        EXPECT_TRUE(error <= tau + kRebuild) << "n " << n << " impulse at " << p << ": "
                                             << static_cast<double>(error / tau) << " tau";
    }
}

TEST_P(LargeLength, CircularShiftTurnsOnlyThePhases) {
    const std::size_t n = GetParam();
    const double tau = accuracy_bound(n);
    const std::vector<double> x = random_signal(n, 23);
    const Measured unshifted = measure(x);
    for (std::size_t s : {std::size_t{1}, n / 2 + 3}) {
        std::vector<double> shifted(n);
        for (std::size_t j = 0; j < n; ++j) shifted[(j + s) % n] = x[j];
        const Measured m = measure(shifted);

        const long double amplitudeError = relative_error(m.amplitude, unshifted.amplitude);
        EXPECT_TRUE(amplitudeError <= 2 * tau)
            << "n " << n << " shift " << s << ": " << static_cast<double>(amplitudeError / tau)
            << " tau";
        Bins turned = roots_of_unity(s, n);
        for (std::size_t k = 0; k < n; ++k) turned[k] *= unshifted.bins[k];
        const long double error = relative_error(m.bins, turned);
        EXPECT_TRUE(error <= 2 * (tau + kRebuild))
            << "n " << n << " shift " << s << ": " << static_cast<double>(error / tau) << " tau";
    }
}

// A prime above the small radices, a large power of two, a large smooth
// length, a large prime, three times a large prime, a large prime times a
// long cofactor (624 x 257, its 624-point DFTs by radix passes), a prime
// whose correlation's halves run by residue classes (1000003) and one whose
// halves are blocked plans (1516987), and two longer ones (2^21, 5^9 as a
// real transform of odd length).
INSTANTIATE_TEST_SUITE_P(ComputeSpectrum, LargeLength,
                         ::testing::Values(std::size_t{65537}, std::size_t{1} << 20,
                                           std::size_t{1000000}, std::size_t{1000003},
                                           std::size_t{196611}, std::size_t{160368},
                                           std::size_t{1516987}, std::size_t{1} << 21,
                                           std::size_t{1953125}),
                         [](const auto& p) { return length_name(p.param); });

}  // namespace
}  // namespace tarvex_test

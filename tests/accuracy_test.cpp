// Accuracy against a long-double direct DFT, for lengths that reach every
// path of the transform: each small radix alone and mixed, primes on both
// sides of the padded-length threshold, and a product of two large primes.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "spectrum_support.h"

namespace tarvex_test {
namespace {

class Accuracy : public ::testing::TestWithParam<std::size_t> {};

// The amplitude vector is within tau(n) of the reference in the 2-norm. The
// phase of every bin that is not noise is within the angle that an error of
// tau(n) ||X|| in the bin can turn it, plus the rounding of the degrees.
TEST_P(Accuracy, AmplitudeAndPhaseMatchTheDirectTransform) {
    const std::size_t n = GetParam();
    const double tau = accuracy_bound(n);
    for (std::uint64_t seed : {11u, 12u}) {
        const std::vector<double> x = random_signal(n, seed * 1000003 + n);
        const std::vector<std::complex<long double>> X = reference_dft(x);

        const Result amplitude = compute(x, kAmplitude);
        ASSERT_EQ(amplitude.bins, static_cast<std::int32_t>(n));
        const long double error = relative_error(amplitude.spectrum, amplitudes(X));
        EXPECT_TRUE(error <= tau) << "n " << n << ": error " << static_cast<double>(error)
                                  << " = " << static_cast<double>(error / tau) << " tau";

        const Result phase = compute(x, kPhase);
        ASSERT_EQ(phase.bins, static_cast<std::int32_t>(n));
        long double norm = 0, largest = 0;
        for (const auto& v : X) {
            norm += std::norm(v);
            largest = std::max(largest, std::abs(v));
        }
        norm = std::sqrt(norm);
        for (std::size_t k = 0; k < n; ++k) {
            const long double magnitude = std::abs(X[k]);
            if (!(magnitude > 1e-6L * largest)) continue;  // noise: its phase means nothing
            const long double want = std::atan2(X[k].imag(), X[k].real()) * 180 / 3.14159265358979323846L;
            const long double tol = (tau * norm / magnitude + 0x1p-48) * 57.3;
            const long double off = angle_difference(phase.spectrum[k], want);
            EXPECT_TRUE(std::fabs(off) <= tol)
                << "n " << n << " bin " << k << ": " << phase.spectrum[k] << " want "
                << static_cast<double>(want);
        }
    }
}

std::vector<std::size_t> lengths() {
    std::vector<std::size_t> all(64);
    std::iota(all.begin(), all.end(), std::size_t{1});  // every length up to 64
    for (std::size_t n : {
             // products of the small radices
             72, 81, 96, 100, 120, 125, 128, 210, 216, 243, 256, 343, 360, 384, 420, 480,
             500, 512, 625, 640, 729, 1000, 1024, 1029, 1125, 1323, 2048, 2187, 2401, 2520,
             3125, 4096,
             // primes and prime powers past the small radices
             67, 71, 89, 97, 101, 103, 121, 127, 131, 169, 251, 257, 289, 509, 521, 1021,
             1031, 2039, 2053, 4093, 4099,
             // small radices mixed with larger primes, odd composites
             66, 78, 102, 154, 202, 254, 363, 514, 1001, 1022, 2310, 3003, 4199, 4998,
             // two large primes
             10403})
        all.push_back(n);
    return all;
}

INSTANTIATE_TEST_SUITE_P(ComputeSpectrum, Accuracy, ::testing::ValuesIn(lengths()),
                         [](const auto& p) { return length_name(p.param); });

}  // namespace
}  // namespace tarvex_test

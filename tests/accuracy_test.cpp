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
        EXPECT_TRUE(error <= tau) << "n " << n << ": error " << static_cast<double>(error) << " = "
                                  << static_cast<double>(error / tau) << " tau";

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
            const long double want =
                std::atan2(X[k].imag(), X[k].real()) * 180 / 3.14159265358979323846L;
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
    for (std::size_t n :
         {// products of the small radices
          72u, 81u, 96u, 100u, 120u, 125u, 128u, 210u, 216u, 243u, 256u, 343u, 360u, 384u, 420u,
          480u, 500u, 512u, 625u, 640u, 729u, 1000u, 1024u, 1029u, 1125u, 1323u, 2048u, 2187u,
          2401u, 2520u, 2560u, 3125u, 4000u, 4096u, 5600u, 8192u,
          // primes and prime powers past the small radices
          67u, 71u, 89u, 97u, 101u, 103u, 121u, 127u, 131u, 169u, 251u, 257u, 289u, 509u, 521u,
          1021u, 1031u, 2039u, 2053u, 4093u, 4099u,
          // primes up to 31 in generic passes, alone and together
          143u, 286u, 667u, 899u, 961u, 1922u,
          // primes from 37 to 127 in the passes written for any radix: first
          // passes, later ones with a constant or a computed circle of
          // roots, with whole vectors of columns and a tail
          74u, 94u, 148u, 222u, 1369u, 1591u, 4418u, 18800u, 106u, 424u, 776u, 1016u, 1030u, 2809u,
          16129u,
          // a radix-6 pass: first, before 11 to 31 or 37, and last, after
          // the nines
          132u, 156u, 372u, 444u, 108u,
          // a prime from 11 to 31 first, then a two or a six
          68u, 124u, 204u, 348u,
          // the straight-line transforms past 64
          65u, 70u, 75u, 77u, 91u, 99u, 105u,
          // short multiples of primes above 31 as groups of direct correlations
          111u, 177u, 326u, 445u, 508u,
          // small radices mixed with larger primes, odd composites
          66u, 78u, 102u, 154u, 190u, 202u, 234u, 250u, 252u, 254u, 363u, 514u, 1001u, 1022u, 2310u,
          2368u, 3003u, 4199u, 4998u, 8198u,
          // a large prime once with a cofactor: 2, 3, 6, 10, and 26 and 105,
          // whose DFTs are mixed-radix transforms
          4106u, 1542u, 2571u, 6010u, 6159u, 2054u, 4305u,
          // two large primes
          10403u,
          // a large prime's pass after its cofactor's, with convolutions of
          // length p - 1 (59, 257) and padded (83, 107)
          664u, 2568u, 5310u, 8224u,
          // odd lengths as real transforms, at every combining radix
          1155u, 1573u, 2431u, 2645u, 2737u, 3375u, 4693u})
        all.push_back(n);
    return all;
}

INSTANTIATE_TEST_SUITE_P(ComputeSpectrum, Accuracy, ::testing::ValuesIn(lengths()),
                         [](const auto& p) { return length_name(p.param); });

}  // namespace
}  // namespace tarvex_test

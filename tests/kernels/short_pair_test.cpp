// Twice and four times a prime by direct correlations two at a time, on
// every kernel set this processor runs: the bins, complex (from the
// amplitude and the phase, so that a conjugate in the wrong place shows),
// against a long-double direct DFT. The primes meet every tail of the correlation's
// blocks on each width: h = (p - 1) / 2 from 18 to 254, h mod 32 from 0 to 31,
// h below one block of the widest layer, roots and powers constants (p up to
// 127 and 251) or made in the call.
#include "short_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "kernel_paths.h"
#include "under_valgrind.h"

namespace {

constexpr std::size_t kPrimes[] = {37,  41,  47,  53,  61,  67,  71,  97,  127,
                                   131, 137, 151, 173, 191, 193, 199, 211, 223,
                                   229, 239, 251, 257, 353, 383, 449, 467, 509};

// It serves 2 p and 4 p alone, p in their ranges: not 4 p with p below
// its range (244 = 4 61), nor p of the unrolled passes (62 = 2 31), nor p
// composite, nor odd lengths, nor other multiples.
TEST(ShortPair, ServesTwiceAndFourTimesPrimesInTheirRangesAlone) {
    const struct {
        std::size_t n, q;
    } cases[] = {{74, 2},  {254, 2},  {262, 2},  {1018, 2}, {268, 4},  {316, 4},  {524, 4},
                 {556, 4}, {796, 4},  {244, 0},  {62, 0},   {1004, 0}, {1042, 0}, {510, 0},
                 {263, 0}, {1012, 0}, {1028, 0}, {786, 0},  {1048, 0}, {0, 0},    {2, 0}};
    for (const auto& c : cases) EXPECT_EQ(tarvex::short_pair_factor(c.n), c.q) << c.n;
}

TEST(ShortPair, MatchesTheDirectTransformOnEveryKernelSet) {
    // Under valgrind the reference loses its extended precision and fused
    // products round twice: a bound that catches only gross faults there.
    const double bound = (tarvex_test::under_valgrind() ? 64 : 8) * 0x1p-52;
    const long double pi = 3.141592653589793238462643383279502884L;
    for (const std::size_t p : kPrimes) {
        for (const std::size_t q : {2u, 4u}) {
            const std::size_t n = q * p;
            if (q == 4 && (p < tarvex::kShortQuadMin || p > tarvex::kShortQuadMax)) continue;
            ASSERT_EQ(tarvex::short_pair_factor(n), q) << n;
            std::mt19937_64 gen(n);
            std::uniform_real_distribution<double> u(-1.0, 1.0);
            std::vector<double> x(n);
            for (double& v : x) v = u(gen);
            std::vector<std::complex<long double>> want = direct_half(x);  // bins 0 .. n/2 - 1
            std::complex<long double> last = 0;  // bin n/2: sum (-1)^j x[j]
            for (std::size_t j = 0; j < n; ++j) last += (j % 2 == 0 ? 1.0L : -1.0L) * x[j];
            want.push_back(last);
            for (const Path& path : paths()) {
                std::vector<double> amplitude(n), phase(n), frequency(n);
                tarvex::short_pair_spectrum(*path.k, x.data(), n, q, 1.0,
                                            tarvex::SpectrumKind::amplitude, amplitude.data(),
                                            frequency.data());
                tarvex::short_pair_spectrum(*path.k, x.data(), n, q, 1.0,
                                            tarvex::SpectrumKind::phase, phase.data(),
                                            frequency.data());
                long double error = 0, norm = 0;
                for (std::size_t b = 0; b <= n / 2; ++b) {
                    const long double size =
                        amplitude[b] * static_cast<long double>(n) / (b == 0 ? 1.0L : 2.0L);
                    const long double angle = phase[b] * pi / 180;
                    error += std::norm(std::polar(size, angle) - want[b]);
                    norm += std::norm(want[b]);
                }
                EXPECT_LE(static_cast<double>(std::sqrt(error / norm)), bound)
                    << path.name << " n " << n;
                // The upper half mirrors the lower, and every frequency is k / n.
                for (std::size_t b = 1; b < n / 2; ++b) {
                    EXPECT_EQ(amplitude[n - b], amplitude[b]) << path.name << " n " << n;
                    EXPECT_EQ(phase[n - b], -phase[b]) << path.name << " n " << n;
                }
                for (std::size_t b = 0; b < n; ++b)
                    ASSERT_DOUBLE_EQ(frequency[b], static_cast<double>(b) / static_cast<double>(n))
                        << path.name;
            }
        }
    }
}

}  // namespace

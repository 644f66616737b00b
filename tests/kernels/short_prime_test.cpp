// Short odd primes by their direct correlation, and groups of them, on every
// kernel set this processor runs, whatever length the cost model would give
// them: against a long-double direct DFT. Every prime up to kShortPrimeMax
// meets each tail of the correlation's blocks, on every width.
#include "short_prime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "kernel_paths.h"
#include "under_valgrind.h"

namespace {

TEST(ShortPrime, MatchesTheDirectTransformOnEveryKernelSet) {
    // Under valgrind the reference loses its extended precision and fused
    // products round twice: a bound that catches only gross faults there.
    const double bound = (tarvex_test::under_valgrind() ? 64 : 4) * 0x1p-52;
    for (const Path& path : paths()) {
        for (std::size_t p = 3; p <= tarvex::kShortPrimeMax; p += 2) {
            if (!tarvex::short_prime_applies(p)) continue;
            std::mt19937_64 gen(p);
            std::uniform_real_distribution<double> u(-1.0, 1.0);
            std::vector<double> x(p);
            for (double& v : x) v = u(gen);
            const std::vector<std::complex<long double>> want = direct_half(x);
            std::vector<Complex> got(want.size());
            tarvex::short_prime_run(*path.k, x.data(), p, got.data());
            long double error = 0, norm = 0;
            for (std::size_t b = 0; b < want.size(); ++b) {
                error += std::norm(std::complex<long double>(got[b].re, got[b].im) - want[b]);
                norm += std::norm(want[b]);
            }
            // Bin 0 is real, its imaginary part +0 (the phase of a negative
            // sum is then 180 degrees, not -180).
            EXPECT_EQ(got[0].im, 0.0) << path.name << " p " << p;
            EXPECT_FALSE(std::signbit(got[0].im)) << path.name << " p " << p;
            EXPECT_LE(static_cast<double>(std::sqrt(error / norm)), bound)
                << path.name << " p " << p;
        }
    }
}

// Every q and p the groups serve, odd q p (the folded q-point DFTs, up to
// 27 37) and even, against the direct transform's bins 0 .. n/2.
TEST(ShortGroup, MatchesTheDirectTransformOnEveryKernelSet) {
    const double bound = (tarvex_test::under_valgrind() ? 64 : 4) * 0x1p-52;
    const long double pi = 3.141592653589793238462643383279502884L;
    for (std::size_t p = 3; p <= tarvex::kShortPrimeMax; p += 2) {
        for (std::size_t q = 2; q <= tarvex::kOddGroupMax; ++q) {
            if (!tarvex::short_group_applies(q, p)) continue;
            const std::size_t n = q * p;
            std::mt19937_64 gen(n);
            std::uniform_real_distribution<double> u(-1.0, 1.0);
            std::vector<double> x(n);
            for (double& v : x) v = u(gen);
            std::vector<std::complex<long double>> w(n), want(n / 2 + 1);
            for (std::size_t e = 0; e < n; ++e)
                w[e] = std::polar(
                    1.0L, -2 * pi * static_cast<long double>(e) / static_cast<long double>(n));
            for (std::size_t b = 0; b <= n / 2; ++b)
                for (std::size_t j = 0, e = 0; j < n; ++j, e = (e + b) % n)
                    want[b] += static_cast<long double>(x[j]) * w[e];
            for (const Path& path : paths()) {
                std::vector<Complex> got(n / 2 + 1);
                tarvex::short_group_run(*path.k, x.data(), q, p, got.data());
                long double error = 0, norm = 0;
                for (std::size_t b = 0; b <= n / 2; ++b) {
                    error += std::norm(std::complex<long double>(got[b].re, got[b].im) - want[b]);
                    norm += std::norm(want[b]);
                }
                EXPECT_LE(static_cast<double>(std::sqrt(error / norm)), bound)
                    << path.name << " q " << q << " p " << p;
            }
        }
    }
}

}  // namespace

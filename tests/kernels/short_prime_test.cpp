// Short odd primes by their direct correlation, on every kernel set this
// processor runs, whatever length the cost model would give it: against a
// long-double direct DFT. Every prime up to kShortPrimeMax meets each tail
// of the correlation's blocks, on every width.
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

}  // namespace

// Every method of transforming a length, forced (real_spectrum_by), on every
// kernel set this processor runs: each one that can serve a length gives its
// spectrum, whichever the cost model would choose, and each one that cannot
// refuses it untouched. The calibration times them all, so all must be right.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cost_model.h"
#include "kernel_paths.h"
#include "real_dft.h"
#include "under_valgrind.h"

namespace {

// |X[k]| for every bin, by a long-double direct sum with exact angle reduction.
std::vector<long double> direct_magnitudes(const std::vector<double>& x) {
    const std::size_t n = x.size();
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<std::complex<long double>> w(n);
    for (std::size_t j = 0; j < n; ++j)
        w[j] = std::polar(1.0L, -2 * pi * static_cast<long double>(j) / n);
    std::vector<long double> out(n);
    for (std::size_t k = 0; k < n; ++k) {
        std::complex<long double> sum = 0;
        for (std::size_t j = 0, e = 0; j < n; ++j, e = (e + k) % n)
            sum += static_cast<long double>(x[j]) * w[e];
        out[k] = std::abs(sum);
    }
    return out;
}

// Lengths that several methods serve: short and long primes with and
// without passes of their own (37, 47, 61, 1849's 43^2), prime groups of odd
// and even cofactors, odd lengths for odd_real down to a single level, the
// padding of both parities, twice a prime past the passes (382, 1018) and
// four times one (316 = 4 79, with 157 prime); 1 and 2 at the edge.
constexpr std::uint32_t kLengths[] = {1,   2,   3,   15,  22,  37,  47,   61,   82,  105,
                                      121, 202, 316, 382, 387, 944, 1018, 1849, 4305};

TEST(Methods, EveryMethodThatServesALengthGivesItsSpectrum) {
    // Under valgrind the reference loses its extended precision.
    const long double bound = tarvex_test::under_valgrind() ? 1e-11L : 1e-13L;
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (const std::uint32_t n : kLengths) {
        std::vector<double> x(n);
        for (double& v : x) v = uniform(rng);
        const std::vector<long double> want = direct_magnitudes(x);
        long double peak = 0;
        for (const long double v : want) peak = std::max(peak, v);
        for (const Path& p : paths()) {
            int served = 0;
            for (int m = 0; m < tarvex::kMethodCount; ++m) {
                const auto method = static_cast<tarvex::Method>(m);
                const bool serves = tarvex::method_cost(*p.k, n, method) < tarvex::kUnaffordable;
                std::vector<double> spectrum(n, -7.0), frequency(n, -7.0);
                const bool done = tarvex::real_spectrum_by(*p.k, method, x.data(), n, 1.0,
                                                           tarvex::SpectrumKind::amplitude,
                                                           spectrum.data(), frequency.data());
                const std::string where =
                    p.name + " N=" + std::to_string(n) + " method " + std::to_string(m);
                ASSERT_EQ(done, serves) << where;
                if (!serves) {
                    for (std::uint32_t k = 0; k < n; ++k)
                        ASSERT_TRUE(spectrum[k] == -7.0 && frequency[k] == -7.0) << where;
                    continue;
                }
                ++served;
                for (std::uint32_t k = 0; k < n; ++k) {
                    const long double scale = (k == 0 ? 1.0L : 2.0L) / n;
                    ASSERT_NEAR(spectrum[k], static_cast<double>(want[k] * scale),
                                static_cast<double>(bound * peak * scale))
                        << where << " bin " << k;
                    ASSERT_DOUBLE_EQ(frequency[k], static_cast<double>(k) / n) << where;
                }
            }
            // The lengths above are chosen for having a choice.
            if (n > 2) {
                EXPECT_GE(served, 2) << p.name << " N=" << n;
            }
            EXPECT_LT(tarvex::method_cost(*p.k, n, tarvex::chosen_method(*p.k, n)),
                      tarvex::kUnaffordable)
                << p.name << " N=" << n;
        }
    }
}

// Short even lengths whose half the radix passes cover take them without
// the other methods being weighed: the cost model must agree that none of
// them is cheaper, for every set's own costs.
TEST(Methods, ShortEvenLengthsThatThePassesCoverCostLeastByThePasses) {
    const auto covered = [](std::size_t m) {
        for (std::size_t p = 2; p <= tarvex::kMaxRadix; ++p)
            while (m % p == 0) m /= p;
        return m == 1;
    };
    for (const Path& p : paths()) {
        for (std::size_t n = 2; n <= 1024; n += 2) {
            if (!covered(n / 2)) continue;
            const tarvex::Method chosen = tarvex::chosen_method(*p.k, n);
            if (chosen == tarvex::Method::straight) continue;
            ASSERT_EQ(chosen, tarvex::Method::packed) << p.name << " N=" << n;
            const double passes = tarvex::method_cost(*p.k, n, chosen);
            for (int m = 0; m < tarvex::kMethodCount; ++m) {
                const auto method = static_cast<tarvex::Method>(m);
                if (method == tarvex::Method::straight) continue;
                EXPECT_LE(passes, tarvex::method_cost(*p.k, n, method))
                    << p.name << " N=" << n << " method " << m;
            }
        }
    }
}

}  // namespace

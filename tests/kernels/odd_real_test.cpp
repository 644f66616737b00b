// The real transform of odd lengths by half-length transforms, on every
// kernel set this processor runs, whatever length the cost model would give
// it: against a long-double direct DFT.
#include "odd_real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "cpu.h"
#include "kernel_paths.h"
#include "kernels.h"
#include "mixed_plan.h"
#include "under_valgrind.h"

namespace {

// Lengths that reach each combining radix at the top level and below it,
// prime lengths (one level, whose pairs are single values), lengths whose
// plans of the pairs have an odd and an even number of passes, short ones
// where the vector loop has no full step or only its tail, and many levels.
constexpr std::size_t kLengths[] = {1,    3,    5,    7,    9,    11,   13,   15,  17,   19,   21,
                                    23,   25,   27,   29,   31,   33,   35,   45,  49,   63,   75,
                                    81,   87,   93,   99,   121,  125,  143,  169, 243,  289,  343,
                                    361,  375,  529,  625,  729,  841,  899,  961, 1001, 1105, 1125,
                                    1573, 2187, 2431, 2645, 2737, 3375, 4199, 4693};

TEST(OddReal, MatchesTheDirectTransformOnEveryKernelSet) {
    // Under valgrind the reference loses its extended precision and fused
    // products round twice; the transforms still run for memcheck, with a
    // bound that catches only gross faults there.
    const double bound = (tarvex_test::under_valgrind() ? 64 : 8) * 0x1p-52;
    for (const tarvex::Kernels* k : tarvex::kernel_sets()) {
        if (!tarvex::runs_here(*k)) {
            std::fprintf(stderr, "kernel set %s skipped: this processor lacks its instructions\n",
                         k->name);
            continue;
        }
        for (std::size_t n : kLengths) {
            std::mt19937_64 gen(n);
            std::uniform_real_distribution<double> u(-1.0, 1.0);
            std::vector<double> x(n);
            for (double& v : x) v = u(gen);
            const std::vector<std::complex<long double>> want = direct_half(x);

            // The bins but the last in a block of exactly n - 1 doubles, as
            // in an output array, the last apart.
            tarvex::MixedPlan plan;
            const std::size_t doubles = tarvex::odd_real_doubles(*k, n, plan);
            std::vector<double> work(doubles), bins(n - 1);
            tarvex::Complex top;
            tarvex::odd_real_run(*k, x.data(), n, bins.data(), top, work.data(), plan);
            const auto bin = [&](std::size_t b) {
                return b < n / 2 ? std::complex<long double>(bins[2 * b], bins[2 * b + 1])
                                 : std::complex<long double>(top.re, top.im);
            };
            long double error = 0, norm = 0;
            for (std::size_t b = 0; b < want.size(); ++b) {
                error += std::norm(bin(b) - want[b]);
                norm += std::norm(want[b]);
            }
            // Bin 0 of real samples is real, exactly, and its imaginary part
            // +0: the phase of a negative sum is then 180 degrees, not -180.
            EXPECT_EQ(bin(0).imag(), 0.0) << k->name << " n " << n;
            EXPECT_FALSE(std::signbit(bin(0).imag())) << k->name << " n " << n;
            const double relative = static_cast<double>(std::sqrt(error / norm));
            EXPECT_LE(relative, bound) << k->name << " n " << n;
        }
    }
}

}  // namespace

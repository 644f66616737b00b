// Complex transforms whose last pass is a large prime's Rader convolutions,
// on every kernel set this processor runs, whatever lengths the cost model
// would give them: against a long-double direct DFT, and run by the residue
// classes of the passes after it against the whole, bit for bit.
#include "rader_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "cpu.h"
#include "kernels.h"
#include "rader_pass_classes.h"
#include "scratch.h"
#include "under_valgrind.h"

namespace {

// Every bin of the complex values x, with the angles reduced exactly in integers.
std::vector<std::complex<long double>> direct(const std::vector<double>& x) {
    const std::size_t n = x.size() / 2;
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<std::complex<long double>> w(n), X(n);
    for (std::size_t j = 0; j < n; ++j)
        w[j] =
            std::polar(1.0L, -2 * pi * static_cast<long double>(j) / static_cast<long double>(n));
    for (std::size_t k = 0; k < n; ++k) {
        std::complex<long double> sum = 0;
        for (std::size_t j = 0, e = 0; j < n; ++j, e = (e + k) % n)
            sum += std::complex<long double>(x[2 * j], x[2 * j + 1]) * w[e];
        X[k] = sum;
    }
    return X;
}

// m p: convolutions of length p - 1 (53, 59, 257, 769) and padded, where
// p - 1 has no passes (107 = 2 53 + 1, 1031 = 2 5 103 + 1) or only one
// written for any radix (83 = 2 41 + 1); cofactors of one pass, of several,
// with a pass written for any radix (41), odd and even.
constexpr std::size_t kLengths[] = {2 * 53,   3 * 53,  8 * 53,   2 * 59,   45 * 59,
                                    41 * 59,  4 * 83,  2 * 107,  12 * 107, 3 * 257,
                                    16 * 257, 6 * 769, 2 * 1031, 7 * 1031};

TEST(RaderPass, MatchesTheDirectTransformOnEveryKernelSet) {
    // Under valgrind the reference loses its extended precision and fused
    // products round twice: a bound that catches only gross faults there.
    const double bound = (tarvex_test::under_valgrind() ? 64 : 8) * 0x1p-52;
    // The reference once per length, for every set: under emulation it is
    // most of the test's time.
    for (std::size_t n : kLengths) {
        const std::size_t p = tarvex::rader_pass_prime(n);
        ASSERT_GT(p, 0u) << n;
        std::mt19937_64 gen(n);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        std::vector<double> x(2 * n);
        for (double& v : x) v = u(gen);
        const std::vector<std::complex<long double>> want = direct(x);
        for (const tarvex::Kernels* k : tarvex::kernel_sets()) {
            if (!tarvex::runs_here(*k)) {
                if (n == kLengths[0])
                    std::fprintf(stderr,
                                 "kernel set %s skipped: this processor lacks its instructions\n",
                                 k->name);
                continue;
            }
            tarvex::RaderPass plan;
            tarvex::rader_pass_plan(*k, n, p, plan);
            const std::size_t doubles = tarvex::rader_pass_doubles(plan);
            ASSERT_GT(doubles, 0u);
            void* block = tarvex::scratch_alloc(doubles * sizeof(double));
            ASSERT_NE(block, nullptr);
            const double* got =
                tarvex::rader_pass_run(*k, plan, x.data(), static_cast<double*>(block));
            // The class runs in a work block of their own, on a line and one
            // double past it (the outputs' alignment is the caller's).
            const std::size_t work = tarvex::rader_pass_classes_doubles(plan);
            ASSERT_GT(work, 0u);
            for (std::size_t offset : {0, 1}) {
                std::vector<double> room(work + 8), classes(2 * n + 1);
                tarvex::rader_pass_classes(*k, plan, x.data(), room.data() + offset,
                                           classes.data() + offset);
                EXPECT_EQ(std::memcmp(classes.data() + offset, got, 2 * n * sizeof(double)), 0)
                    << k->name << " n " << n << " offset " << offset;
            }
            long double error = 0, norm = 0;
            for (std::size_t b = 0; b < n; ++b) {
                error += std::norm(std::complex<long double>(got[2 * b], got[2 * b + 1]) - want[b]);
                norm += std::norm(want[b]);
            }
            tarvex::scratch_free(block);
            const double relative = static_cast<double>(std::sqrt(error / norm));
            EXPECT_LE(relative, bound) << k->name << " n " << n;
        }
    }
}

}  // namespace

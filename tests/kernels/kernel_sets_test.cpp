// Every kernel set this processor runs against the first of them (the
// widest), over whole transforms and both spectra: the same bits where the
// two sets fuse their multiply-adds alike and plan alike, within rounding
// where they do not. Sets the processor lacks are named as skipped on
// standard error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "cost_model.h"
#include "cpu.h"
#include "kernels.h"
#include "real_dft.h"
#include "scratch.h"
#include "under_valgrind.h"

namespace {

std::vector<const tarvex::Kernels*> runnable_sets() {
    std::vector<const tarvex::Kernels*> sets;
    for (const tarvex::Kernels* k : tarvex::kernel_sets()) {
        if (tarvex::runs_here(*k))
            sets.push_back(k);
        else
            std::fprintf(stderr, "kernel set %s skipped: this processor lacks its instructions\n",
                         k->name);
    }
    return sets;
}

// The spectrum of kind from x with the kernels k, as ComputeSpectrum makes it.
std::vector<double> spectrum(const tarvex::Kernels& k, const std::vector<double>& x,
                             tarvex::SpectrumKind kind) {
    const auto n = static_cast<std::uint32_t>(x.size());
    std::vector<double> out(n), frequency(n);
    EXPECT_TRUE(tarvex::real_spectrum(k, x.data(), n, 1.0, kind, out.data(), frequency.data()))
        << k.name << " n=" << n;
    return out;
}

TEST(KernelSets, AgreeOnEveryMethodOfTransform) {
    TARVEX_SKIP_UNDER_VALGRIND("fused multiply-add rounding");
    const std::vector<const tarvex::Kernels*> sets = runnable_sets();
    // Every length up to 300 meets each method and every loop tail; the
    // longer ones each method's long form and the wide kernels' blocks.
    std::vector<std::uint32_t> lengths;
    for (std::uint32_t n = 1; n <= 300; ++n) lengths.push_back(n);
    for (std::uint32_t n :
         {511u,  512u,  776u,   1000u,  1024u,  1030u,   2809u,   4096u,   4099u,    6159u,
          8192u, 8224u, 20014u, 65536u, 65537u, 100000u, 160368u, 196611u, 1u << 20, 1000003u})
        lengths.push_back(n);
    std::mt19937_64 rng(14);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (const std::uint32_t n : lengths) {
        std::vector<double> x(n);
        for (double& v : x) v = uniform(rng);
        const tarvex::Kernels& first = *sets.front();
        const std::vector<double> amp = spectrum(first, x, tarvex::SpectrumKind::amplitude);
        const std::vector<double> phase = spectrum(first, x, tarvex::SpectrumKind::phase);
        double peak = 0.0;
        for (double a : amp) peak = std::fmax(peak, a);
        for (std::size_t s = 1; s < sets.size(); ++s) {
            // Each set's own costs and width may send a length another way;
            // with the first set's it takes the same way, and up to kRadix8Min / 2
            // samples no plan, padded or not, reaches kRadix8Min points, so
            // Kernels::radix8 changes none.
            tarvex::Kernels k = *sets[s];
            if (k.fused == first.fused &&
                (k.radix8 == first.radix8 || n <= tarvex::kRadix8Min / 2)) {
                k.costs = first.costs;
                k.complexes = first.complexes;
                const std::vector<double> a = spectrum(k, x, tarvex::SpectrumKind::amplitude);
                const std::vector<double> p = spectrum(k, x, tarvex::SpectrumKind::phase);
                ASSERT_EQ(std::memcmp(a.data(), amp.data(), n * sizeof(double)), 0)
                    << k.name << " against " << first.name << " n=" << n;
                ASSERT_EQ(std::memcmp(p.data(), phase.data(), n * sizeof(double)), 0)
                    << k.name << " against " << first.name << " n=" << n;
                k.costs = sets[s]->costs;
                k.complexes = sets[s]->complexes;
            }
            const std::vector<double> a = spectrum(k, x, tarvex::SpectrumKind::amplitude);
            const std::vector<double> p = spectrum(k, x, tarvex::SpectrumKind::phase);
            for (std::uint32_t b = 0; b < n; ++b) {
                ASSERT_LE(std::fabs(a[b] - amp[b]), 1e-13 * peak)
                    << k.name << " against " << first.name << " n=" << n << " bin " << b;
                if (amp[b] >= 1e-6 * peak) {
                    ASSERT_LE(std::fabs(std::remainder(p[b] - phase[b], 360.0)), 1e-6)
                        << k.name << " against " << first.name << " n=" << n << " bin " << b;
                }
            }
        }
    }
}

}  // namespace

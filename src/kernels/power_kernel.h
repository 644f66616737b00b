// Kernels::generator_powers written once against a vector layer S
// (vector_sse2.h), one run of powers per lane. Everything here has internal
// linkage.
//
// The steps t -> t g mod p are exact in doubles, without a division and
// without branches (which way a correction goes follows no pattern): g is
// small (the smallest generator), so t g < 2^53, and its quotient by p,
// rounded to an integer with the usual 2^52 trick, is off by at most one
// under any rounding mode. Stepping kPowerChains independent runs keeps the
// modular products from forming one long chain.
#ifndef TARVEX_KERNELS_POWER_KERNEL_H
#define TARVEX_KERNELS_POWER_KERNEL_H

#include <cstddef>
#include <cstdint>

#include "kernels.h"
#include "number_theory.h"

namespace tarvex {
namespace {

template <class S>
void generator_powers(std::uint64_t g, std::uint64_t p, std::size_t h, std::uint32_t* perm) {
    using V = typename S::V;
    constexpr std::size_t lanes = S::doubles;
    constexpr std::size_t vectors = kPowerChains / lanes;
    static_assert(kPowerChains % lanes == 0);
    const V gd = S::set1(static_cast<double>(g));
    const V pd = S::set1(static_cast<double>(p));
    const V inv = S::set1(1.0 / static_cast<double>(p));
    const V big = S::set1(0x1p52), zero = S::zero();
    const auto step = [&](V t) {
        const V v = S::mul(t, gd);
        const V quot = S::sub(S::add(S::mul(v, inv), big), big);
        V r = S::sub(v, S::mul(quot, pd));
        r = S::add(r, S::and_(S::lt(r, zero), pd));
        return S::sub(r, S::and_(S::le(pd, r), pd));
    };
    const std::size_t run = power_run(h);
    // The runs start at G^c, G = g^run: one product each, where a power of
    // its own for every run would cost a chain of divisions.
    V t[vectors];
    const std::uint64_t jump = pow_mod(g, run, p);
    std::uint64_t start = 1;
    for (std::size_t v = 0; v < vectors; ++v) {
        double lane[lanes];
        for (std::size_t c = 0; c < lanes; ++c, start = start * jump % p)
            lane[c] = static_cast<double>(start);
        t[v] = S::load(lane);
    }
    for (std::size_t i = 0; i < run; i += 4) {
        // Four steps of every run, each step across all runs so that their
        // chains overlap; then four consecutive values of each run at once.
        std::uint32_t s[4][kPowerChains];
        for (auto& row : s) {
            for (std::size_t v = 0; v < vectors; ++v) {
                S::store_u32(row + v * lanes, t[v]);
                t[v] = step(t[v]);
            }
        }
        for (std::size_t c = 0; c < kPowerChains; ++c) {
            std::uint32_t* out = perm + c * run + i;
            out[0] = s[0][c];
            out[1] = s[1][c];
            out[2] = s[2][c];
            out[3] = s[3][c];
        }
    }
}

}  // namespace
}  // namespace tarvex

#endif

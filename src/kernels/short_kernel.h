// The spectrum of the short lengths that have a straight-line transform
// (short_dft.h): the generated transform into a half spectrum on the stack,
// then the per-bin pass, written once against a vector layer S as
// bin_kernel.h is. No plan, no table and no heap. Everything here has
// internal linkage.
#ifndef TARVEX_KERNELS_SHORT_KERNEL_H
#define TARVEX_KERNELS_SHORT_KERNEL_H

#include <array>
#include <cstdint>

#include "kernels.h"
#include "kernels/bin_kernel.h"
#include "kernels/butterflies.h"
#include "short_dft.h"

namespace tarvex {
namespace {

// Writes re[k] + i im[k], the bins k = 0 .. n/2 of the real x[0 .. n-1].
using ShortDft = void (*)(const double* x, double* re, double* im);

// c b + a and c b - a, rounded once where the kernel set fuses (F).
template <bool F>
TARVEX_KERNEL double mul_add(double c, double b, double a) {
    if constexpr (F) return __builtin_fma(c, b, a);
    return c * b + a;
}
template <bool F>
TARVEX_KERNEL double mul_sub(double c, double b, double a) {
    if constexpr (F) return __builtin_fma(c, b, -a);
    return c * b - a;
}

#include "kernels/short_dft.inc"

static_assert(
    [] {
        std::size_t named = 0;
        for (std::size_t n = 0; n <= kShortDftMax; ++n) named += has_short_dft(n) ? 1 : 0;
        for (const std::size_t n : kShortDftLengths)
            if (!has_short_dft(n)) return false;
        return named == sizeof kShortDftLengths / sizeof kShortDftLengths[0];
    }(),
    "short_dft.inc has a transform for every length that has_short_dft names, and no other");

// 2/n as hi + lo, as BinKernel::scale_of makes it, worked out by the
// compiler for the short lengths: the divisions would otherwise hold up the
// first bins. 2 - hi n, a double, comes out without rounding from the halves
// of hi, whose products with n (7 bits) are exact.
struct TwoOver {
    double hi, lo;
};

constexpr TwoOver two_over(std::uint32_t n) {
    const double hi = 2.0 / n;
    const double spread = hi * 134217729.0;  // 2^27 + 1
    const double top = spread - (spread - hi), bottom = hi - top;
    const double product = hi * n;
    const double error = (top * n - product) + bottom * n;
    return {hi, ((2.0 - product) - error) / n};
}

constexpr auto kTwoOver = [] {
    std::array<TwoOver, kShortDftMax + 1> table{};
    for (std::uint32_t n = 1; n <= kShortDftMax; ++n) table[n] = two_over(n);
    return table;
}();

template <class S>
struct ShortKernel {
    using V = typename S::V;
    using B = BinKernel<S>;
    using Mode = SpectrumKind;
    using Scale = typename B::Scale;
    static constexpr std::uint32_t W = S::doubles;

    // Room for the bins 0 .. kShortDftMax/2 in whole vectors.
    static constexpr std::uint32_t kRoom = (kShortDftMax / 2 + W) / W * W;

    // The frequencies, which do not depend on the transform, come first, so
    // that their division runs beside it.
    static void write_short(const double* x, std::uint32_t nos, double samplingFrequency,
                            SpectrumKind kind, double* spectrum, double* frequency) {
        const double step = samplingFrequency / nos;
        const Scale scale{S::set1(kTwoOver[nos].hi), S::set1(kTwoOver[nos].lo)};
        B::frequency_range(0, nos, step, frequency);
        alignas(64) double re[kRoom], im[kRoom];
        kShortDfts<S::kFused>[nos](x, re, im);
        // The lanes past bin nos/2 are never stored where they stay; 1 keeps
        // their amplitudes off the slow path for sums of squares near 0.
        const std::uint32_t low = nos / 2 + 1;
        for (std::uint32_t k = low; k % W != 0; ++k) re[k] = 1.0, im[k] = 0.0;
        if (kind == Mode::amplitude) {
            if (B::exact(nos))
                bins<Mode::amplitude, false>(re, im, nos, scale, spectrum);
            else
                bins<Mode::amplitude, true>(re, im, nos, scale, spectrum);
        } else if (kind == Mode::phase) {
            bins<Mode::phase, false>(re, im, nos, scale, spectrum);
        } else {
            bins<Mode::zeros, false>(re, im, nos, scale, spectrum);
        }
    }

    // Every bin of spectrum from re and im, bins 0 .. nos/2 W at a time: the
    // last block's lanes past nos/2 land below nos (nos >= 2W), where the
    // mirror images then overwrite them. scale is 2/nos; bin 0 takes half of
    // it, which is exactly what 1/nos would give.
    template <Mode mode, bool split>
    static void bins(const double* re, const double* im, std::uint32_t nos, const Scale& scale,
                     double* spectrum) {
        static_assert(kShortDftMin >= 2 * W, "the last block of the low bins fits in spectrum");
        const V half = S::set1(0.5);
        const Scale dc = B::select(S::eq(S::iota(0.0), S::zero()),
                                   Scale{S::mul(scale.hi, half), S::mul(scale.lo, half)}, scale);
        const std::uint32_t low = nos / 2 + 1;
        S::store(spectrum, B::template value<mode, split>(S::load(re), S::load(im), dc));
        for (std::uint32_t i = W; i < low; i += W)
            S::store(spectrum + i,
                     B::template value<mode, split>(S::load(re + i), S::load(im + i), scale));
        B::template mirror_upper<mode, false>(low, nos, 0.0, spectrum, nullptr);
    }
};

}  // namespace
}  // namespace tarvex

#endif

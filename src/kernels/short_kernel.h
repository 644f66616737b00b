// The spectrum of the short lengths that have a straight-line transform
// (short_dft.h): the generated transform into a half spectrum on the stack,
// then the per-bin pass, written once against a vector layer S as
// bin_kernel.h is. No plan, no table and no heap. Everything here has
// internal linkage.
#ifndef TARVEX_KERNELS_SHORT_KERNEL_H
#define TARVEX_KERNELS_SHORT_KERNEL_H

#include <cstdint>

#include "kernels.h"
#include "kernels/bin_kernel.h"
#include "short_dft.h"

namespace tarvex {
namespace {

// Writes re[k] + i im[k], the bins k = 0 .. n/2 of the real x[0 .. n-1].
using ShortDft = void (*)(const double* x, double* re, double* im);

#include "kernels/short_dft.inc"

static_assert(
    [] {
        for (std::size_t n = 0; n <= kShortDftMax; ++n)
            if (has_short_dft(n) != (kShortDfts[n] != nullptr)) return false;
        return true;
    }(),
    "short_dft.inc has a transform for every length that has_short_dft names, and no other");

template <class S>
struct ShortKernel {
    using V = typename S::V;
    using B = BinKernel<S>;
    using Mode = SpectrumKind;
    static constexpr std::uint32_t W = S::doubles;

    // Room for the bins 0 .. kShortDftMax/2 in whole vectors.
    static constexpr std::uint32_t kRoom = (kShortDftMax / 2 + W) / W * W;

    static void write_short(const double* x, std::uint32_t nos, double samplingFrequency,
                            SpectrumKind kind, double* spectrum, double* frequency) {
        alignas(64) double re[kRoom], im[kRoom];
        kShortDfts[nos](x, re, im);
        // The lanes past bin nos/2 are never stored where they stay; 1 keeps
        // their amplitudes off the slow path for sums of squares near 0.
        for (std::uint32_t k = nos / 2 + 1; k < kRoom; ++k) re[k] = 1.0, im[k] = 0.0;
        const double step = samplingFrequency / nos;
        if (kind == Mode::amplitude) {
            if (B::exact(nos))
                bins<Mode::amplitude, false>(re, im, nos, step, spectrum, frequency);
            else
                bins<Mode::amplitude, true>(re, im, nos, step, spectrum, frequency);
        } else if (kind == Mode::phase) {
            bins<Mode::phase, false>(re, im, nos, step, spectrum, frequency);
        } else {
            bins<Mode::zeros, false>(re, im, nos, step, spectrum, frequency);
        }
    }

    // Bins 0 .. nos/2 from re and im, W at a time: the last block's lanes
    // past nos/2 land below nos (nos >= 2W), where the mirror images then
    // overwrite them.
    template <Mode mode, bool split>
    static void bins(const double* re, const double* im, std::uint32_t nos, double step,
                     double* spectrum, double* frequency) {
        static_assert(kShortDftMin >= 2 * W, "the last block of the low bins fits in spectrum");
        const auto scale = B::scale_of(2.0, nos);
        const auto dc = B::select(S::eq(S::iota(0.0), S::zero()), B::scale_of(1.0, nos), scale);
        const std::uint32_t low = nos / 2 + 1;
        S::store(spectrum, B::template value<mode, split>(S::load(re), S::load(im), dc));
        for (std::uint32_t i = W; i < low; i += W)
            S::store(spectrum + i,
                     B::template value<mode, split>(S::load(re + i), S::load(im + i), scale));
        B::template mirror_upper<mode, false>(low, nos, step, spectrum, nullptr);
        B::frequency_range(0, nos, step, frequency);
    }
};

}  // namespace
}  // namespace tarvex

#endif

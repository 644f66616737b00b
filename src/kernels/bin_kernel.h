// The per-bin pass (Kernels::write_bins, write_packed_bins) written once
// against a vector layer S (vector_sse2.h), S::doubles bins at a time.
// Everything here has internal linkage.
//
// From a finished half spectrum, one pass computes bins 0 .. nos/2, writing
// spectrum and frequency together; a second writes the bins above nos/2 as
// mirror images of those (amplitude unchanged, phase negated, as for the
// conjugate). From a packed transform (even nos), one pass unpacks the bins
// and writes each where it and its mirror image belong.
//
// The arctangent: with a = |x| and b = |y|, atan(b/a) is found from one of
//   atan(b/a)                      for b <= a/2,
//   pi/2 - atan(a/b)               for a <= b/2,
//   pi/4 + atan((b - a)/(b + a))   otherwise (b - a is exact there),
// so the polynomial only meets arguments of at most 1/2, where an odd
// polynomial of degree 27 (near-minimax, fitted at 50 digits) is accurate to
// well under an ulp. The quadrant of (x, y) and C's special cases (signed zeros,
// infinities, NaN) follow from the signs and from the choices above.
#ifndef TARVEX_KERNELS_BIN_KERNEL_H
#define TARVEX_KERNELS_BIN_KERNEL_H

#include <cstdint>
#include <cstring>

#include "complex.h"
#include "kernels.h"
#include "kernels/registers.h"

namespace tarvex {
namespace {

template <class S>
struct BinKernel {
    using V = typename S::V;
    static constexpr std::uint32_t W = S::doubles;

    // atan2(y, x) in radians, lane by lane.
    static V atan2(V y, V x) {
        const V sign = S::set1(-0.0), halfv = S::set1(0.5), zero = S::zero();
        const V inf = S::set1(__builtin_inf());
        const V a = S::andnot(sign, x), b = S::andnot(sign, y);
        const V both_inf = S::and_(S::eq(a, inf), S::eq(b, inf));
        const V flat = S::andnot(both_inf, S::le(b, S::mul(a, halfv)));                 // b <= a/2
        const V steep = S::andnot(S::or_(both_inf, flat), S::le(a, S::mul(b, halfv)));  // a <= b/2
        // Between the two, b + a may overflow for huge values; halving them
        // both then is exact.
        const V huge = S::le(S::set1(0x1p1020), S::max(a, b));
        const V hs = S::select(huge, halfv, S::set1(1.0));
        const V ah = S::mul(a, hs), bh = S::mul(b, hs);
        V num = S::select(flat, b, S::select(steep, a, S::sub(bh, ah)));
        V den = S::select(flat, a, S::select(steep, b, S::add(bh, ah)));
        num = S::andnot(both_inf, num);                        // infinite b and a: pi/4
        den = S::select(S::eq(den, zero), S::set1(1.0), den);  // zero b and a: 0
        const V z = S::div(num, den);
        const V v = S::mul(z, z);
        // The polynomial in v by Estrin's scheme: pairs, then pairs of pairs,
        // so its chain of dependent operations is four deep, not twelve.
        const V v2 = S::mul(v, v), v4 = S::mul(v2, v2), v8 = S::mul(v4, v4);
        const V p01 = S::mul_add(S::set1(0.19999999999999488), v, S::set1(-0.3333333333333333));
        const V p23 = S::mul_add(S::set1(0.11111111100917286), v, S::set1(-0.14285714285599188));
        const V p45 = S::mul_add(S::set1(0.07692294712452738), v, S::set1(-0.09090908620318884));
        const V p67 = S::mul_add(S::set1(0.05879578416287466), v, S::set1(-0.06666435675904434));
        const V p89 = S::mul_add(S::set1(0.04628024481736268), v, S::set1(-0.05240099419656177));
        const V p1011 =
            S::mul_add(S::set1(0.025006486529879232), v, S::set1(-0.038066525999869885));
        const V p0_3 = S::mul_add(p23, v2, p01);
        const V p4_7 = S::mul_add(p67, v2, p45);
        const V p8_11 = S::mul_add(p1011, v2, p89);
        const V p8_12 = S::mul_add(S::set1(-0.00921578022235546), v4, p8_11);
        const V p = S::mul_add(p8_12, v8, S::mul_add(p4_7, v4, p0_3));
        const V az = S::mul_add(S::mul(z, v), p, z);  // atan(z)

        // angle = base + (+-az + base_lo), base a multiple of pi/4 in two parts:
        //              x >= 0            x < 0 (pi minus those)
        //   flat       0 + az            pi - az
        //   steep      pi/2 - az         pi/2 + az
        //   otherwise  pi/4 + az         3pi/4 - az
        const V xneg = S::sign_mask(x);
        const V mid_hi = S::select(xneg, S::set1(2.356194490192345), S::set1(0.7853981633974483));
        const V mid_lo =
            S::select(xneg, S::set1(9.184850993605148e-17), S::set1(3.061616997868383e-17));
        const V flat_hi = S::and_(xneg, S::set1(3.141592653589793));
        const V flat_lo = S::and_(xneg, S::set1(1.2246467991473532e-16));
        const V hi =
            S::select(flat, flat_hi, S::select(steep, S::set1(1.5707963267948966), mid_hi));
        const V lo =
            S::select(flat, flat_lo, S::select(steep, S::set1(6.123233995736766e-17), mid_lo));
        const V negate = S::xor_(steep, xneg);
        const V angle = S::add(hi, S::add(S::xor_(az, S::and_(negate, sign)), lo));
        // The angle is never negative; it takes the sign of y.
        return S::or_(angle, S::and_(y, sign));
    }

    using Mode = SpectrumKind;

    // Whether lo <= a <= hi in every lane. With few registers, in the mask
    // registers where the layer has them: the two comparisons as vectors
    // would hold two of the eight.
    static bool all_between(V lo, V a, V hi) {
        if constexpr (kFewRegisters && requires { S::all_between(lo, a, hi); })
            return S::all_between(lo, a, hi);
        else
            return S::all(S::and_(S::le(lo, a), S::le(a, hi)));
    }

    // A scale factor num / nos as hi + lo: hi alone, 2/nos rounded, would put
    // the same relative error, up to half an ulp, on every amplitude.
    // lo is 0 when nos is a power of two, and the loops then leave it out
    // (split false).
    struct Scale {
        V hi, lo;
    };
    static Scale scale_of(double num, std::uint32_t nos) {
        const double hi = num / nos;
        return {S::set1(hi), S::set1(__builtin_fma(-hi, nos, num) / nos)};
    }
    static Scale select(V mask, const Scale& a, const Scale& b) {
        return {S::select(mask, a.hi, b.hi), S::select(mask, a.lo, b.lo)};
    }
    static bool exact(std::uint32_t nos) { return (nos & (nos - 1)) == 0; }
    // v (hi + lo) for v >= 0 or NaN, rounded once where the processor fuses.
    // With finite false the small part's product is kept finite, so that an
    // infinite v stays so.
    template <bool split, bool finite>
    static V times(V v, const Scale& c) {
        if constexpr (!split) return S::mul(v, c.hi);
        const V small = finite ? v : S::min(v, S::set1(0x1p1023));
        return S::mul_add(v, c.hi, S::mul(small, c.lo));
    }

    // The chosen spectrum of the bins whose transforms are re + i im, lane by
    // lane, amplitudes multiplied by scale.
    template <Mode mode, bool split = false>
    static V value(V re, V im, const Scale& scale) {
        if constexpr (mode == Mode::amplitude) {
            // re^2 + im^2 overflows once |X| passes 2^512 and loses digits
            // below 2^-511, though |X| itself is fine; such lanes are scaled
            // by a power of two first, which is exact. Sums of squares well
            // inside the range, nearly always all of them, need no scaling,
            // and the scaled form would give them the same bits.
            const V sum = S::mul_add(re, re, S::mul(im, im));
            if (all_between(S::set1(0x1p-960), sum, S::set1(0x1p960)))
                return times<split, true>(S::sqrt(sum), scale);
            const V sign = S::set1(-0.0), one = S::set1(1.0);
            const V m = S::max(S::andnot(sign, re), S::andnot(sign, im));
            const V big = S::le(S::set1(0x1p500), m), small = S::le(m, S::set1(0x1p-500));
            const V down =
                S::select(big, S::set1(0x1p-600), S::select(small, S::set1(0x1p600), one));
            const V up = S::select(big, S::set1(0x1p600), S::select(small, S::set1(0x1p-600), one));
            re = S::mul(re, down);
            im = S::mul(im, down);
            return S::mul(up,
                          times<split, false>(S::sqrt(S::mul_add(re, re, S::mul(im, im))), scale));
        } else if constexpr (mode == Mode::phase) {
            (void)scale;
            return S::mul(atan2(im, re), S::set1(57.29577951308232));
        } else {
            (void)re, (void)im, (void)scale;
            return S::zero();
        }
    }

    // spectrum and frequency of the W bins numbered by the lanes of k, from
    // half[0 .. W - 1].
    template <Mode mode, bool split = false>
    static void low_block(const Complex* half, V k, const Scale& scale, V step, double* spectrum,
                          double* frequency) {
        V re, im;
        S::deinterleave(&half[0].re, re, im);
        S::store(spectrum, value<mode, split>(re, im, scale));
        S::store(frequency, S::mul(step, k));
    }

    // The frequencies alone, for one array passed as both outputs: the
    // frequencies are what it ends up holding.
    // The bin numbers are made afresh from i in each step, not added up from
    // the last one: a chain of additions would bound the loop by its latency.
    static void frequencies(std::uint32_t nos, double rate_step, double* frequency) {
        frequency_range(0, nos, rate_step, frequency);
    }
    static void frequency_range(std::uint32_t i, std::uint32_t nos, double rate_step,
                                double* frequency) {
        const V step = S::set1(rate_step);
        for (; nos - i >= 2 * W; i += 2 * W) {
            S::store(frequency + i, S::mul(step, S::iota(static_cast<double>(i))));
            S::store(frequency + i + W, S::mul(step, S::iota(static_cast<double>(i + W))));
        }
        for (; nos - i >= W; i += W)
            S::store(frequency + i, S::mul(step, S::iota(static_cast<double>(i))));
        for (; i < nos; ++i) frequency[i] = rate_step * i;
    }

    static void write_bins(const Complex* half, std::uint32_t nos, double samplingFrequency,
                           SpectrumKind kind, double* spectrum, double* frequency) {
        const double rate_step = samplingFrequency / nos;
        if (spectrum == frequency) return frequencies(nos, rate_step, frequency);
        if (kind == Mode::amplitude)
            (exact(nos) ? bins<Mode::amplitude, false>
                        : bins<Mode::amplitude, true>)(half, nos, rate_step, spectrum, frequency);
        else if (kind == Mode::phase)
            bins<Mode::phase>(half, nos, rate_step, spectrum, frequency);
        else
            bins<Mode::zeros>(half, nos, rate_step, spectrum, frequency);
    }

    static void write_bins_over(Complex top, std::uint32_t nos, double samplingFrequency,
                                SpectrumKind kind, double* spectrum, double* frequency) {
        const double rate_step = samplingFrequency / nos;
        if (kind == Mode::amplitude)
            (exact(nos)
                 ? bins_over<Mode::amplitude, false>
                 : bins_over<Mode::amplitude, true>)(top, nos, rate_step, spectrum, frequency);
        else if (kind == Mode::phase)
            bins_over<Mode::phase>(top, nos, rate_step, spectrum, frequency);
        else
            bins_over<Mode::zeros>(top, nos, rate_step, spectrum, frequency);
    }

    // As bins, with half[0 .. nos/2 - 1] in spectrum and half[nos/2] in top.
    // The block of bins i .. i + W - 1 reads spectrum from 2i and writes it
    // from i, and no later block reads below 2(i + W): the bins replace the
    // half spectrum as they go. The lanes do what bins' lanes do, so the
    // bits are the same.
    template <Mode mode, bool split = false>
    static void bins_over(Complex top, std::uint32_t nos, double rate_step, double* spectrum,
                          double* frequency) {
        const V step = S::set1(rate_step);
        const V vstep = S::set1(static_cast<double>(W));
        const Scale scale = scale_of(2.0, nos);
        const Scale dc_scale = scale_of(1.0, nos);
        const Complex* half = reinterpret_cast<const Complex*>(spectrum);
        const std::uint32_t h = nos / 2;
        std::uint32_t i = 0;
        V k = S::iota(0.0);
        for (; h - i >= W; i += W, k = S::add(k, vstep)) {
            const Scale sc = i == 0 ? select(S::eq(k, S::zero()), dc_scale, scale) : scale;
            low_block<mode, split>(half + i, k, sc, step, spectrum + i, frequency + i);
        }
        // The last h + 1 - i <= W bins, top among them, through copies.
        Complex in[W] = {};
        double s[W], f[W];
        std::memcpy(in, half + i, (h - i) * sizeof(Complex));
        in[h - i] = top;
        const Scale sc = i == 0 ? select(S::eq(k, S::zero()), dc_scale, scale) : scale;
        low_block<mode, split>(in, k, sc, step, s, f);
        std::memcpy(spectrum + i, s, (h + 1 - i) * sizeof(double));
        std::memcpy(frequency + i, f, (h + 1 - i) * sizeof(double));
        mirror_upper<mode, true>(h + 1, nos, rate_step, spectrum, frequency);
    }

    // With padded, half is readable W - 1 bins past nos/2 and nos >= 2W, so
    // that the last block of the low bins is stored whole: what it writes
    // above nos/2 the mirror images overwrite.
    template <Mode mode, bool split = false, bool padded = false>
    static void bins(const Complex* half, std::uint32_t nos, double rate_step, double* spectrum,
                     double* frequency) {
        const V step = S::set1(rate_step);
        const V vstep = S::set1(static_cast<double>(W));
        const Scale scale = scale_of(2.0, nos);
        const Scale dc_scale = scale_of(1.0, nos);

        // Bins 0 .. h from the half spectrum; bin 0 alone has the scale 1/nos.
        const std::uint32_t h = nos / 2;
        const std::uint32_t low = h + 1;
        std::uint32_t i = 0;
        V k = S::iota(0.0);
        for (; low - i >= W; i += W, k = S::add(k, vstep)) {
            const Scale sc = i == 0 ? select(S::eq(k, S::zero()), dc_scale, scale) : scale;
            low_block<mode, split>(half + i, k, sc, step, spectrum + i, frequency + i);
        }
        if (padded && i < low) {
            const Scale sc = i == 0 ? select(S::eq(k, S::zero()), dc_scale, scale) : scale;
            low_block<mode, split>(half + i, k, sc, step, spectrum + i, frequency + i);
            i = low;
        } else if (i < low) {
            Complex in[W] = {};
            double s[W], f[W];
            std::memcpy(in, half + i, (low - i) * sizeof(Complex));
            const Scale sc = i == 0 ? select(S::eq(k, S::zero()), dc_scale, scale) : scale;
            low_block<mode, split>(in, k, sc, step, s, f);
            std::memcpy(spectrum + i, s, (low - i) * sizeof(double));
            std::memcpy(frequency + i, f, (low - i) * sizeof(double));
            i = low;
        }

        mirror_upper<mode, true>(i, nos, rate_step, spectrum, frequency);
    }

    // Bins i .. nos - 1, i > nos/2: bin j is the conjugate of bin nos - j,
    // which is already in spectrum; their frequencies too when asked.
    template <Mode mode, bool with_frequency>
    static void mirror_upper(std::uint32_t i, std::uint32_t nos, double rate_step, double* spectrum,
                             double* frequency) {
        const V step = S::set1(rate_step);
        const V flip = S::set1(mode == Mode::phase ? -0.0 : 0.0);
        for (; nos - i >= W; i += W) {
            const V mirrored = S::reverse_doubles(S::load(spectrum + (nos - i - (W - 1))));
            S::store(spectrum + i, S::xor_(mirrored, flip));
            if constexpr (with_frequency)
                S::store(frequency + i, S::mul(step, S::iota(static_cast<double>(i))));
        }
        for (; i < nos; ++i) {
            spectrum[i] = mode == Mode::phase ? -spectrum[nos - i] : spectrum[nos - i];
            if constexpr (with_frequency) frequency[i] = rate_step * i;
        }
    }

    // From the packed transform: z[0 .. m-1], m = nos/2, is the m-point
    // transform of the samples taken in pairs, x[2j] + i x[2j+1], and
    // roots[k] = e^(-2 pi i k / nos) for k <= m/2. The bins follow in pairs:
    //   2 X[k]     = A + B,   2 X[m-k] = conj(A - B),
    //   A = z[k] + conj z[m-k],   B = -i roots[k] (z[k] - conj z[m-k]),
    // so one read of z gives four bins, k, m-k and their mirrors nos-k and
    // m+k, and the half spectrum itself is never stored.
    static void write_packed_bins(const Complex* z, const Complex* roots, std::uint32_t nos,
                                  double samplingFrequency, SpectrumKind kind, double* spectrum,
                                  double* frequency) {
        const double rate_step = samplingFrequency / nos;
        if (spectrum == frequency) return frequencies(nos, rate_step, frequency);
        if (frequency == nullptr)
            return packed_kinds<Out::spectrum>(z, roots, nos, 0.0, kind, spectrum, nullptr);
        if (kind == Mode::amplitude)
            (exact(nos) ? packed_bins<Mode::amplitude, Out::all, false>
                        : packed_bins<Mode::amplitude, Out::all, true>)(z, roots, nos, rate_step,
                                                                        spectrum, frequency);
        else if (kind == Mode::phase)
            packed_bins<Mode::phase, Out::all>(z, roots, nos, rate_step, spectrum, frequency);
        else
            packed_bins<Mode::zeros, Out::all>(z, roots, nos, rate_step, spectrum, frequency);
    }

    // What packed_bins writes: every bin of both outputs, the spectrum alone,
    // or, when the transform lies in frequency (over_z) and its roots in
    // spectrum too (shared), what their places allow (write_packed_shared).
    enum class Out { all, spectrum, over_z, shared };
    static constexpr bool over_z(Out out) { return out == Out::over_z || out == Out::shared; }

    template <Out out>
    static void packed_kinds(const Complex* z, const Complex* roots, std::uint32_t nos,
                             double rate_step, SpectrumKind kind, double* spectrum,
                             double* frequency) {
        if (kind == Mode::amplitude)
            (exact(nos) ? packed_bins<Mode::amplitude, out, false>
                        : packed_bins<Mode::amplitude, out, true>)(z, roots, nos, rate_step,
                                                                   spectrum, frequency);
        else if (kind == Mode::phase)
            packed_bins<Mode::phase, out>(z, roots, nos, rate_step, spectrum, frequency);
        else
            packed_bins<Mode::zeros, out>(z, roots, nos, rate_step, spectrum, frequency);
    }

    // The same when z is frequency itself, and roots apart from the outputs
    // or roots + 1 at spectrum + nos/2 (nos >= 256): each place is written
    // only once what lies there has been read. The frequencies follow the
    // reads of z from both ends, a block behind; with the roots in spectrum,
    // the bins above m + h (h = (m - 1) / 2), over them, are mirrored at the
    // end.
    static void write_packed_shared(const Complex* z, const Complex* roots, std::uint32_t nos,
                                    double samplingFrequency, SpectrumKind kind, double* spectrum,
                                    double* frequency) {
        const auto at = reinterpret_cast<std::uintptr_t>(roots);
        const auto from = reinterpret_cast<std::uintptr_t>(spectrum);
        if (at - from < std::uintptr_t{nos} * sizeof(double))
            packed_kinds<Out::shared>(z, roots, nos, samplingFrequency / nos, kind, spectrum,
                                      frequency);
        else
            packed_kinds<Out::over_z>(z, roots, nos, samplingFrequency / nos, kind, spectrum,
                                      frequency);
    }

    // The transforms, twice over, of the W bin pairs k + j (in lo) and
    // m - k - j (in hi), lanes j, from lo = z + k, hi = z + m - k - (W - 1)
    // and w = roots + k.
    struct Pairs {
        V lo_re, lo_im, hi_re, hi_im;
    };
    static Pairs unpack_pairs(const Complex* lo, const Complex* hi, const Complex* w) {
        V ar, ai, br, bi, wr, wi;
        S::deinterleave(&lo[0].re, ar, ai);
        S::deinterleave_reversed(&hi[0].re, br, bi);
        S::deinterleave(&w[0].re, wr, wi);
        // A = (sr, di); z[k] - conj z[m-k] = (dr, si); their product with
        // the root is (pr, pi), and B = (pi, -pr).
        const V sr = S::add(ar, br), di = S::sub(ai, bi);
        const V dr = S::sub(ar, br), si = S::add(ai, bi);
        const V pr = S::mul_add(wr, dr, S::mul(S::xor_(wi, S::set1(-0.0)), si));
        const V pi = S::mul_add(wr, si, S::mul(wi, dr));
        return {S::add(sr, pi), S::sub(di, pr), S::sub(sr, pi),
                S::sub(S::xor_(di, S::set1(-0.0)), pr)};
    }

    // The four runs of bins that the pairs from k give: k + j, m - k - (W-1) + j,
    // m + k + j and nos - k - (W-1) + j, as vectors of bin numbers.
    struct Runs {
        V p, q, r, t;
    };
    static Runs runs(std::uint32_t k, std::uint32_t nos) {
        const std::uint32_t m = nos / 2;
        return {S::iota(static_cast<double>(k)), S::iota(static_cast<double>(m - k - (W - 1))),
                S::iota(static_cast<double>(m + k)),
                S::iota(static_cast<double>(nos - k - (W - 1)))};
    }

    // Writes the bins of the pairs from k and their mirror images, in the
    // runs bin, with amplitudes multiplied by scale, as far as out says.
    template <Mode mode, Out out, bool split = false>
    static void store_pairs(const Pairs& x, std::uint32_t k, const Runs& bin, std::uint32_t nos,
                            const Scale& scale, V step, double* spectrum, double* frequency) {
        // Bins above m are conjugates: the same amplitude, the phase negated.
        const V flip = S::set1(mode == Mode::phase ? -0.0 : 0.0);
        const std::uint32_t m = nos / 2;
        const std::uint32_t p = k, q = m - k - (W - 1), r = m + k, t = nos - k - (W - 1);
        const V low = value<mode, split>(x.lo_re, x.lo_im, scale);
        const V high = value<mode, split>(x.hi_re, x.hi_im, scale);
        S::store(spectrum + p, low);
        S::store(spectrum + q, S::reverse_doubles(high));
        S::store(spectrum + r, S::xor_(high, flip));
        if constexpr (out == Out::shared) return;
        S::store(spectrum + t, S::xor_(S::reverse_doubles(low), flip));
        if constexpr (out != Out::all) return;
        S::store(frequency + p, S::mul(step, bin.p));
        S::store(frequency + q, S::mul(step, bin.q));
        S::store(frequency + r, S::mul(step, bin.r));
        S::store(frequency + t, S::mul(step, bin.t));
    }

    // Short lengths unpack their bins into a half spectrum of their own
    // first: the pairs would not fill the blocks, and one vector per bin
    // or two would cost more than the unpacking does. That half spectrum
    // holds all that z and roots do before any output is written, so it
    // serves wherever they lie; it writes both outputs whole.
    static constexpr std::uint32_t kUnpackedMax = 4 * W;

    template <Mode mode, Out out, bool split = false>
    static void packed_bins(const Complex* z, const Complex* roots, std::uint32_t nos,
                            double rate_step, double* spectrum, double* frequency) {
        if constexpr (out != Out::spectrum) {
            if (nos >= 2 * W && nos <= kUnpackedMax)
                return unpacked_bins<mode, split>(z, roots, nos, rate_step, spectrum, frequency);
        }
        const std::uint32_t m = nos / 2;
        const V step = S::set1(rate_step);
        const Scale scale = scale_of(1.0, nos);
        const auto mirror = [](double v) { return mode == Mode::phase ? -v : v; };
        const auto pairs = [z, roots, m](std::uint32_t k) {
            return unpack_pairs(z + k, z + (m - k - (W - 1)), roots + k);
        };

        // Bins 0 and m, real, from z[0]; for even m, bin m/2 is conj z[m/2].
        // First, so that their square roots or arctangents finish while the
        // pairs are worked on, not after the last of them.
        spectrum[0] = single<mode>(z[0].re + z[0].im, 0.0, 1.0, nos);
        const double middle = single<mode>(z[0].re - z[0].im, 0.0, 2.0, nos);
        // Where the roots lie under bins m and beyond, those go last.
        if constexpr (out != Out::shared) spectrum[m] = middle;
        if constexpr (out != Out::spectrum) frequency[0] = rate_step * 0.0;
        if constexpr (over_z(out)) frequency[1] = rate_step * 1.0;
        if constexpr (out == Out::all) frequency[m] = rate_step * m;
        // shared: frequency[low_f .. high_f) is what is left to write.
        std::uint32_t low_f = 2, high_f = nos;
        if (m % 2 == 0) {
            const std::uint32_t p = m / 2;
            spectrum[p] = single<mode>(z[p].re, -z[p].im, 2.0, nos);
            if constexpr (out != Out::shared) spectrum[nos - p] = mirror(spectrum[p]);
            if constexpr (out == Out::all) {
                frequency[p] = rate_step * p;
                frequency[nos - p] = rate_step * (nos - p);
            }
        }

        // Pairs 1 <= k < m - k, W at a time, each block unpacked while the
        // one before finishes (its square roots or arctangents take long),
        // and a last block that overlaps the one before, giving the same bits.
        // With few registers the next block's unpacked pairs would only wait
        // on the stack, so each block of amplitudes is unpacked where it is
        // stored (arctangents are long enough to be worth the wait), and the
        // frequencies, whose bin numbers would take four more vectors, follow
        // in a sweep of their own once every z is read.
        constexpr bool lean = kFewRegisters && mode == Mode::amplitude;
        constexpr Out loop_out = lean && out == Out::all ? Out::spectrum : out;
        const std::uint32_t h = (m - 1) / 2;
        if (h >= W) {
            const V up = S::set1(static_cast<double>(W)), down = S::set1(-static_cast<double>(W));
            std::uint32_t k = 1;
            Runs bin = runs(k, nos);
            Pairs x = pairs(k);
            // over_z: the bin numbers of frequency[2k ..] and [nos - 2k - 2W + 2 ..].
            V low = S::iota(2.0), high = S::iota(static_cast<double>(nos - 2 * W));
            for (; k + W + (W - 1) <= h; k += W) {
                if constexpr (lean) x = pairs(k);
                const Pairs next = lean ? x : pairs(k + W);
                store_pairs<mode, loop_out, split>(x, k, bin, nos, scale, step, spectrum,
                                                   frequency);
                if constexpr (over_z(out) && !lean) {
                    // z[k .. k + W) and z[m - k - W + 1 .. m - k] are read, and
                    // no later block reads them again (k + W <= h - W + 1).
                    low_f = 2 * k;
                    high_f = nos - 2 * k - 2 * W + 2;
                    S::store(frequency + low_f, S::mul(step, low));
                    S::store(frequency + low_f + W, S::mul(step, S::add(low, up)));
                    S::store(frequency + high_f, S::mul(step, high));
                    S::store(frequency + high_f + W, S::mul(step, S::add(high, up)));
                    low = S::add(low, S::add(up, up));
                    high = S::sub(high, S::add(up, up));
                    low_f += 2 * W;
                }
                x = next;
                bin = {S::add(bin.p, up), S::add(bin.q, down), S::add(bin.r, up),
                       S::add(bin.t, down)};
            }
            if constexpr (lean) x = pairs(k);
            store_pairs<mode, loop_out, split>(x, k, bin, nos, scale, step, spectrum, frequency);
            const std::uint32_t last = h - (W - 1);
            if (k < last)
                store_pairs<mode, loop_out, split>(pairs(last), last, runs(last, nos), nos, scale,
                                                   step, spectrum, frequency);
        } else if (h >= 1) {
            // Too few for a block: through copies padded with zeros.
            Complex lo[W] = {}, hi[W] = {}, w[W] = {};
            for (std::uint32_t j = 0; j < h; ++j) {
                lo[j] = z[1 + j];
                hi[W - 1 - j] = z[m - 1 - j];
                w[j] = roots[1 + j];
            }
            const Pairs x = unpack_pairs(lo, hi, w);
            double lv[W], hv[W];  // bins 1 + j and m - 1 - j
            S::store(lv, value<mode, split>(x.lo_re, x.lo_im, scale));
            S::store(hv, value<mode, split>(x.hi_re, x.hi_im, scale));
            for (std::uint32_t j = 0; j < h; ++j) {
                const std::uint32_t p = 1 + j, q = m - 1 - j;
                spectrum[p] = lv[j];
                spectrum[q] = hv[j];
                spectrum[nos - q] = mirror(hv[j]);
                if constexpr (out == Out::shared) continue;
                spectrum[nos - p] = mirror(lv[j]);
                if constexpr (out != Out::all) continue;
                frequency[p] = rate_step * p;
                frequency[q] = rate_step * q;
                frequency[nos - p] = rate_step * (nos - p);
                frequency[nos - q] = rate_step * (nos - q);
            }
        }
        if constexpr (over_z(out)) frequency_range(low_f, high_f, rate_step, frequency);
        if constexpr (lean && out == Out::all) frequency_range(0, nos, rate_step, frequency);
        if constexpr (out == Out::shared) {
            spectrum[m] = middle;
            if (m % 2 == 0) spectrum[nos - m / 2] = mirror(spectrum[m / 2]);
            mirror_upper<mode, false>(nos - h, nos, rate_step, spectrum, nullptr);
        }
    }

    // X[k] and X[m - k] for k <= m/2 from the formula above packed_bins
    // (z[m] is z[0]), then the bins from them.
    template <Mode mode, bool split>
    static void unpacked_bins(const Complex* z, const Complex* roots, std::uint32_t nos,
                              double rate_step, double* spectrum, double* frequency) {
        const std::uint32_t m = nos / 2;
        Complex half[kUnpackedMax / 2 + W];
        half[0] = {z[0].re + z[0].im, 0.0};
        half[m] = {z[0].re - z[0].im, 0.0};
        for (std::uint32_t k = 1; 2 * k <= m; ++k) {
            const Complex a = z[k], b = z[m - k], w = roots[k];
            const double sr = a.re + b.re, di = a.im - b.im;
            const double dr = a.re - b.re, si = a.im + b.im;
            const double pr = w.re * dr - w.im * si, pi = w.re * si + w.im * dr;
            half[k] = {0.5 * (sr + pi), 0.5 * (di - pr)};
            half[m - k] = {0.5 * (sr - pi), -0.5 * (di + pr)};
        }
        for (std::uint32_t k = m + 1; k < m + W; ++k) half[k] = {};
        bins<mode, split, true>(half, nos, rate_step, spectrum, frequency);
    }

    // value() of one bin.
    template <Mode mode>
    static double single(double re, double im, double num, std::uint32_t nos) {
        double out[W];
        S::store(out, value<mode, true>(S::set1(re), S::set1(im), scale_of(num, nos)));
        return out[0];
    }
};

}  // namespace
}  // namespace tarvex

#endif

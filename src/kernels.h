// The kernel table: every routine whose code depends on the instruction set,
// behind one struct. Each instruction set has one const instance, built in
// its own translation unit under kernels/ from the same templates; start-up
// picks one (cpu.h) and the rest of the library calls through it, so no
// other code asks which instruction set runs. The sets give results that
// differ only by rounding.
#ifndef TARVEX_KERNELS_H
#define TARVEX_KERNELS_H

#include <cstddef>
#include <cstdint>

#include "complex.h"
#include "mixed_plan.h"

namespace tarvex {

struct Costs;

// What the per-bin pass writes to the spectrum.
enum class SpectrumKind { amplitude, phase, zeros };

// The powers of a generator are made along this many independent runs (see
// generator_powers), each power_run(h) long.
constexpr std::size_t kPowerChains = 32;

// The length of each run for h powers: a multiple of 4, written four steps at
// a time, and an odd one, so that the runs' stores, a run apart, do not all
// fall in one set of the cache as they would at a power of two.
constexpr std::size_t power_run(std::size_t h) {
    return (((h + kPowerChains - 1) / kPowerChains + 3) & ~std::size_t{3}) | 4;
}

// The combining step of odd_real (Kernels::odd_real_combine) for a radix r
// above 7 reads W_n^(q t) for its anchors q, q <= step or a multiple of step
// (step = combine_anchor_step(r)), each from a table of its own, and makes
// the others as one product of two of them, W^((q - d) t) W^(d t), d = q
// mod step; made by products of W_n^t alone, the twiddles would pass its
// rounding on up to r - 1 fold.
constexpr std::size_t combine_anchor_step(std::size_t r) {
    std::size_t step = 1;
    while (step * step < r - 1) ++step;
    return step;
}
constexpr bool combine_anchor(std::size_t r, std::size_t q) {
    return q <= combine_anchor_step(r) || q % combine_anchor_step(r) == 0;
}
// The place of anchor q among the tables, 0 for q = 1.
constexpr std::size_t combine_anchor_index(std::size_t r, std::size_t q) {
    const std::size_t step = combine_anchor_step(r);
    return q <= step ? q - 1 : step + q / step - 2;
}
constexpr std::size_t combine_anchor_count(std::size_t r) {
    return combine_anchor_index(r, (r - 1) / combine_anchor_step(r) * combine_anchor_step(r)) + 1;
}

struct Kernels {
    const char* name;

    // Whether the set's multiply-adds round once. Sets that agree on it and
    // on radix8 give the same bits for every length that their costs and
    // complexes send the same way (real_dft.h's chosen_method); the others
    // differ only by rounding.
    bool fused;

    // Whether the set's plans take radix-8 passes throughout a long power of
    // two (mixed_plan), where the others take radix-4 ones after the first:
    // a set with 32 vector registers holds a later radix-8 pass's twiddles.
    bool radix8;

    // Transforms plan.n complex values (interleaved re, im) from in, using a
    // and b (plan.n complex each, distinct, either may be in) in turn, with
    // the table tw of plan.tw_doubles doubles whose twiddles mixed_twiddles
    // filled (a blocked plan, MixedPlan::split, works in the rest of it);
    // returns a or b, whichever holds the result. in is read only by the
    // first pass, and not written unless it is a or b. A plain plan's pass
    // whose input and output are the same positions (the last of a plan) may
    // run in place: a = b = in. A blocked plan writes the result to a (to b
    // when in is a) and nothing else beyond tw, so the other may be it too.
    double* (*run_mixed)(const MixedPlan& plan, double* tw, const double* in, double* a, double* b);

    // a[k] = conj(a[k] b[k]) * c for k < count complex values.
    void (*conj_product)(double* a, const double* b, std::size_t count, double c);

    // w[k] = e^(-2 pi i k / n) for k = 0 .. count - 1 (count may exceed n),
    // each within a few ulp of the exact root: the angle is reduced exactly,
    // so the error does not grow with n or k.
    void (*unit_roots)(std::size_t n, std::size_t count, Complex* w);

    // w[i] = e^(-2 pi i t / n) for t = (start + stride i) mod n, i < count,
    // each computed directly, as correctly rounded as unit_roots's.
    void (*strided_roots)(std::size_t n, std::size_t start, std::size_t stride, std::size_t count,
                          Complex* w);

    // The spectrum step of Rader's real correlation: yz and rz hold the
    // length-m/2 transforms of y and r taken in pairs (y[2j] + i y[2j+1]);
    // w[k] = W_m^k for k <= m/4. Writes to out (m/2 complex values, apart
    // from both, or either of them itself: each value is read before its
    // place is written) the spectrum of their correlation, packed back into
    // half-length form and stored as conj(P) / m, so that the forward
    // half-length transform of it gives conj(c[2j] + i c[2j+1]) / 2.
    void (*correlation_spectrum)(const double* yz, const double* rz, std::size_t m, const double* w,
                                 double* out);

    // The direct correlation of a short prime (short_prime.h): re[a] = x0 +
    // sum_b s[b] tc[a + b] and im[a] = sum_b d[b] ts[a + b], b < h, for every
    // a below h rounded up to a multiple of 8; tc and ts hold 2 h + 8 doubles,
    // re and im room for those outputs. The bits do not depend on the set's
    // width, only on whether it fuses.
    void (*short_correlation)(const double* s, const double* d, const double* tc, const double* ts,
                              std::size_t h, double x0, double* re, double* im);

    // The folded sums of an odd group's q-point DFTs (short_prime.h), over
    // rows of row doubles, row a multiple of 8: sa[j] = y0[j] + sum_a wr[a]
    // s[a row + j] and sb[j] = sum_a wi[a] d[j - a row], a < g, each over a
    // in increasing order, one multiply-add a term.
    void (*group_sums)(const double* y0, const double* s, const double* d, std::size_t row,
                       std::size_t g, const double* wr, const double* wi, double* sa, double* sb);

    // perm[c run + i] = g^(c run + i) mod p, run = power_run(h), for the
    // kPowerChains runs c, every value of each run written (the last run
    // past h too). g is small (g p < 2^53) and p < 2^31.
    void (*generator_powers)(std::uint64_t g, std::uint64_t p, std::size_t h, std::uint32_t* perm);

    // The last step of the real transform of an odd length r m (odd_real.h):
    // from z, holding the transforms of the (r-1)/2 pairs of decimated
    // sequences (m values each) and after them the half spectrum of the last
    // sequence ((m+1)/2 values), writes the bins 0 .. (r m - 1)/2 in place.
    // r is an odd prime up to kMaxRadix; w[t] = e^(-2 pi i t / (r m)) for
    // t <= (m-1)/2, and for r above 7 after it the tables of the other
    // anchors (combine_anchor_step), (m+1)/2 values each; roots holds cos
    // and sin of 2 pi t / r, t < r, interleaved. The value at (r m - 1)/2,
    // the last, lies at top instead (which may be its place in z): read
    // there, and its bin written there.
    void (*odd_real_combine)(std::uint32_t r, std::size_t m, const double* w, const double* roots,
                             double* z, double* top);

    // Writes all nos bins of spectrum and frequency from half[0 .. nos/2],
    // the transform of nos real samples; bin k > nos/2 is the conjugate of
    // bin nos - k. When spectrum and frequency are one array, it ends up
    // holding the frequencies; no other overlap is supported.
    void (*write_bins)(const Complex* half, std::uint32_t nos, double samplingFrequency,
                       SpectrumKind kind, double* spectrum, double* frequency);

    // The same when spectrum itself holds half[0 .. nos/2 - 1] (rounded
    // down), nos - 1 or nos doubles, and top is half[nos/2]: each place is
    // written only once what lies there has been read.
    void (*write_bins_over)(Complex top, std::uint32_t nos, double samplingFrequency,
                            SpectrumKind kind, double* spectrum, double* frequency);

    // The same from the packed form of an even nos: z[0 .. nos/2 - 1], the
    // nos/2-point transform of x[2j] + i x[2j+1], and roots[k] =
    // e^(-2 pi i k / nos) for k <= nos/4. With frequency null, writes the
    // spectrum alone.
    void (*write_packed_bins)(const Complex* z, const Complex* roots, std::uint32_t nos,
                              double samplingFrequency, SpectrumKind kind, double* spectrum,
                              double* frequency);

    // The same when z is frequency itself, and roots apart from the outputs
    // or roots + 1 at spectrum + nos/2 (nos >= 256): each place is written
    // only once what lies there has been read.
    void (*write_packed_shared)(const Complex* z, const Complex* roots, std::uint32_t nos,
                                double samplingFrequency, SpectrumKind kind, double* spectrum,
                                double* frequency);

    // The cost model's constants for this set (cost_model.h), fitted to its
    // kernels' speed (cost_tables.inc): the choice of method follows them.
    const Costs* costs;

    // The same from the samples x[0 .. nos-1] themselves, for a length that
    // has a straight-line transform (has_short_dft, short_dft.h).
    void (*write_short)(const double* x, std::uint32_t nos, double samplingFrequency,
                        SpectrumKind kind, double* spectrum, double* frequency);

    // The direct correlations of two sequences of p samples at once
    // (short_pair.h), h = (p - 1) / 2 >= 32: with sd the rows s0, s1, d0, d1
    // and out the rows re0, re1, im0, im1, h doubles each, re_j[a] = x0[j] +
    // sum_b s_j[b] tc[a + b] and im_j[a] = sum_b d_j[b] ts[a + b], a, b < h;
    // tc and ts hold 2 h - 1 doubles. The bits do not depend on the set's
    // width, only on whether it fuses.
    void (*pair_correlation)(const double* sd, const double* tc, const double* ts, std::size_t h,
                             const double* x0, double* out);

    // The complex numbers one of the set's vectors holds, for the cost of
    // passes whose columns fill few vectors and the order of short plans'
    // (mixed_plan).
    std::size_t complexes;
};

// One instance per instruction set (kernels/*.cpp). Run one only where
// runs_here (cpu.h) says the processor can.
extern const Kernels baseline_kernels;  // SSE2 on x86, the portable layer elsewhere
extern const Kernels avx2_kernels;      // AVX2 and FMA, on x86
extern const Kernels avx512_kernels;    // AVX-512 F, DQ and VL, with AVX2 and FMA, on x86
extern const Kernels neon_kernels;      // NEON, on AArch64

}  // namespace tarvex

#endif

// The baseline vector layer: one SSE2 register, two doubles or one complex
// number [re, im]. Every x86-64 processor and every supported 32-bit one has
// SSE2. The kernels are written once against these operations; vector_avx2.h
// has the same operations on registers twice as wide.
//
// Vocabulary shared by every vector layer:
// - doubles and complexes: what one vector V holds, counted in doubles and in
//   interleaved complex numbers. Narrow is the next narrower layer, for the
//   tails of complex loops; the chain ends at a layer of one complex number,
//   whose Narrow is itself.
// - stream(p, a) stores a whole vector at p, aligned to the vector, past the
//   caches: for results not read again soon, whose lines need not be fetched
//   first. store_fence() orders such stores before the ones that follow it.
//   A layer without such stores makes stream a store and store_fence nothing.
// - Element-wise operations treat V as doubles; complex ones as interleaved
//   (re, im) pairs. mul_add(a, b, c) is a * b + c, rounded once where the
//   layer says it fuses (kFused) and twice where it does not.
#ifndef TARVEX_KERNELS_VECTOR_SSE2_H
#define TARVEX_KERNELS_VECTOR_SSE2_H

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace tarvex {
namespace {  // internal: each instruction set's copy stays in its own object

struct Sse2 {
    using V = __m128d;
    using Narrow = Sse2;
    static constexpr std::size_t doubles = 2;
    static constexpr std::size_t complexes = 1;
    static constexpr bool kFused = false;

    // ---- element-wise ----
    static V set1(double a) { return _mm_set1_pd(a); }
    static V zero() { return _mm_setzero_pd(); }
    // start, start + 1, ...
    static V iota(double start) { return _mm_add_pd(_mm_set1_pd(start), _mm_set_pd(1.0, 0.0)); }
    static V load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, V a) { _mm_storeu_pd(p, a); }
    // store to memory past the caches (p aligned to the vector): for results
    // not read again soon, whose lines need not be fetched first.
    static void stream(double* p, V a) { _mm_stream_pd(p, a); }
    static void store_fence() { _mm_sfence(); }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V div(V a, V b) { return _mm_div_pd(a, b); }
    static V sqrt(V a) { return _mm_sqrt_pd(a); }
    static V mul_add(V a, V b, V c) { return _mm_add_pd(_mm_mul_pd(a, b), c); }
    static V mul_sub(V a, V b, V c) { return _mm_sub_pd(_mm_mul_pd(a, b), c); }
    static V max(V a, V b) { return _mm_max_pd(a, b); }
    static V min(V a, V b) { return _mm_min_pd(a, b); }  // b where either is NaN
    // a b - p exactly, where p is a b rounded: Dekker's product of halves
    // split at 2^27 (exact while a b is far from overflow and underflow).
    static V product_error(V a, V b, V p) {
        const V split = _mm_set1_pd(134217729.0);
        const V ca = _mm_mul_pd(a, split), cb = _mm_mul_pd(b, split);
        const V ah = _mm_sub_pd(ca, _mm_sub_pd(ca, a)), al = _mm_sub_pd(a, ah);
        const V bh = _mm_sub_pd(cb, _mm_sub_pd(cb, b)), bl = _mm_sub_pd(b, bh);
        const V e = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(ah, bh), p), _mm_mul_pd(ah, bl));
        return _mm_add_pd(_mm_add_pd(e, _mm_mul_pd(al, bh)), _mm_mul_pd(al, bl));
    }
    static V and_(V a, V b) { return _mm_and_pd(a, b); }
    static V or_(V a, V b) { return _mm_or_pd(a, b); }
    static V xor_(V a, V b) { return _mm_xor_pd(a, b); }
    static V andnot(V a, V b) { return _mm_andnot_pd(a, b); }  // ~a & b
    // Comparisons give all-ones lanes where true; false for NaN but in ne.
    static V eq(V a, V b) { return _mm_cmpeq_pd(a, b); }
    static V ne(V a, V b) { return _mm_cmpneq_pd(a, b); }
    static V lt(V a, V b) { return _mm_cmplt_pd(a, b); }
    static V le(V a, V b) { return _mm_cmple_pd(a, b); }
    // All-ones lanes where the sign bit of a is set (also for -0 and NaN).
    static V sign_mask(V a) {
        const __m128i hi = _mm_srai_epi32(_mm_castpd_si128(a), 31);
        return _mm_castsi128_pd(_mm_shuffle_epi32(hi, _MM_SHUFFLE(3, 3, 1, 1)));
    }
    // Whether every lane of a comparison's result is true.
    static bool all(V mask) { return _mm_movemask_pd(mask) == 0x3; }
    static V select(V mask, V a, V b) {
        return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
    }
    // Truncates lanes in [0, 2^31) to integers.
    static V trunc_small(V a) { return _mm_cvtepi32_pd(_mm_cvttpd_epi32(a)); }
    // Lanes holding integers in [0, 2^31), stored as 32-bit integers at p.
    static void store_u32(std::uint32_t* p, V a) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_cvttpd_epi32(a));
    }
    static V reverse_doubles(V a) { return _mm_shuffle_pd(a, a, 1); }
    // p holds `doubles` complex numbers, re and im interleaved.
    static void deinterleave(const double* p, V& re, V& im) {
        const V a = _mm_loadu_pd(p), b = _mm_loadu_pd(p + 2);
        re = _mm_unpacklo_pd(a, b);
        im = _mm_unpackhi_pd(a, b);
    }
    // The same with the lanes in reverse order.
    static void deinterleave_reversed(const double* p, V& re, V& im) {
        const V a = _mm_loadu_pd(p), b = _mm_loadu_pd(p + 2);
        re = _mm_unpacklo_pd(b, a);
        im = _mm_unpackhi_pd(b, a);
    }
    static void interleave(double* p, V re, V im) {
        _mm_storeu_pd(p, _mm_unpacklo_pd(re, im));
        _mm_storeu_pd(p + 2, _mm_unpackhi_pd(re, im));
    }

    // ---- complex ----
    // Complex lane i of a to p + i * stride (stride in doubles).
    static void store_complex_lanes(double* p, std::size_t, V a) { _mm_storeu_pd(p, a); }
    // The complex number at p in every complex lane.
    static V broadcast_complex(const double* p) { return _mm_loadu_pd(p); }
    // The complex numbers at p, p + stride, ... (stride in doubles), one a lane.
    static V load_complexes(const double* p, std::size_t) { return _mm_loadu_pd(p); }
    // The complex number at p, the first of two (one lane).
    static V load_even_complexes(const double* p) { return _mm_loadu_pd(p); }
    static V scale(V a, double c) { return _mm_mul_pd(a, _mm_set1_pd(c)); }
    // acc + a * c for a real c.
    static V add_scaled(V acc, V a, double c) {
        return _mm_add_pd(acc, _mm_mul_pd(a, _mm_set1_pd(c)));
    }
    // (re, im) to (im, re).
    static V swap(V a) { return _mm_shuffle_pd(a, a, 1); }
    // -i a = (im, -re), exactly.
    static V mul_neg_i(V a) { return _mm_xor_pd(swap(a), _mm_set_pd(-0.0, 0.0)); }
    static V conj(V a) { return _mm_xor_pd(a, _mm_set_pd(-0.0, 0.0)); }
    static V cmul(V a, V b) {
        V re = _mm_mul_pd(a, _mm_unpacklo_pd(b, b));        // (ar br, ai br)
        V im = _mm_mul_pd(swap(a), _mm_unpackhi_pd(b, b));  // (ai bi, ar bi)
        return _mm_add_pd(re, _mm_xor_pd(im, _mm_set_pd(0.0, -0.0)));
    }
    // Each complex lane times the constant cr + i ci.
    static V cmul_by(V a, double cr, double ci) {
        const V t = _mm_xor_pd(_mm_mul_pd(_mm_set1_pd(ci), swap(a)), _mm_set_pd(0.0, -0.0));
        return _mm_add_pd(_mm_mul_pd(_mm_set1_pd(cr), a), t);
    }
    // The complex lanes in reverse order (a no-op for one lane).
    static V reverse_complex(V a) { return a; }
    // A twiddle (re, im) split as (re, re) and (-im, im), on which products
    // need no shuffles.
    static V dup_re(V w) { return _mm_unpacklo_pd(w, w); }
    static V dup_im_signed(V w) { return _mm_xor_pd(_mm_unpackhi_pd(w, w), _mm_set_pd(0.0, -0.0)); }
    // (c, -c) in every complex lane: a product by it is the conjugate times c.
    static V splat_conj(double c) { return _mm_set_pd(-c, c); }
};

}  // namespace
}  // namespace tarvex

#endif

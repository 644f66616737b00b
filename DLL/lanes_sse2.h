// The element-wise vector operations (roots of unity, the per-bin pass), for the
// baseline instruction set: two doubles per vector (SSE2, which every x86-64
// processor and every supported 32-bit one has). lanes_avx2.h has the same
// operations four wide; a kernel written once as a template over either set
// runs the same algorithm on both.
#ifndef TARVEX_LANES_SSE2_H
#define TARVEX_LANES_SSE2_H

#include <emmintrin.h>

namespace tarvex {
namespace {  // internal: each instruction set's copy stays in its own object

struct Sse2Lanes {
    using V = __m128d;
    static constexpr int width = 2;

    static V set1(double a) { return _mm_set1_pd(a); }
    static V zero() { return _mm_setzero_pd(); }
    // start, start + 1, ...
    static V iota(double start) { return _mm_add_pd(_mm_set1_pd(start), _mm_set_pd(1.0, 0.0)); }
    static V load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, V a) { _mm_storeu_pd(p, a); }

    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V div(V a, V b) { return _mm_div_pd(a, b); }
    static V sqrt(V a) { return _mm_sqrt_pd(a); }
    // a * b + c; rounded twice here, once where the processor fuses.
    static V fmadd(V a, V b, V c) { return _mm_add_pd(_mm_mul_pd(a, b), c); }
    static V max(V a, V b) { return _mm_max_pd(a, b); }

    static V and_(V a, V b) { return _mm_and_pd(a, b); }
    static V or_(V a, V b) { return _mm_or_pd(a, b); }
    static V xor_(V a, V b) { return _mm_xor_pd(a, b); }
    static V andnot(V a, V b) { return _mm_andnot_pd(a, b); }  // ~a & b

    // Comparisons give all-ones lanes where true; false for NaN.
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
    static V reverse(V a) { return _mm_shuffle_pd(a, a, 1); }

    // p holds width complex numbers, re and im interleaved.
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
    // x holds width / 2 interleaved complex numbers; mul_neg_i returns each
    // times -i, (re, im) to (im, -re), exactly, and cmul_interleaved each
    // times (cr + i ci).
    static V mul_neg_i(V x) { return _mm_xor_pd(_mm_shuffle_pd(x, x, 1), _mm_set_pd(-0.0, 0.0)); }
    static V cmul_interleaved(V x, double cr, double ci) {
        const V swapped = _mm_shuffle_pd(x, x, 1);
        const V t = _mm_xor_pd(_mm_mul_pd(_mm_set1_pd(ci), swapped), _mm_set_pd(0.0, -0.0));
        return _mm_add_pd(_mm_mul_pd(_mm_set1_pd(cr), x), t);
    }
};

}  // namespace
}  // namespace tarvex

#endif

// The operations of lanes_sse2.h, eight doubles wide, with AVX-512. Include
// only from sources compiled for AVX-512 (the *_avx512.cpp files), and call
// those only when active_isa() is Isa::avx512. A comparison's result is kept
// as a vector of all-ones lanes, as on the narrower sets, so that the kernels
// are written once; the conversions to and from mask registers cost one
// instruction each.
#ifndef TARVEX_LANES_AVX512_H
#define TARVEX_LANES_AVX512_H

#include <immintrin.h>

namespace tarvex {
namespace {  // internal: each instruction set's copy stays in its own object

struct Avx512Lanes {
    using V = __m512d;
    static constexpr int width = 8;

    static V set1(double a) { return _mm512_set1_pd(a); }
    static V zero() { return _mm512_setzero_pd(); }
    static V iota(double start) {
        return _mm512_add_pd(_mm512_set1_pd(start),
                             _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0));
    }
    static V load(const double* p) { return _mm512_loadu_pd(p); }
    static void store(double* p, V a) { _mm512_storeu_pd(p, a); }

    static V add(V a, V b) { return _mm512_add_pd(a, b); }
    static V sub(V a, V b) { return _mm512_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
    static V div(V a, V b) { return _mm512_div_pd(a, b); }
    static V sqrt(V a) { return _mm512_sqrt_pd(a); }
    static V fmadd(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
    static V max(V a, V b) { return _mm512_max_pd(a, b); }

    static V and_(V a, V b) { return _mm512_and_pd(a, b); }
    static V or_(V a, V b) { return _mm512_or_pd(a, b); }
    static V xor_(V a, V b) { return _mm512_xor_pd(a, b); }
    static V andnot(V a, V b) { return _mm512_andnot_pd(a, b); }

    static V from_mask(__mmask8 m) { return _mm512_castsi512_pd(_mm512_movm_epi64(m)); }
    static __mmask8 to_mask(V a) { return _mm512_movepi64_mask(_mm512_castpd_si512(a)); }
    static V eq(V a, V b) { return from_mask(_mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ)); }
    static V ne(V a, V b) { return from_mask(_mm512_cmp_pd_mask(a, b, _CMP_NEQ_UQ)); }
    static V lt(V a, V b) { return from_mask(_mm512_cmp_pd_mask(a, b, _CMP_LT_OQ)); }
    static V le(V a, V b) { return from_mask(_mm512_cmp_pd_mask(a, b, _CMP_LE_OQ)); }
    static V sign_mask(V a) {
        return _mm512_castsi512_pd(_mm512_srai_epi64(_mm512_castpd_si512(a), 63));
    }
    static bool all(V mask) { return to_mask(mask) == 0xFF; }
    static V select(V mask, V a, V b) { return _mm512_mask_blend_pd(to_mask(mask), b, a); }

    static V trunc_small(V a) {
        return _mm512_roundscale_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    }
    static V reverse(V a) {
        return _mm512_permutexvar_pd(_mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7), a);
    }

    // p holds eight complex numbers, re and im interleaved.
    static void deinterleave(const double* p, V& re, V& im) {
        const V a = _mm512_loadu_pd(p), b = _mm512_loadu_pd(p + 8);
        re = _mm512_permutex2var_pd(a, _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0), b);
        im = _mm512_permutex2var_pd(a, _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1), b);
    }
    // The same with the lanes in reverse order: re = re7 .. re0.
    static void deinterleave_reversed(const double* p, V& re, V& im) {
        const V a = _mm512_loadu_pd(p), b = _mm512_loadu_pd(p + 8);
        re = _mm512_permutex2var_pd(a, _mm512_set_epi64(0, 2, 4, 6, 8, 10, 12, 14), b);
        im = _mm512_permutex2var_pd(a, _mm512_set_epi64(1, 3, 5, 7, 9, 11, 13, 15), b);
    }
    static void interleave(double* p, V re, V im) {
        _mm512_storeu_pd(
            p, _mm512_permutex2var_pd(re, _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0), im));
        _mm512_storeu_pd(
            p + 8, _mm512_permutex2var_pd(re, _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4), im));
    }
    // Each interleaved complex number times -i: (re, im) to (im, -re), exactly.
    static V mul_neg_i(V x) {
        return _mm512_xor_pd(_mm512_permute_pd(x, 0x55),
                             _mm512_set_pd(-0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0));
    }
    static V cmul_interleaved(V x, double cr, double ci) {
        const V swapped = _mm512_permute_pd(x, 0x55);
        return _mm512_fmaddsub_pd(_mm512_set1_pd(cr), x,
                                  _mm512_mul_pd(_mm512_set1_pd(ci), swapped));
    }
};

}  // namespace
}  // namespace tarvex

#endif

// The operations of lanes_sse2.h, four doubles wide with fused multiply-add.
// Include only from sources compiled for AVX2 and FMA (the *_avx2.cpp files),
// and call those only when active_isa() is Isa::avx2_fma.
#ifndef TARVEX_LANES_AVX2_H
#define TARVEX_LANES_AVX2_H

#include <immintrin.h>

namespace tarvex {
namespace {  // internal: each instruction set's copy stays in its own object

struct Avx2Lanes {
    using V = __m256d;
    static constexpr int width = 4;

    static V set1(double a) { return _mm256_set1_pd(a); }
    static V zero() { return _mm256_setzero_pd(); }
    static V iota(double start) {
        return _mm256_add_pd(_mm256_set1_pd(start), _mm256_set_pd(3.0, 2.0, 1.0, 0.0));
    }
    static V load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, V a) { _mm256_storeu_pd(p, a); }

    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V div(V a, V b) { return _mm256_div_pd(a, b); }
    static V sqrt(V a) { return _mm256_sqrt_pd(a); }
    static V fmadd(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
    static V max(V a, V b) { return _mm256_max_pd(a, b); }

    static V and_(V a, V b) { return _mm256_and_pd(a, b); }
    static V or_(V a, V b) { return _mm256_or_pd(a, b); }
    static V xor_(V a, V b) { return _mm256_xor_pd(a, b); }
    static V andnot(V a, V b) { return _mm256_andnot_pd(a, b); }

    static V eq(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static V ne(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ); }
    static V lt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static V le(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static V sign_mask(V a) {
        return _mm256_castsi256_pd(
            _mm256_cmpgt_epi64(_mm256_setzero_si256(), _mm256_castpd_si256(a)));
    }
    static bool all(V mask) { return _mm256_movemask_pd(mask) == 0xF; }
    static V select(V mask, V a, V b) { return _mm256_blendv_pd(b, a, mask); }

    static V trunc_small(V a) { return _mm256_round_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
    static V reverse(V a) { return _mm256_permute4x64_pd(a, _MM_SHUFFLE(0, 1, 2, 3)); }

    // Loading complex numbers 0 and 2, 1 and 3 into the halves of two
    // registers lets unpack put the parts in order without crossing halves.
    static void deinterleave(const double* p, V& re, V& im) {
        const V a = halves(p, p + 4), b = halves(p + 2, p + 6);
        re = _mm256_unpacklo_pd(a, b);
        im = _mm256_unpackhi_pd(a, b);
    }
    // The same with the lanes in reverse order: re = re3 re2 re1 re0.
    static void deinterleave_reversed(const double* p, V& re, V& im) {
        const V a = halves(p + 6, p + 2), b = halves(p + 4, p);
        re = _mm256_unpacklo_pd(a, b);
        im = _mm256_unpackhi_pd(a, b);
    }
    static V halves(const double* lo, const double* hi) {
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(lo)), _mm_loadu_pd(hi), 1);
    }
    static void interleave(double* p, V re, V im) {
        const V lo = _mm256_unpacklo_pd(re, im), hi = _mm256_unpackhi_pd(re, im);
        _mm256_storeu_pd(p, _mm256_permute2f128_pd(lo, hi, 0x20));
        _mm256_storeu_pd(p + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
    }
    // Each interleaved complex number times -i: (re, im) to (im, -re), exactly.
    static V mul_neg_i(V x) {
        return _mm256_xor_pd(_mm256_permute_pd(x, 0x5), _mm256_set_pd(-0.0, 0.0, -0.0, 0.0));
    }
    static V cmul_interleaved(V x, double cr, double ci) {
        const V swapped = _mm256_permute_pd(x, 0x5);
        return _mm256_fmaddsub_pd(_mm256_set1_pd(cr), x,
                                  _mm256_mul_pd(_mm256_set1_pd(ci), swapped));
    }
};

}  // namespace
}  // namespace tarvex

#endif

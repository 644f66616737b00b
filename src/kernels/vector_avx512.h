// The AVX-512 vector layer (F, DQ and VL, with FMA): one zmm register of
// eight doubles or four complex numbers [re0, im0, .. re3, im3], with the
// operations and vocabulary of vector_sse2.h. Its Narrow is the AVX2 layer,
// whose own Narrow ends the chain at one complex number. A comparison's
// result is kept as a vector of all-ones lanes, as on the narrower layers, so
// that the kernels are written once; moving it to and from a mask register
// costs one instruction. Only the AVX-512 kernel set's source includes it.
#ifndef TARVEX_KERNELS_VECTOR_AVX512_H
#define TARVEX_KERNELS_VECTOR_AVX512_H

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "kernels/vector_avx2.h"

namespace tarvex {
namespace {  // internal: each instruction set's copy stays in its own object

struct Avx512 {
    using V = __m512d;
    using Narrow = Avx2;
    static constexpr std::size_t doubles = 8;
    static constexpr std::size_t complexes = 4;
    static constexpr bool kFused = true;

    // ---- element-wise ----
    static V set1(double a) { return _mm512_set1_pd(a); }
    static V zero() { return _mm512_setzero_pd(); }
    static V iota(double start) {
        return _mm512_add_pd(_mm512_set1_pd(start),
                             _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0));
    }
    static V load(const double* p) { return _mm512_loadu_pd(p); }
    static void store(double* p, V a) { _mm512_storeu_pd(p, a); }
    static void stream(double* p, V a) { _mm512_stream_pd(p, a); }
    static void store_fence() { _mm_sfence(); }
    static V add(V a, V b) { return _mm512_add_pd(a, b); }
    static V sub(V a, V b) { return _mm512_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
    static V div(V a, V b) { return _mm512_div_pd(a, b); }
    static V sqrt(V a) { return _mm512_sqrt_pd(a); }
    static V mul_add(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
    static V mul_sub(V a, V b, V c) { return _mm512_fmsub_pd(a, b, c); }
    static V max(V a, V b) { return _mm512_max_pd(a, b); }
    static V min(V a, V b) { return _mm512_min_pd(a, b); }  // b where either is NaN
    // a b - p exactly, where p is a b rounded.
    static V product_error(V a, V b, V p) { return _mm512_fmsub_pd(a, b, p); }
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
    // Whether lo <= a <= hi in every lane, in the mask registers alone.
    static bool all_between(V lo, V a, V hi) {
        return _mm512_mask_cmp_pd_mask(_mm512_cmp_pd_mask(lo, a, _CMP_LE_OQ), a, hi, _CMP_LE_OQ) ==
               0xFF;
    }
    static V select(V mask, V a, V b) { return _mm512_mask_blend_pd(to_mask(mask), b, a); }
    static V trunc_small(V a) {
        return _mm512_roundscale_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    }
    static void store_u32(std::uint32_t* p, V a) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_cvttpd_epi32(a));
    }
    static V reverse_doubles(V a) {
        return _mm512_permutexvar_pd(_mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7), a);
    }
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

    // ---- complex ----
    static void store_complex_lanes(double* p, std::size_t stride, V a) {
        _mm_storeu_pd(p, _mm512_castpd512_pd128(a));
        _mm_storeu_pd(p + stride, _mm512_extractf64x2_pd(a, 1));
        _mm_storeu_pd(p + 2 * stride, _mm512_extractf64x2_pd(a, 2));
        _mm_storeu_pd(p + 3 * stride, _mm512_extractf64x2_pd(a, 3));
    }
    static V broadcast_complex(const double* p) { return _mm512_broadcast_f64x2(_mm_loadu_pd(p)); }
    // The complex numbers at p, p + stride, ... (stride in doubles), one a lane.
    static V load_complexes(const double* p, std::size_t stride) {
        const __m256d lo = Avx2::load_complexes(p, stride);
        const __m256d hi = Avx2::load_complexes(p + 2 * stride, stride);
        return _mm512_insertf64x4(_mm512_castpd256_pd512(lo), hi, 1);
    }
    // The complex numbers at p, p + 4, p + 8, p + 12 (doubles): the even ones
    // of eight, by two loads and one shuffle.
    static V load_even_complexes(const double* p) {
        return _mm512_shuffle_f64x2(load(p), load(p + 8), _MM_SHUFFLE(2, 0, 2, 0));
    }
    static V scale(V a, double c) { return _mm512_mul_pd(a, _mm512_set1_pd(c)); }
    static V add_scaled(V acc, V a, double c) { return _mm512_fmadd_pd(a, _mm512_set1_pd(c), acc); }
    static V swap(V a) { return _mm512_permute_pd(a, 0x55); }
    static V im_sign() { return _mm512_set_pd(-0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0); }
    static V re_sign() { return _mm512_set_pd(0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0); }
    static V mul_neg_i(V a) { return _mm512_xor_pd(swap(a), im_sign()); }
    static V conj(V a) { return _mm512_xor_pd(a, im_sign()); }
    static V cmul(V a, V b) {
        return _mm512_fmaddsub_pd(a, _mm512_movedup_pd(b),
                                  _mm512_mul_pd(swap(a), _mm512_permute_pd(b, 0xFF)));
    }
    static V cmul_by(V a, double cr, double ci) {
        return _mm512_fmaddsub_pd(_mm512_set1_pd(cr), a,
                                  _mm512_mul_pd(_mm512_set1_pd(ci), swap(a)));
    }
    static V reverse_complex(V a) { return _mm512_shuffle_f64x2(a, a, _MM_SHUFFLE(0, 1, 2, 3)); }
    static V dup_re(V w) { return _mm512_movedup_pd(w); }
    static V dup_im_signed(V w) { return _mm512_xor_pd(_mm512_permute_pd(w, 0xFF), re_sign()); }
    static V splat_conj(double c) { return _mm512_set_pd(-c, c, -c, c, -c, c, -c, c); }
};

}  // namespace
}  // namespace tarvex

#endif

// The AVX-512 vector layer: four complex numbers, [re0, im0, .. re3, im3], in
// one zmm register, with the operations of simd_sse2.h. Its narrower layers,
// for loop tails, are those of simd_avx2.h. Only sources compiled for AVX-512
// include it.
#ifndef TARVEX_SIMD_AVX512_H
#define TARVEX_SIMD_AVX512_H

#include <immintrin.h>

#include <cstddef>

#include "simd_avx2.h"

namespace tarvex {
namespace {  // internal: each instruction set's copy stays in its own object

struct Avx512 {
    using V = __m512d;
    using Narrow = Avx2;
    static constexpr std::size_t width = 4;

    static V load(const double* p) { return _mm512_loadu_pd(p); }
    static void store(double* p, V a) { _mm512_storeu_pd(p, a); }
    static void store_lanes(double* p, std::size_t stride, V a) {
        _mm_storeu_pd(p, _mm512_castpd512_pd128(a));
        _mm_storeu_pd(p + stride, _mm512_extractf64x2_pd(a, 1));
        _mm_storeu_pd(p + 2 * stride, _mm512_extractf64x2_pd(a, 2));
        _mm_storeu_pd(p + 3 * stride, _mm512_extractf64x2_pd(a, 3));
    }
    static V broadcast(const double* p) { return _mm512_broadcast_f64x2(_mm_loadu_pd(p)); }
    static V zero() { return _mm512_setzero_pd(); }
    static V add(V a, V b) { return _mm512_add_pd(a, b); }
    static V sub(V a, V b) { return _mm512_sub_pd(a, b); }
    static V scale(V a, double c) { return _mm512_mul_pd(a, _mm512_set1_pd(c)); }
    static V madd(V acc, V a, double c) { return _mm512_fmadd_pd(a, _mm512_set1_pd(c), acc); }
    static V swap(V a) { return _mm512_permute_pd(a, 0x55); }
    static V odd_sign() {  // -0.0 on the imaginary parts
        return _mm512_set_pd(-0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0);
    }
    static V even_sign() {  // -0.0 on the real parts
        return _mm512_set_pd(0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0);
    }
    static V mul_neg_i(V a) { return _mm512_xor_pd(swap(a), odd_sign()); }
    static V conj(V a) { return _mm512_xor_pd(a, odd_sign()); }
    static V cmul(V a, V b) {
        return _mm512_fmaddsub_pd(a, _mm512_movedup_pd(b),
                                  _mm512_mul_pd(swap(a), _mm512_permute_pd(b, 0xFF)));
    }
    static V reverse(V a) { return _mm512_shuffle_f64x2(a, a, _MM_SHUFFLE(0, 1, 2, 3)); }
    static V dup_re(V w) { return _mm512_movedup_pd(w); }
    static V dup_im_signed(V w) { return _mm512_xor_pd(_mm512_permute_pd(w, 0xFF), even_sign()); }
    static V splat_conj(double c) { return _mm512_set_pd(-c, c, -c, c, -c, c, -c, c); }
    static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
    static V mul_add(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
    static V mul_sub(V a, V b, V c) { return _mm512_fmsub_pd(a, b, c); }
};

}  // namespace
}  // namespace tarvex

#endif

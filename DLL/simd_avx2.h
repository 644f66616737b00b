// The AVX2+FMA vector layer: two complex numbers, [re0, im0, re1, im1], in one
// register, with the operations of simd_sse2.h. Only sources compiled with
// -mavx2 -mfma include it.
#ifndef TARVEX_SIMD_AVX2_H
#define TARVEX_SIMD_AVX2_H

#include <immintrin.h>

#include <cstddef>

namespace tarvex {
namespace {  // internal: each instruction set's copy stays in its own object

// One complex number, VEX-encoded, for the tails of AVX2 loops.
struct Avx128 {
    using V = __m128d;
    using Narrow = Avx128;
    // Counts complex numbers, not doubles, so one vector here spans 2 * width = 2 doubles.
    static constexpr std::size_t width = 1;

    static V load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, V a) { _mm_storeu_pd(p, a); }
    // With a single lane the stride has nothing to separate, so it is ignored.
    static void store_lanes(double* p, std::size_t, V a) { _mm_storeu_pd(p, a); }
    static V broadcast(const double* p) { return _mm_loadu_pd(p); }
    static V zero() { return _mm_setzero_pd(); }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V scale(V a, double c) { return _mm_mul_pd(a, _mm_set1_pd(c)); }
    // Fused, so a * c is not rounded before the addition; the last bits can differ from
    // Sse2::madd, which rounds twice.
    static V madd(V acc, V a, double c) { return _mm_fmadd_pd(a, _mm_set1_pd(c), acc); }
    static V swap(V a) { return _mm_permute_pd(a, 1); }
    // _mm_set_pd takes the high element first, so the sign flip lands on the imaginary slot after
    // the swap: (3, 4) becomes (4, -3).
    static V mul_neg_i(V a) { return _mm_xor_pd(swap(a), _mm_set_pd(-0.0, 0.0)); }
    static V conj(V a) { return _mm_xor_pd(a, _mm_set_pd(-0.0, 0.0)); }
    static V cmul(V a, V b) {
        // fmaddsub subtracts in the low element and adds in the high one. For (1 + 2i)(3 + 4i),
        // (3, 6) combines with (8, 4) to give (-5, 10).
        return _mm_fmaddsub_pd(a, _mm_movedup_pd(b), _mm_mul_pd(swap(a), _mm_permute_pd(b, 3)));
    }
    static V reverse(V a) { return a; }
    static V dup_re(V w) { return _mm_movedup_pd(w); }
    // Gives (-im, im), so that a * dup_re(w) + swap(a) * dup_im_signed(w) is the complex product a
    // * w.
    static V dup_im_signed(V w) { return _mm_xor_pd(_mm_permute_pd(w, 3), _mm_set_pd(0.0, -0.0)); }
    static V splat_conj(double c) { return _mm_set_pd(-c, c); }
    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V mul_add(V a, V b, V c) { return _mm_fmadd_pd(a, b, c); }
    static V mul_sub(V a, V b, V c) { return _mm_fmsub_pd(a, b, c); }
};

// Kernels take this type as a template argument, as correlation_spectrum does. A vector holds two
// complex numbers, so an odd count leaves one over for Narrow.
struct Avx2 {
    using V = __m256d;
    using Narrow = Avx128;
    static constexpr std::size_t width = 2;

    static V load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, V a) { _mm256_storeu_pd(p, a); }
    // The stride is in doubles: 2 gives the same layout as store, and anything smaller makes lane
    // 1 overwrite part of lane 0.
    static void store_lanes(double* p, std::size_t stride, V a) {
        _mm_storeu_pd(p, _mm256_castpd256_pd128(a));
        _mm_storeu_pd(p + stride, _mm256_extractf128_pd(a, 1));
    }
    static V broadcast(const double* p) {
        // Reads just two doubles and needs no 32-byte alignment, despite the vector pointer type.
        return _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p));
    }
    static V zero() { return _mm256_setzero_pd(); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V scale(V a, double c) { return _mm256_mul_pd(a, _mm256_set1_pd(c)); }
    static V madd(V acc, V a, double c) { return _mm256_fmadd_pd(a, _mm256_set1_pd(c), acc); }
    // Mask 5 is binary 0101, one selector bit per element, which exchanges re and im inside each
    // 128-bit half.
    static V swap(V a) { return _mm256_permute_pd(a, 5); }
    static V mul_neg_i(V a) {
        return _mm256_xor_pd(swap(a), _mm256_set_pd(-0.0, 0.0, -0.0, 0.0));
    }
    static V conj(V a) { return _mm256_xor_pd(a, _mm256_set_pd(-0.0, 0.0, -0.0, 0.0)); }
    // (ar br - ai bi, ai br + ar bi) in each lane, with one rounding per part.
    static V cmul(V a, V b) {
        return _mm256_fmaddsub_pd(a, _mm256_movedup_pd(b),
                                  _mm256_mul_pd(swap(a), _mm256_permute_pd(b, 15)));
    }
    // Exchanges the 128-bit halves and keeps re before im: [re0, im0, re1, im1] becomes [re1, im1,
    // re0, im0].
    static V reverse(V a) { return _mm256_permute2f128_pd(a, a, 1); }
    static V dup_re(V w) { return _mm256_movedup_pd(w); }
    static V dup_im_signed(V w) {
        return _mm256_xor_pd(_mm256_permute_pd(w, 15), _mm256_set_pd(0.0, -0.0, 0.0, -0.0));
    }
    static V splat_conj(double c) { return _mm256_set_pd(-c, c, -c, c); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V mul_add(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
    static V mul_sub(V a, V b, V c) { return _mm256_fmsub_pd(a, b, c); }
};

}  // namespace
}  // namespace tarvex

#endif

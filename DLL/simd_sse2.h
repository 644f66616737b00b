// The baseline vector layer: one complex number, [re, im], in an SSE2 register.
// The transform's kernels are written once against these operations; see
// simd_avx2.h for the same operations on two complex numbers at a time.
#ifndef TARVEX_SIMD_SSE2_H
#define TARVEX_SIMD_SSE2_H

#include <emmintrin.h>

#include <cstddef>

namespace tarvex {
namespace {  // internal: each instruction set's copy stays in its own object

struct Sse2 {
    using V = __m128d;
    using Narrow = Sse2;            // the one-complex type used for loop tails
    static constexpr std::size_t width = 1;  // complex numbers per vector

    static V load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, V a) { _mm_storeu_pd(p, a); }
    // Lane i of the vector to p + i * stride (stride in doubles).
    static void store_lanes(double* p, std::size_t, V a) { _mm_storeu_pd(p, a); }
    // The complex number at p in every lane.
    static V broadcast(const double* p) { return _mm_loadu_pd(p); }
    static V zero() { return _mm_setzero_pd(); }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V scale(V a, double c) { return _mm_mul_pd(a, _mm_set1_pd(c)); }
    // acc + a * c for a real c.
    static V madd(V acc, V a, double c) { return _mm_add_pd(acc, _mm_mul_pd(a, _mm_set1_pd(c))); }
    static V swap(V a) { return _mm_shuffle_pd(a, a, 1); }
    // -i * a = (im, -re).
    static V mul_neg_i(V a) { return _mm_xor_pd(swap(a), _mm_set_pd(-0.0, 0.0)); }
    static V conj(V a) { return _mm_xor_pd(a, _mm_set_pd(-0.0, 0.0)); }
    static V cmul(V a, V b) {
        V re = _mm_mul_pd(a, _mm_unpacklo_pd(b, b));       // (ar br, ai br)
        V im = _mm_mul_pd(swap(a), _mm_unpackhi_pd(b, b)); // (ai bi, ar bi)
        return _mm_add_pd(re, _mm_xor_pd(im, _mm_set_pd(0.0, -0.0)));
    }
    // The complex lanes in reverse order (a no-op for one lane).
    static V reverse(V a) { return a; }
    // A twiddle (re, im) split as (re, re) and (-im, im), and element-wise
    // products on that form.
    static V dup_re(V w) { return _mm_unpacklo_pd(w, w); }
    static V dup_im_signed(V w) { return _mm_xor_pd(_mm_unpackhi_pd(w, w), _mm_set_pd(0.0, -0.0)); }
    // (c, -c) in every complex lane: a product by it is the conjugate times c.
    static V splat_conj(double c) { return _mm_set_pd(-c, c); }
    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V mul_add(V a, V b, V c) { return _mm_add_pd(_mm_mul_pd(a, b), c); }
    static V mul_sub(V a, V b, V c) { return _mm_sub_pd(_mm_mul_pd(a, b), c); }
};

}  // namespace
}  // namespace tarvex

#endif

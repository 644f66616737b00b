// The NEON vector layer of AArch64 with fused multiply-add: one register of
// two doubles or one complex number [re, im], with the operations and
// vocabulary of vector_sse2.h (its Narrow is itself). Every AArch64 processor has it; only the NEON
// kernel set's source includes it.
#ifndef TARVEX_KERNELS_VECTOR_NEON_H
#define TARVEX_KERNELS_VECTOR_NEON_H

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

namespace tarvex {
namespace {  // internal: each instruction set's copy stays in its own object

struct Neon {
    using V = float64x2_t;
    using Narrow = Neon;
    static constexpr std::size_t doubles = 2;
    static constexpr std::size_t complexes = 1;
    static constexpr bool kFused = true;

    // ---- element-wise ----
    static V set1(double a) { return vdupq_n_f64(a); }
    static V zero() { return vdupq_n_f64(0.0); }
    static V iota(double start) { return vaddq_f64(vdupq_n_f64(start), pair(0.0, 1.0)); }
    static V load(const double* p) { return vld1q_f64(p); }
    static void store(double* p, V a) { vst1q_f64(p, a); }
    // This layer keeps no store past the caches: a plain store, and nothing
    // to order.
    static void stream(double* p, V a) { vst1q_f64(p, a); }
    static void store_fence() {}
    static V add(V a, V b) { return vaddq_f64(a, b); }
    static V sub(V a, V b) { return vsubq_f64(a, b); }
    static V mul(V a, V b) { return vmulq_f64(a, b); }
    static V div(V a, V b) { return vdivq_f64(a, b); }
    static V sqrt(V a) { return vsqrtq_f64(a); }
    static V mul_add(V a, V b, V c) { return vfmaq_f64(c, a, b); }
    // a b - c as one rounding: the negation of c is exact.
    static V mul_sub(V a, V b, V c) { return vfmaq_f64(vnegq_f64(c), a, b); }
    // a > b ? a : b lane by lane, so b where either is NaN, as on x86; fmax
    // would give the NaN.
    static V max(V a, V b) { return vbslq_f64(vcgtq_f64(a, b), a, b); }
    static V min(V a, V b) { return vbslq_f64(vcltq_f64(a, b), a, b); }  // b where either is NaN
    // a b - p exactly, where p is a b rounded.
    static V product_error(V a, V b, V p) { return vfmaq_f64(vnegq_f64(p), a, b); }
    static V and_(V a, V b) { return from_bits(vandq_u64(bits(a), bits(b))); }
    static V or_(V a, V b) { return from_bits(vorrq_u64(bits(a), bits(b))); }
    static V xor_(V a, V b) { return from_bits(veorq_u64(bits(a), bits(b))); }
    static V andnot(V a, V b) { return from_bits(vbicq_u64(bits(b), bits(a))); }  // ~a & b
    // Comparisons give all-ones lanes where true; false for NaN but in ne.
    static V eq(V a, V b) { return from_bits(vceqq_f64(a, b)); }
    static V ne(V a, V b) {
        return from_bits(vreinterpretq_u64_u32(vmvnq_u32(vreinterpretq_u32_u64(vceqq_f64(a, b)))));
    }
    static V lt(V a, V b) { return from_bits(vcltq_f64(a, b)); }
    static V le(V a, V b) { return from_bits(vcleq_f64(a, b)); }
    // All-ones lanes where the sign bit of a is set (also for -0 and NaN).
    static V sign_mask(V a) {
        return vreinterpretq_f64_s64(vshrq_n_s64(vreinterpretq_s64_f64(a), 63));
    }
    static bool all(V mask) {
        const uint64x2_t m = bits(mask);
        return (vgetq_lane_u64(m, 0) & vgetq_lane_u64(m, 1)) == ~std::uint64_t{0};
    }
    static V select(V mask, V a, V b) { return vbslq_f64(bits(mask), a, b); }
    static V trunc_small(V a) { return vrndq_f64(a); }
    static void store_u32(std::uint32_t* p, V a) { vst1_u32(p, vmovn_u64(vcvtq_u64_f64(a))); }
    static V reverse_doubles(V a) { return vextq_f64(a, a, 1); }
    // p holds `doubles` complex numbers, re and im interleaved.
    static void deinterleave(const double* p, V& re, V& im) {
        const float64x2x2_t z = vld2q_f64(p);
        re = z.val[0];
        im = z.val[1];
    }
    static void deinterleave_reversed(const double* p, V& re, V& im) {
        const float64x2x2_t z = vld2q_f64(p);
        re = reverse_doubles(z.val[0]);
        im = reverse_doubles(z.val[1]);
    }
    static void interleave(double* p, V re, V im) { vst2q_f64(p, (float64x2x2_t{{re, im}})); }

    // ---- complex ----
    static void store_complex_lanes(double* p, std::size_t, V a) { vst1q_f64(p, a); }
    static V broadcast_complex(const double* p) { return vld1q_f64(p); }
    static V load_complexes(const double* p, std::size_t) { return vld1q_f64(p); }
    static V load_even_complexes(const double* p) { return vld1q_f64(p); }
    static V scale(V a, double c) { return vmulq_n_f64(a, c); }
    static V add_scaled(V acc, V a, double c) { return vfmaq_n_f64(acc, a, c); }
    static V swap(V a) { return vextq_f64(a, a, 1); }
    static V mul_neg_i(V a) { return xor_(swap(a), pair(0.0, -0.0)); }
    static V conj(V a) { return xor_(a, pair(0.0, -0.0)); }
    // (ar br - ai bi, ai br + ar bi), the products by bi rounded and those by
    // br fused, as the AVX2 layer does.
    static V cmul(V a, V b) {
        const V t = xor_(vmulq_laneq_f64(swap(a), b, 1), pair(-0.0, 0.0));  // (-ai bi, ar bi)
        return vfmaq_laneq_f64(t, a, b, 0);
    }
    static V cmul_by(V a, double cr, double ci) {
        const V t = xor_(vmulq_n_f64(swap(a), ci), pair(-0.0, 0.0));  // (-ci ai, ci ar)
        return vfmaq_n_f64(t, a, cr);
    }
    static V reverse_complex(V a) { return a; }
    static V dup_re(V w) { return vdupq_laneq_f64(w, 0); }
    static V dup_im_signed(V w) { return xor_(vdupq_laneq_f64(w, 1), pair(-0.0, 0.0)); }
    static V splat_conj(double c) { return pair(c, -c); }

private:
    static V pair(double lo, double hi) { return vcombine_f64(vdup_n_f64(lo), vdup_n_f64(hi)); }
    static uint64x2_t bits(V a) { return vreinterpretq_u64_f64(a); }
    static V from_bits(uint64x2_t a) { return vreinterpretq_f64_u64(a); }
};

}  // namespace
}  // namespace tarvex

#endif

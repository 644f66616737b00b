// The portable vector layer: two doubles or one complex number [re, im] in
// plain C++, for targets without a vector layer of their own, with the
// operations and vocabulary of vector_sse2.h. Each operation rounds as the
// SSE2 one does (no multiply-add is fused) and answers the same for NaN and
// signed zeros, so its results match the SSE2 kernels' bit for bit.
#ifndef TARVEX_KERNELS_VECTOR_PORTABLE_H
#define TARVEX_KERNELS_VECTOR_PORTABLE_H

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace tarvex {
namespace {  // internal: each kernel set's copy stays in its own object

struct Portable {
    struct V {
        double lo, hi;
    };
    using Narrow = Portable;
    static constexpr std::size_t doubles = 2;
    static constexpr std::size_t complexes = 1;
    static constexpr bool kFused = false;

    // ---- element-wise ----
    static V set1(double a) { return {a, a}; }
    static V zero() { return {0.0, 0.0}; }
    // start + 0.0 rather than start, so that -0 becomes +0 as on SSE2.
    static V iota(double start) { return {start + 0.0, start + 1.0}; }
    static V load(const double* p) { return {p[0], p[1]}; }
    static void store(double* p, V a) {
        p[0] = a.lo;
        p[1] = a.hi;
    }
    // Plain C++ has no store past the caches: a plain store, and nothing
    // to order.
    static void stream(double* p, V a) { store(p, a); }
    static void store_fence() {}
    static V add(V a, V b) { return {a.lo + b.lo, a.hi + b.hi}; }
    static V sub(V a, V b) { return {a.lo - b.lo, a.hi - b.hi}; }
    static V mul(V a, V b) { return {a.lo * b.lo, a.hi * b.hi}; }
    static V div(V a, V b) { return {a.lo / b.lo, a.hi / b.hi}; }
    static V sqrt(V a) { return {std::sqrt(a.lo), std::sqrt(a.hi)}; }
    static V mul_add(V a, V b, V c) { return add(mul(a, b), c); }
    static V mul_sub(V a, V b, V c) { return sub(mul(a, b), c); }
    // a > b ? a : b, so b where either is NaN.
    static V max(V a, V b) { return {a.lo > b.lo ? a.lo : b.lo, a.hi > b.hi ? a.hi : b.hi}; }
    // a < b ? a : b, so b where either is NaN.
    static V min(V a, V b) { return {a.lo < b.lo ? a.lo : b.lo, a.hi < b.hi ? a.hi : b.hi}; }
    // a b - p exactly, where p is a b rounded: Dekker's product of halves
    // split at 2^27, as the SSE2 layer computes it, rather than std::fma,
    // which is a slow library call where the processor has no fused
    // multiply-add.
    static V product_error(V a, V b, V p) {
        return {product_error(a.lo, b.lo, p.lo), product_error(a.hi, b.hi, p.hi)};
    }
    static V and_(V a, V b) {
        return {from_bits(bits(a.lo) & bits(b.lo)), from_bits(bits(a.hi) & bits(b.hi))};
    }
    static V or_(V a, V b) {
        return {from_bits(bits(a.lo) | bits(b.lo)), from_bits(bits(a.hi) | bits(b.hi))};
    }
    static V xor_(V a, V b) {
        return {from_bits(bits(a.lo) ^ bits(b.lo)), from_bits(bits(a.hi) ^ bits(b.hi))};
    }
    static V andnot(V a, V b) {  // ~a & b
        return {from_bits(~bits(a.lo) & bits(b.lo)), from_bits(~bits(a.hi) & bits(b.hi))};
    }
    // Comparisons give all-ones lanes where true; false for NaN but in ne.
    static V eq(V a, V b) { return {mask(a.lo == b.lo), mask(a.hi == b.hi)}; }
    static V ne(V a, V b) { return {mask(a.lo != b.lo), mask(a.hi != b.hi)}; }
    static V lt(V a, V b) { return {mask(a.lo < b.lo), mask(a.hi < b.hi)}; }
    static V le(V a, V b) { return {mask(a.lo <= b.lo), mask(a.hi <= b.hi)}; }
    // All-ones lanes where the sign bit of a is set (also for -0 and NaN).
    static V sign_mask(V a) { return {mask(std::signbit(a.lo)), mask(std::signbit(a.hi))}; }
    static bool all(V m) { return (bits(m.lo) & bits(m.hi)) == ~std::uint64_t{0}; }
    static V select(V m, V a, V b) { return or_(and_(m, a), andnot(m, b)); }
    // Truncates lanes in [0, 2^31) to integers.
    static V trunc_small(V a) { return {std::trunc(a.lo), std::trunc(a.hi)}; }
    // Lanes holding integers in [0, 2^31), stored as 32-bit integers at p.
    static void store_u32(std::uint32_t* p, V a) {
        p[0] = static_cast<std::uint32_t>(a.lo);
        p[1] = static_cast<std::uint32_t>(a.hi);
    }
    static V reverse_doubles(V a) { return {a.hi, a.lo}; }
    // p holds `doubles` complex numbers, re and im interleaved.
    static void deinterleave(const double* p, V& re, V& im) {
        re = {p[0], p[2]};
        im = {p[1], p[3]};
    }
    static void deinterleave_reversed(const double* p, V& re, V& im) {
        re = {p[2], p[0]};
        im = {p[3], p[1]};
    }
    static void interleave(double* p, V re, V im) {
        p[0] = re.lo;
        p[1] = im.lo;
        p[2] = re.hi;
        p[3] = im.hi;
    }

    // ---- complex ----
    static void store_complex_lanes(double* p, std::size_t, V a) { store(p, a); }
    static V broadcast_complex(const double* p) { return load(p); }
    static V load_complexes(const double* p, std::size_t) { return load(p); }
    static V load_even_complexes(const double* p) { return load(p); }
    static V scale(V a, double c) { return {a.lo * c, a.hi * c}; }
    static V add_scaled(V acc, V a, double c) { return add(acc, scale(a, c)); }
    static V swap(V a) { return {a.hi, a.lo}; }
    static V mul_neg_i(V a) { return {a.hi, -a.lo}; }
    static V conj(V a) { return {a.lo, -a.hi}; }
    static V cmul(V a, V b) { return {a.lo * b.lo - a.hi * b.hi, a.hi * b.lo + a.lo * b.hi}; }
    static V cmul_by(V a, double cr, double ci) {
        return {cr * a.lo - ci * a.hi, cr * a.hi + ci * a.lo};
    }
    static V reverse_complex(V a) { return a; }
    static V dup_re(V w) { return {w.lo, w.lo}; }
    static V dup_im_signed(V w) { return {-w.hi, w.hi}; }
    static V splat_conj(double c) { return {c, -c}; }

private:
    static double product_error(double a, double b, double p) {
        const double ca = a * 134217729.0, cb = b * 134217729.0;
        const double ah = ca - (ca - a), al = a - ah;
        const double bh = cb - (cb - b), bl = b - bh;
        return (((ah * bh - p) + ah * bl) + al * bh) + al * bl;
    }
    static std::uint64_t bits(double a) { return std::bit_cast<std::uint64_t>(a); }
    static double from_bits(std::uint64_t a) { return std::bit_cast<double>(a); }
    static double mask(bool t) { return from_bits(t ? ~std::uint64_t{0} : 0); }
};

}  // namespace
}  // namespace tarvex

#endif

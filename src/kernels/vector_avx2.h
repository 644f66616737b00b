// The AVX2 vector layer with fused multiply-add: one register of four
// doubles or two complex numbers [re0, im0, re1, im1], with the operations
// and vocabulary of vector_sse2.h, and Avx128, one complex number in a
// VEX-encoded register, for the tails of complex loops. Only the AVX2 kernel
// set's source includes it.
#ifndef TARVEX_KERNELS_VECTOR_AVX2_H
#define TARVEX_KERNELS_VECTOR_AVX2_H

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace tarvex {
namespace {  // internal: each instruction set's copy stays in its own object

// Maps the vocabulary that kernels are templated on to AVX2 and FMA intrinsics, through two
// stateless structs of static functions. Avx2 carries element-wise work, comparisons and complex
// arithmetic; Avx128 repeats the complex part and the basic arithmetic for a single number. A
// kernel can step down through Narrow, which ends at Avx128 because that names itself. Complex
// values stay interleaved, real part in the even lane, and comparisons return lanes of all ones or
// all zeros that select, all and the bitwise operations consume.
struct Avx128 {
    using V = __m128d;
    using Narrow = Avx128;
    static constexpr std::size_t doubles = 2;
    static constexpr std::size_t complexes = 1;
    static constexpr bool kFused = true;

    static V zero() { return _mm_setzero_pd(); }
    static V load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, V a) { _mm_storeu_pd(p, a); }
    // Needs p aligned to 16 bytes and faults otherwise, unlike store.
    static void stream(double* p, V a) { _mm_stream_pd(p, a); }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V mul_add(V a, V b, V c) { return _mm_fmadd_pd(a, b, c); }
    static V mul_sub(V a, V b, V c) { return _mm_fmsub_pd(a, b, c); }

    // With one complex lane there is no second address, so the stride is ignored here and in
    // load_complexes.
    static void store_complex_lanes(double* p, std::size_t, V a) { _mm_storeu_pd(p, a); }
    static V broadcast_complex(const double* p) { return _mm_loadu_pd(p); }
    static V load_complexes(const double* p, std::size_t) { return _mm_loadu_pd(p); }
    static V load_even_complexes(const double* p) { return _mm_loadu_pd(p); }
    static V scale(V a, double c) { return _mm_mul_pd(a, _mm_set1_pd(c)); }
    static V add_scaled(V acc, V a, double c) { return _mm_fmadd_pd(a, _mm_set1_pd(c), acc); }
    static V swap(V a) { return _mm_permute_pd(a, 1); }
    // (re, im) becomes (im, -re): 3 + 4i gives 4 - 3i. _mm_set_pd lists the high lane first, so
    // -0.0 flips the imaginary part only.
    static V mul_neg_i(V a) { return _mm_xor_pd(swap(a), _mm_set_pd(-0.0, 0.0)); }
    static V conj(V a) { return _mm_xor_pd(a, _mm_set_pd(-0.0, 0.0)); }
    // fmaddsub subtracts in the even lane and adds in the odd one. For (1 + 2i)(3 + 4i), a times
    // br is (3, 6) and swap(a) times bi is (8, 4), giving (-5, 10).
    static V cmul(V a, V b) {
        return _mm_fmaddsub_pd(a, _mm_movedup_pd(b), _mm_mul_pd(swap(a), _mm_permute_pd(b, 3)));
    }
    static V cmul_by(V a, double cr, double ci) {
        return _mm_fmaddsub_pd(_mm_set1_pd(cr), a, _mm_mul_pd(_mm_set1_pd(ci), swap(a)));
    }
    static V reverse_complex(V a) { return a; }
    static V dup_re(V w) { return _mm_movedup_pd(w); }
    // Gives (-wi, wi), so that dup_re(w) * a + dup_im_signed(w) * swap(a) is the complex product a
    // w, using plain multiply-adds.
    static V dup_im_signed(V w) { return _mm_xor_pd(_mm_permute_pd(w, 3), _mm_set_pd(0.0, -0.0)); }
    // Multiplying by (c, -c) scales and conjugates in one operation.
    static V splat_conj(double c) { return _mm_set_pd(-c, c); }
};

struct Avx2 {
    using V = __m256d;
    using Narrow = Avx128;
    static constexpr std::size_t doubles = 4;
    static constexpr std::size_t complexes = 2;
    static constexpr bool kFused = true;

    // ---- element-wise ----
    static V set1(double a) { return _mm256_set1_pd(a); }
    static V zero() { return _mm256_setzero_pd(); }
    // Lane 0 holds start itself, as the set lists lanes from the highest down: iota(4) is 4, 5, 6,
    // 7.
    static V iota(double start) {
        return _mm256_add_pd(_mm256_set1_pd(start), _mm256_set_pd(3.0, 2.0, 1.0, 0.0));
    }
    static V load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, V a) { _mm256_storeu_pd(p, a); }
    // p must be aligned to 32 bytes.
    static void stream(double* p, V a) { _mm256_stream_pd(p, a); }
    // Streamed stores are weakly ordered; this fence makes them visible before later stores, such
    // as a flag telling another thread that the data is ready.
    static void store_fence() { _mm_sfence(); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V div(V a, V b) { return _mm256_div_pd(a, b); }
    static V sqrt(V a) { return _mm256_sqrt_pd(a); }
    static V mul_add(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
    static V mul_sub(V a, V b, V c) { return _mm256_fmsub_pd(a, b, c); }
    // Returns b where either is NaN, so swapping the arguments changes the result.
    static V max(V a, V b) { return _mm256_max_pd(a, b); }
    static V min(V a, V b) { return _mm256_min_pd(a, b); }  // b where either is NaN
    // a b - p exactly, where p is a b rounded.
    static V product_error(V a, V b, V p) { return _mm256_fmsub_pd(a, b, p); }
    static V and_(V a, V b) { return _mm256_and_pd(a, b); }
    static V or_(V a, V b) { return _mm256_or_pd(a, b); }
    static V xor_(V a, V b) { return _mm256_xor_pd(a, b); }
    // The complement applies to the first operand: ~a & b.
    static V andnot(V a, V b) { return _mm256_andnot_pd(a, b); }
    static V eq(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    // The unordered predicate makes this true for NaN, the exact complement of eq; the other
    // comparisons are false there.
    static V ne(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ); }
    static V lt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static V le(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    // Compares the bits as signed integers with zero, so -0.0 and NaNs with the sign bit set count
    // as negative, which lt against zero would miss.
    static V sign_mask(V a) {
        return _mm256_castsi256_pd(
            _mm256_cmpgt_epi64(_mm256_setzero_si256(), _mm256_castpd_si256(a)));
    }
    static bool all(V mask) { return _mm256_movemask_pd(mask) == 0xF; }
    // blendv takes its second operand where the mask's sign bit is set, hence b before a. Only
    // that bit of each lane is read.
    static V select(V mask, V a, V b) { return _mm256_blendv_pd(b, a, mask); }
    static V trunc_small(V a) { return _mm256_round_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
    // The conversion truncates to signed 32-bit integers, so lanes must lie below 2^31 even though
    // the destination is unsigned.
    static void store_u32(std::uint32_t* p, V a) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_cvttpd_epi32(a));
    }
    static V reverse_doubles(V a) { return _mm256_permute4x64_pd(a, _MM_SHUFFLE(0, 1, 2, 3)); }
    // Loading complex numbers 0 and 2, 1 and 3 into the halves of two
    // registers lets unpack put the parts in order without crossing halves.
    static void deinterleave(const double* p, V& re, V& im) {
        // a is re0 im0 re2 im2 and b is re1 im1 re3 im3, so the low unpack yields re0 re1 re2 re3.
        const V a = halves(p, p + 4), b = halves(p + 2, p + 6);
        re = _mm256_unpacklo_pd(a, b);
        im = _mm256_unpackhi_pd(a, b);
    }
    // The same with the lanes in reverse order: re = re3 re2 re1 re0.
    static void deinterleave_reversed(const double* p, V& re, V& im) {
        // a holds numbers 3 and 1, b holds 2 and 0.
        const V a = halves(p + 6, p + 2), b = halves(p + 4, p);
        re = _mm256_unpacklo_pd(a, b);
        im = _mm256_unpackhi_pd(a, b);
    }
    // The cast leaves the upper half undefined until the insert fills it.
    static V halves(const double* lo, const double* hi) {
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(lo)), _mm_loadu_pd(hi), 1);
    }
    static void interleave(double* p, V re, V im) {
        // Unpacking works within halves: lo is re0 im0 re2 im2, hi is re1 im1 re3 im3. The
        // permutes then join the two low halves (0x20) and the two high ones (0x31) to restore
        // memory order.
        const V lo = _mm256_unpacklo_pd(re, im), hi = _mm256_unpackhi_pd(re, im);
        _mm256_storeu_pd(p, _mm256_permute2f128_pd(lo, hi, 0x20));
        _mm256_storeu_pd(p + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
    }

    // ---- complex ----
    static void store_complex_lanes(double* p, std::size_t stride, V a) {
        _mm_storeu_pd(p, _mm256_castpd256_pd128(a));
        // stride counts doubles, so 2 writes the numbers side by side.
        _mm_storeu_pd(p + stride, _mm256_extractf128_pd(a, 1));
    }
    static V load_complexes(const double* p, std::size_t stride) { return halves(p, p + stride); }
    // The complex numbers at p and p + 4 (doubles): the even ones of four.
    static V load_even_complexes(const double* p) {
        // All eight doubles from p are read, though only four are kept.
        return _mm256_permute2f128_pd(load(p), load(p + 4), 0x20);
    }
    static V broadcast_complex(const double* p) {
        return _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p));
    }
    static V scale(V a, double c) { return _mm256_mul_pd(a, _mm256_set1_pd(c)); }
    static V add_scaled(V acc, V a, double c) { return _mm256_fmadd_pd(a, _mm256_set1_pd(c), acc); }
    static V swap(V a) { return _mm256_permute_pd(a, 5); }
    static V mul_neg_i(V a) { return _mm256_xor_pd(swap(a), _mm256_set_pd(-0.0, 0.0, -0.0, 0.0)); }
    static V conj(V a) { return _mm256_xor_pd(a, _mm256_set_pd(-0.0, 0.0, -0.0, 0.0)); }
    // (ar br - ai bi, ai br + ar bi) in each lane, with one rounding per part.
    static V cmul(V a, V b) {
        return _mm256_fmaddsub_pd(a, _mm256_movedup_pd(b),
                                  _mm256_mul_pd(swap(a), _mm256_permute_pd(b, 15)));
    }
    static V cmul_by(V a, double cr, double ci) {
        return _mm256_fmaddsub_pd(_mm256_set1_pd(cr), a,
                                  _mm256_mul_pd(_mm256_set1_pd(ci), swap(a)));
    }
    // Exchanges the halves, keeping re before im within each number; reverse_doubles would swap
    // those too.
    static V reverse_complex(V a) { return _mm256_permute2f128_pd(a, a, 1); }
    static V dup_re(V w) { return _mm256_movedup_pd(w); }
    static V dup_im_signed(V w) {
        return _mm256_xor_pd(_mm256_permute_pd(w, 15), _mm256_set_pd(0.0, -0.0, 0.0, -0.0));
    }
    static V splat_conj(double c) { return _mm256_set_pd(-c, c, -c, c); }
};

}  // namespace
}  // namespace tarvex

#endif

// The plan of a mixed-radix transform: its passes and where each pass finds
// its twiddles. Built per call by mixed_plan (mixed_radix.h), read by the
// kernels' run_mixed.
#ifndef TARVEX_MIXED_PLAN_H
#define TARVEX_MIXED_PLAN_H

#include <cstddef>
#include <cstdint>

namespace tarvex {

// The largest prime that has a radix pass; lengths with a larger prime factor
// go to the padded or prime-length algorithms.
constexpr std::size_t kMaxRadix = 31;

// The largest prime that the passes of kernel code written for any radix
// serve (prime factors from kMaxRadix up to it), in loops rather than the
// unrolled butterflies of the radices up to kMaxRadix.
constexpr std::size_t kMaxGenericRadix = 127;

// The largest of those whose passes may make their twiddles W^(qk) from W^k
// by products (past kFullTwiddlesMax columns); the passes above it read
// them from a circle of roots, and the lengths they serve are bounded
// (kGenericLengthMax, mixed_radix.h).
constexpr std::size_t kMaxListedTwiddles = 47;

// The roots of a later pass's circle that it reads, W^t for t <= (r - 1)(l - 1).
constexpr std::size_t circle_count(std::size_t r, std::size_t l) { return (r - 1) * (l - 1) + 1; }

// The most roots of a circle for the radices up to kMaxListedTwiddles: past
// it their tables would no longer fit where the transform's working memory
// goes (real_dft.cpp), and they make their twiddles from W^k, k < l, as
// before (less accurate: products up to six deep).
constexpr std::size_t kListedCircleMax = 512;

// Whether a later pass of a radix above kMaxRadix reads every W^(qk) from
// the circle of its l r roots, as its Stage::fixed would hold them: made by
// products, its butterflies' r - 1 twiddles would be several products deep
// and the transform several times less accurate. The radices above
// kMaxListedTwiddles always do (their lengths are bounded so that l is at
// most kFullTwiddlesMax, mixed_radix.h).
constexpr bool generic_circle(std::size_t r, std::size_t l) {
    return r > kMaxRadix && l > 1 &&
           (r > kMaxListedTwiddles || circle_count(r, l) <= kListedCircleMax);
}

// One Stockham pass: combines n/(l*radix) groups of radix transforms of
// length l into transforms of length l*radix.
// Long passes hold their twiddles as two short tables: with fine not 0, W^k
// is coarse[k / fine] tw[k % fine].
struct Stage {
    std::uint32_t radix;
    std::uint32_t fine;
    std::size_t l;
    std::size_t tw;      // offset, in doubles, of this pass's W_{l radix}^k, k < l (or fine)
    std::size_t coarse;  // offset of W_{l radix}^(fine i), i < l / fine
    std::size_t roots;   // offset of the radix's own roots (odd radices above 7)
    // Short powers of two: the constant circle of l radix roots (fixed_roots),
    // where W_{l radix}^(q k) is at q k; null otherwise.
    const double* fixed;
    // Passes that would otherwise make W^(q k) by products of W^k: with
    // F = 2^power_shift (0: none), k = F i + f and e = ceil(l / F), a block
    // of power_block doubles for each q = 1 .. radix - 1 from powers on:
    // fine W^(q f), f < F, then coarse W^(q F i), i < e. Each twiddle is one
    // product of two correctly rounded roots.
    std::uint32_t power_shift;
    std::size_t powers;
    // Passes whose chain of W^(q k) starts from W^k and W^(2 k)
    // (doubled_twiddles; takes_doubled in mixed_radix.cpp): the offset of
    // W^(2 k), k < l; with fine not 0, of W^(2 t), t < fine, and at
    // doubled_coarse W^(2 fine i), i < l / fine, whose product W^(2 k) is, as
    // W^k is tw's and coarse's. 0: none.
    std::size_t doubled;
    std::size_t doubled_coarse;
    // The last pass of a short plan (takes_evens in mixed_radix.cpp): W^(2 k)
    // read from the pass's own table at 2 k, which then holds W^c for c < 2 l
    // (or is the constant circle), two contiguous vectors a column vector.
    bool evens;
    // Every twiddle W^(qk) one product of correctly rounded values
    // (table_twiddles), never a chain of products of W^k: the passes after a
    // first pass of 17 to 31 in a short odd plan (factorise).
    bool listed;
    // Run on one of share residue classes of its plan's input apart (1: on
    // the whole): the pass chooses its loops and twiddles as it would for
    // share times its groups, so that the classes give the whole's bits.
    std::uint32_t share;
};

// Entries of a pass's coarse tables of powers (Stage::powers).
constexpr std::size_t power_rows(const Stage& st) {
    return (st.l + (std::size_t{1} << st.power_shift) - 1) >> st.power_shift;
}

// Doubles of the tables of powers of one q.
constexpr std::size_t power_block(const Stage& st) {
    return 2 * ((std::size_t{1} << st.power_shift) + power_rows(st));
}

// Passes of a length below 2^32: 3^20 < 2^32 needs the most, 20. Every length
// planned is below that: at most 2^31 samples, padded to under 1.6 times that.
constexpr int kMaxStages = 24;

// A long transform runs its passes in two phases of cache-sized blocks (the
// four-step order): with n = n1 n2 and n1 the product of the radices below
// split, the passes below split are transforms of length n1 of the columns
// x[c + n2 t], cols columns at a time, and leave each column's transform y_c
// at [n1 c, n1 (c + 1)); the passes from split on are transforms of length
// n2 of the rows y_c[k] W_n^(c k), c < n2, lanes of them (k .. k + lanes - 1)
// at a time, which give X[k + n1 m]. Each phase's stages are laid out as a
// transform of its own length (l from 1), and a block works in two buffers
// of the working space, where the plain order sweeps the whole of both
// buffers once per pass. The phases' passes are those of n, grouped.
struct MixedPlan {
    std::size_t n = 0;
    int count = 0;
    Stage stage[kMaxStages];
    std::size_t tw_doubles = 0;   // size of the twiddle table, working space included
    int split = 0;                // 0: every pass sweeps the whole transform
    std::size_t n1 = 0;           // the product of the radices below split
    std::uint32_t cols = 0;       // columns per block below split (divides n / n1)
    std::uint32_t lanes = 0;      // rows per block from split on (divides n1)
    std::size_t inter = 0;        // offset of W_n^t, t < n1; W_(n/n1)^q, q < n / n1; and
                                  // W_n^(k c), k < lanes, c < n / n1, [c][k]
    std::size_t work = 0;         // offset of the working space: two buffers of
    std::size_t work_points = 0;  // work_points complex values each, and n / n1 more
    // A plan of one first pass (l = 1) may split it by the residue classes of
    // its input mod classes (dividing n / radix), as first_pass_by_classes
    // in kernels/radix_passes.h says.
    std::size_t classes = 1;
};

}  // namespace tarvex

#endif

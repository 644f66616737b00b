// The cost model: estimated costs of the ways to transform a length, in one
// unit, roughly the arithmetic operations of one call, so that real_dft's
// layout can compare them; and the cache-shape constants that the plans and
// passes follow. Every constant's unit and reason is stated where it is
// defined (cost_model.cpp for the costs).
#ifndef TARVEX_COST_MODEL_H
#define TARVEX_COST_MODEL_H

#include <cstddef>
#include <cstdint>

namespace tarvex {

// Points (complex values) up to which a transform's two buffers sit in a
// 32 KiB L1 data cache together: 1024 x 16 bytes x 2. Up to it, two radix-8
// passes first beat three radix-4 ones (no conflicts in L1), and a later pass
// makes each column's twiddles once and reuses them across all groups;
// beyond it, a pass goes group by group in the order of memory.
constexpr std::size_t kL1Points = 1024;

// Points from which a transform's two buffers outgrow a 1 MiB L2 cache,
// 32768 x 16 bytes x 2: from it every pass also costs pass_memory a point.
constexpr std::size_t kL2Points = 32768;

// Points from which a kernel set with Kernels::radix8 plans a power of two as
// radix-8 passes throughout: the sweeps saved outweigh the sixteen streams'
// conflicts in the cache from 8192 up, and cost nothing at 4096.
constexpr std::size_t kRadix8Min = 4096;

// Passes with more columns than this take their twiddles from two short
// tables, about sqrt(l) values each: a full table of a long pass costs more
// to make, and to stream through the cache, than the one product per column
// that two tables cost.
constexpr std::size_t kFullTwiddlesMax = 16384;

// The fine table's length: the longest l of an early pass up to this.
constexpr std::size_t kFineMax = 128;

// Points from which a transform's passes run in cache-sized blocks
// (MixedPlan::split): below it the two buffers, 32 bytes a point, stay in a
// 32 MiB last-level cache between passes, and the plain order, with no
// phase of strided reads, is faster (measured on Zen 5: 2^19 points 10%
// faster plain, 5 2^17 5% faster blocked, 2^21 30% faster blocked).
constexpr std::size_t kBlockedMin = 5 * (std::size_t{1} << 17);

// Points from which an even length's transform of n/2 points runs as one
// blocked plan in the outputs (real_dft.cpp), in place of the plain passes
// split by the residue classes of its last pass: below it a class's passes
// and their buffer stay in the last-level cache, and the split is faster.
// Blocked over split, Zen 5, amplitude: 2^21 samples 1.26, 3 2^20 1.16,
// 2^22 1.13, 5 2^20 0.98, 3 2^21 0.77, 2^23 0.76.
constexpr std::size_t kBlockedPackedMin = 5 * (std::size_t{1} << 19);

// The fewest complex values a block takes from each row of the transform:
// eight 64-byte cache lines, read together, where the rows are pages apart
// (on Zen 5, 32 against 16: 2^22 samples 10% faster, 3 2^20 13%; 64 gained
// little more for twice the working space).
constexpr std::size_t kBlockRun = 32;

// Odd lengths below this are not weighed for the real transform by
// half-length transforms (odd_real_cost): its levels' setup outweighs what it
// saves there (the first length it wins by the model is 161), and weighing it
// would cost a short call some 15%.
constexpr std::size_t kOddRealMin = 128;

// The cost of a method that cannot serve a length (its sizes do not fit).
constexpr double kUnaffordable = 1e300;

// The model's constants, one line each: X(name, value), in nanoseconds of
// one core for what the constant counts. A kernel set's own table
// (cost_tables.inc, which bench/calibrate.sh writes) holds its values as
// fitted on the machine of the calibration; the values here are those of a
// set that has no table (hand-tuned on a Zen core with AVX2), and of a
// constant that a table lacks until the next calibration. Only the ratios
// within one table matter. Every estimate is a sum of terms, each one
// constant times a count of what it stands for, so that the constants can
// be fitted to timed calls by least squares. A new cost is one line here
// and its term in cost_model.cpp.
// clang-format off
#define TARVEX_COSTS(X)                                                          \
    X(pass2, 0.3125)             /* a point of one radix-2 pass, twiddles in */  \
    X(pass3, 0.75)                                                               \
    X(pass4, 0.53125)                                                            \
    X(pass5, 1.0)                                                                \
    X(pass7, 1.25)                                                               \
    X(pass8, 0.75)                                                               \
    X(pass9, 1.5)                                                                \
    X(pass6, 1.0)                                                                \
    X(pass10, 1.25)                                                              \
    X(pass14, 1.5625)                                                            \
    X(pass_memory, 0.0)          /* added past kL2Points, a point of a pass */   \
    X(pass_odd_fixed, 0.375)     /* the unrolled odd radices 11 .. kMaxRadix: */ \
    X(pass_odd_per_radix, 0.125) /*   fixed + per_radix r a point */             \
    X(pass_loop_fixed, 0.5625)   /* the loop passes above kMaxRadix, the same */ \
    X(pass_loop_per_radix, 0.1875)                                               \
    X(pass_loop_roots, 2.0)      /*   and per call, per unit of their radix */    \
    X(complex_point, 0.0)        /* a sample of an odd length as complex */      \
    X(odd_gather, 0.125)         /* odd_real: a value gathered */                \
    X(odd_split, 0.1875)         /*   a point of the pairs' split */             \
    X(odd_root, 1.25)            /*   a root of a combining step */              \
    X(odd_level, 150.0)          /*   a level's plan and tables */               \
    X(odd_call, 0.0)             /*   its block, per call */                     \
    X(chirp_point, 1.875)        /* Bluestein: chirps and product, per point */  \
    X(bluestein_call, 0.0)       /*   its plans and block, per call */           \
    X(rader_point, 0.9375)       /* Rader: the spectrum step, per point */       \
    X(rader_sample, 2.5)         /*   gathers and scatters, per sample */        \
    X(rader_call, 0.0)           /*   its plans and tables, per call */          \
    X(group_product, 0.875)      /* prime_group: a product of a direct sum */    \
    X(group_dft_point, 1.25)     /*   a point of a mixed DFT, beside passes */   \
    X(group_setup, 1250.0)       /*   its tables, per call */                     \
    X(rader_pass_product, 0.25)  /* packed_rader: a point of a convolution */    \
    X(rader_pass_column, 0.3125) /*   a column's gather and scatter, per point */ \
    X(rader_pass_call, 600.0)    /*   its plan and tables, per call */            \
    X(direct_term, 0.1375)       /* short_prime: a term of its correlation */    \
    X(direct_bin, 1.25)          /*   a bin's tables, samples and scatter */     \
    X(direct_group_sum, 0.25)    /* short_group: a product of its q-point sums */ \
    X(group_fold_sum, 0.03)      /*   odd q: a double of its folded sums' rows */ \
    X(straight_point, 0.5)       /* straight: a sample, transform and bins */
// clang-format on

// A kernel set's costs (Kernels::costs).
struct Costs {
#define TARVEX_COST_FIELD(name, value) double name = value;
    TARVEX_COSTS(TARVEX_COST_FIELD)
#undef TARVEX_COST_FIELD
};

// The costs of a kernel set that no machine has calibrated.
inline constexpr Costs kUncalibratedCosts{};

struct Kernels;

// Each estimate below is by the kernels k: its costs and its plans' radices.

// One point of one pass of the given radix.
double pass_cost(const Kernels& k, std::uint32_t radix);

// A mixed-radix transform of length n (every prime factor at most kMaxGenericRadix).
double mixed_cost(const Kernels& k, std::size_t n);

// The same for an odd length's n samples as complex values.
double complex_cost(const Kernels& k, std::size_t n);

// The real transform of an odd length n by half-length transforms (odd_real.h).
double odd_real_cost(const Kernels& k, std::size_t n);

// Bluestein's algorithm at the padded length.
double bluestein_cost(const Kernels& k, std::size_t padded);

// At most bluestein_cost at every padded length of at least min_padded: its
// per-point work alone, so that a method cheaper than that needs no padded
// length found and costed.
double bluestein_cost_floor(const Kernels& k, std::size_t min_padded);

// At most rader_cost and rader_group_cost for every way of serving n
// (n = p, or q p with q < p): their per-point work alone, on half of n.
double rader_cost_floor(const Kernels& k, std::size_t n);

// Rader's algorithm for the prime p with a correlation of length conv (0:
// none fits).
double rader_cost(const Kernels& k, std::size_t conv, std::size_t p);

// The same split in halves (rader_split.h), each a correlation of length conv.
double rader_split_cost(const Kernels& k, std::size_t conv, std::size_t p);

// The direct correlation of a short odd prime p (short_prime.h).
double short_prime_cost(const Kernels& k, std::size_t p);

// q direct correlations of the short odd prime p and the q-point sums of
// the bins of n = q p (short_prime.h).
double short_group_cost(const Kernels& k, std::size_t q, std::size_t p);

// The q direct correlations of n = q p, q = 2 or 4, two at a time
// (short_pair.h).
double short_pair_cost(const Kernels& k, std::size_t q, std::size_t p);

// cofactor correlations of the prime p sharing their tables, joined by
// cofactor-point DFTs (n = cofactor p).
double rader_group_cost(const Kernels& k, std::size_t conv, std::size_t p, std::size_t cofactor);

// A complex transform of cofactor p points as the passes of cofactor and a
// first pass of radix p by Rader's convolutions (rader_pass.h).
double rader_pass_cost(const Kernels& k, std::size_t p, std::size_t cofactor);

// true when those cofactor-point DFTs are cheaper as mixed-radix transforms
// than as direct sums.
bool mixed_group_dfts(const Kernels& k, std::size_t p, std::size_t cofactor);

}  // namespace tarvex

#endif

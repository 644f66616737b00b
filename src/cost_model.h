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

// Operations per point of one pass of the given radix, twiddle products included.
double pass_cost(std::uint32_t radix);

// A mixed-radix transform of length n (every prime factor at most kMaxGenericRadix).
double mixed_cost(std::size_t n);

// The real transform of an odd length n by half-length transforms (odd_real.h).
double odd_real_cost(std::size_t n);

// Bluestein's algorithm at the padded length.
double bluestein_cost(std::size_t padded);

// At most bluestein_cost at every padded length of at least min_padded: its
// per-point work alone, so that a method cheaper than that needs no padded
// length found and costed.
double bluestein_cost_floor(std::size_t min_padded);

// Rader's algorithm for the prime p with a correlation of length conv (0:
// none fits).
double rader_cost(std::size_t conv, std::size_t p);

// The direct correlation of a short odd prime p (short_prime.h).
double short_prime_cost(std::size_t p);

// q direct correlations of the short odd prime p and the q-point sums of
// the bins of n = q p (short_prime.h).
double short_group_cost(std::size_t q, std::size_t p);

// cofactor correlations of the prime p sharing their tables, joined by
// cofactor-point DFTs (n = cofactor p).
double rader_group_cost(std::size_t conv, std::size_t p, std::size_t cofactor);

// true when those cofactor-point DFTs are cheaper as mixed-radix transforms
// than as direct sums.
bool mixed_group_dfts(std::size_t p, std::size_t cofactor);

}  // namespace tarvex

#endif

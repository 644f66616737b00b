// Rader's algorithm for an odd prime length p: the DFT of real samples as a
// real cyclic correlation of length p - 1, done at that length when it has
// radix passes and otherwise padded to a smooth length of at least 2p - 3;
// and a length q p, q prime to p, as q such correlations sharing their
// tables (prime_factor_map.h).
#ifndef TARVEX_RADER_H
#define TARVEX_RADER_H

#include <cstddef>
#include <cstdint>

#include "mixed_plan.h"

namespace tarvex {

struct Kernels;

struct RaderPlan {
    std::size_t p = 0;
    std::uint64_t generator = 0;  // of the multiplicative group mod p
    std::size_t conv = 0;         // length of the correlation: p - 1, or padded
    MixedPlan half;               // length conv / 2: each real transform
};

// A level near the mean of x[0 .. count-1] (count < 2^31), of which count
// times is exact; 0 where taking it off would gain little. The correlations
// transform x - level, whose rounding grows with the norm of what they
// correlate, and add count times it back to bin 0.
double level_of(const double* x, std::size_t count);

// true when p is an odd prime.
bool rader_applies(std::size_t p);

// The correlation's length for the odd prime p: p - 1, or padded; 0 when too large.
std::size_t correlation_length(std::size_t p);

// The plan for an odd prime p with the kernels k; conv is 0 when the padded
// length cannot be represented.
RaderPlan rader_plan(const Kernels& k, std::size_t p);

// The odd prime p of n = q p, q >= 2 prime to p, that rader_group_run takes:
// the largest prime factor of n when it divides n once, and 0 otherwise.
std::size_t rader_group_prime(std::size_t n);

// The memory of rader_run, in pieces that may lie anywhere apart: two parts
// of part doubles, a third of conv doubles, which the bins never go to, and
// the tables. RaderPieces::sizes gives their sizes, 0 for all when too large
// for a size_t.
struct RaderPieces {
    enum { full0, full1, third, table, twiddles, powers, count };
    double* at[count];
    static void sizes(const RaderPlan& plan, std::size_t* doubles);
};

// X[0 .. (p-1)/2] of the real samples x[0 .. p-1], returned in one of the
// two full parts.
double* rader_run(const Kernels& k, const RaderPlan& plan, const double* x,
                  const RaderPieces& pieces);

// The memory of rader_group_run for q sequences, in pieces that may lie
// anywhere apart: the parts of the correlations, where the bins go; the
// tables; and the samples split into their sequences, q p doubles.
// GroupPieces::sizes gives their sizes with the kernels k, 0 for all when
// too large for a size_t.
struct GroupPieces {
    enum { parts, tables, samples, count };
    double* at[count];
    static void sizes(const Kernels& k, const RaderPlan& plan, std::size_t q, std::size_t* doubles);
};

// X[0 .. n/2] of the real samples x[0 .. n-1], n = q p with q >= 2 prime to p
// and plan rader_plan(k, p), returned in the parts.
double* rader_group_run(const Kernels& k, const RaderPlan& plan, std::size_t q, const double* x,
                        const GroupPieces& pieces);

// The same in the outputs of n = q p doubles each, spectrum and frequency,
// but for small tables, in small: X[0 .. n/2 - 1] (n/2 rounded down) to
// spectrum and X[n/2] to top. group_outputs_doubles gives the size of small,
// 0 where its pieces do not fit the outputs.
std::size_t group_outputs_doubles(const Kernels& k, const RaderPlan& plan, std::size_t q,
                                  const double* spectrum);
void rader_group_in_outputs(const Kernels& k, const RaderPlan& plan, std::size_t q, const double* x,
                            double* spectrum, double* frequency, double* small, double* top);

}  // namespace tarvex

#endif

// Rader's algorithm for a prime length p whose p - 1 factors into the radix
// passes: the DFT becomes a cyclic convolution of length p - 1, with no
// padding.
#ifndef TARVEX_RADER_H
#define TARVEX_RADER_H

#include <cstddef>
#include <cstdint>

#include "mixed_radix.h"

namespace tarvex {

struct RaderPlan {
    std::size_t p = 0;
    std::uint64_t generator = 0;  // of the multiplicative group mod p
    MixedPlan full;               // length p - 1, complex
    MixedPlan half;               // length (p - 1) / 2, for the real samples
};

// true when p is an odd prime and p - 1 has radix passes.
bool rader_applies(std::size_t p);

// The plan for an odd prime p with rader_applies(p).
RaderPlan rader_plan(std::size_t p);

// Estimated cost in the units of mixed_cost.
double rader_cost(const RaderPlan& plan);

// Doubles of work memory for rader_run, or 0 when too large for a size_t.
std::size_t rader_doubles(const RaderPlan& plan);

// X[0 .. (p-1)/2] of the real samples x[0 .. p-1]; the bins live in work.
double* rader_run(const RaderPlan& plan, const double* x, double* work);

}  // namespace tarvex

#endif

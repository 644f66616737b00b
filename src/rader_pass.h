// A complex transform of n = m p points whose largest prime factor p has no
// radix pass: a first pass of radix p whose m p-point DFTs are Rader's
// cyclic convolutions of length p - 1 (padded where p - 1 has no passes),
// against one transform of the roots that every column shares, then the
// passes of m. The whole length is not padded.
#ifndef TARVEX_RADER_PASS_H
#define TARVEX_RADER_PASS_H

#include <cstddef>
#include <cstdint>

#include "mixed_plan.h"

namespace tarvex {

struct Kernels;

struct RaderPass {
    std::size_t n = 0, m = 0, p = 0;
    std::size_t conv = 0;  // length of the convolutions: p - 1, or padded; 0 when too large
    std::uint64_t generator = 0;
    MixedPlan whole;  // the pass of p, then the passes of m
    MixedPlan fft;    // of conv points
};

// The prime p of n that a RaderPass takes: n's largest prime factor when it
// is above kMaxListedTwiddles (the primes up to kMaxGenericRadix also have
// passes, which the cost model weighs against it), divides n once and leaves
// a cofactor of at least 2 with passes for all its factors; else 0.
std::size_t rader_pass_prime(std::size_t n);

// The length of p's convolutions: p - 1, or a smooth length of at least
// 2p - 3 where that is the cheaper or p - 1 has no passes; 0 when too large.
std::size_t convolution_length(const Kernels& k, std::size_t p);

// The plan of n = m p with the kernels k.
void rader_pass_plan(const Kernels& k, std::size_t n, std::size_t p, RaderPass& plan);

// Doubles of work memory for rader_pass_run, or 0 when too large for a size_t.
std::size_t rader_pass_doubles(const RaderPass& plan);

// Doubles of rader_pass_first's tables, or 0 when too large for a size_t.
std::size_t rader_pass_table_doubles(const RaderPass& plan);

// The first pass alone, from the n complex values x, with tw the whole
// plan's twiddles (mixed_twiddles) and tables room of
// rader_pass_table_doubles: column j's p values go to out + 2 (points (j mod
// classes) + p (j / classes)), points = n / classes, which is where the
// residue class j mod classes of the passes after it starts its own
// transform of points values. classes divides m; with 1 the columns lie in
// order, as the whole plan's next pass reads them.
void rader_pass_first(const Kernels& k, const RaderPass& plan, const double* tw, const double* x,
                      std::size_t classes, double* tables, double* out);

// The transform of the n complex values x (interleaved re, im), into work;
// returns where in work it lies.
double* rader_pass_run(const Kernels& k, const RaderPass& plan, const double* x, double* work);

}  // namespace tarvex

#endif

// A prime length p whose correlation would need padding, by Rader's algorithm
// split in two halves: with H = (p - 1) / 2, the cosines of the angles
// 2 pi g^d / p repeat after H steps and the sines change sign, so the
// correlation of length p - 1 falls apart into one of the sums
// y[b] + y[b+H] against the cosines and one of the differences
// y[b] - y[b+H] against the sines, each over H samples. Done apart, each
// pads only to a smooth length of at least 2H - 1 = p - 2, not 2p - 3, so
// that their six half-length transforms together cost about what the three
// of the whole did, in half the memory.
#ifndef TARVEX_RADER_SPLIT_H
#define TARVEX_RADER_SPLIT_H

#include <cstddef>
#include <cstdint>

#include "mixed_plan.h"

namespace tarvex {

struct Kernels;

struct SplitPlan {
    std::size_t p = 0;
    std::uint64_t generator = 0;  // of the multiplicative group mod p
    std::size_t conv = 0;         // each half's correlation length, smooth, >= p - 2
    MixedPlan half;               // length conv / 2: each real transform
    bool by_classes = false;      // the transforms in two parts by residue classes
};

// Whether the odd prime p takes the halves: from kSplitMin up, when its
// whole correlation would pad. Below it that correlation's memory is a few
// kilobytes, and the halves' twice as many short transforms cost more than
// they save (tarvex_ab on Zen 5 over the whole: 263 1.24, 293 1.37, 347
// 1.12; from 367 within 5% or faster).
constexpr std::size_t kSplitMin = 512;
bool split_applies(std::size_t p);

// From kSplitClassesMin up, the halves' transforms run by residue classes
// (rader_split.cpp) in two parts where the whole plans take three, with the
// same bits: a third less heap, and there no slower (tarvex_ab on Zen 5 over
// three parts: 290879 0.98, 524287 0.99-1.05, 1000003 0.95-1.01); below it
// the classes' table loads cost more than the heap saves (10007 1.55, 40009
// 1.31; 131071 0.95 on a quiet machine, 1.09-1.17 on a loaded one). On
// Windows a heap block that large is fresh pages on every call (mapped,
// faulted in and given back), which cost the 32-bit DLL more than those
// loads from about 18000 samples (bench/README.md).
#if defined(_WIN32)
constexpr std::size_t kSplitClassesMin = 18000;
#else
constexpr std::size_t kSplitClassesMin = std::size_t{1} << 18;
#endif

// The halves' correlation length for the odd prime p, 0 when too large.
std::size_t split_length(std::size_t p);

// The plan for an odd prime p with the kernels k; conv is 0 when too large.
SplitPlan split_plan(const Kernels& k, std::size_t p);

// The memory of split_run, in pieces that may lie anywhere apart: three
// parts of conv + 2 doubles, one of which takes the bins (two, the third 0,
// by classes); by classes, a buffer of one residue class of the transforms'
// last pass (else 0); a stash of p - 1 doubles for the halves' samples and
// the cosines' result; and the tables. SplitPieces::sizes gives their sizes,
// 0 for all when too large for a size_t.
struct SplitPieces {
    enum { part0, part1, part2, buffer, stash, table, twiddles, powers, count };
    double* at[count];
    static void sizes(const SplitPlan& plan, std::size_t* doubles);
};

// X[0 .. (p-1)/2] of the real samples x[0 .. p-1], returned in one of the
// parts.
double* split_run(const Kernels& k, const SplitPlan& plan, const double* x,
                  const SplitPieces& pieces);

}  // namespace tarvex

#endif

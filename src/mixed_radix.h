// The mixed-radix complex transform's plan: factorisation of a length into
// radix passes and their twiddle table, built per call into caller-provided
// memory. The passes themselves are the kernels' run_mixed (kernels.h).
#ifndef TARVEX_MIXED_RADIX_H
#define TARVEX_MIXED_RADIX_H

#include <cstddef>
#include <cstdint>

#include "mixed_plan.h"

namespace tarvex {

struct Kernels;

// The longest length whose passes take a prime above kMaxListedTwiddles.
constexpr std::size_t kGenericLengthMax = 53 * std::size_t{16384};

// true when every prime factor of n is at most kMaxGenericRadix, or at most
// largest where that is given (and at least kMaxRadix); a prime factor above
// kMaxListedTwiddles only up to kGenericLengthMax.
bool mixed_supported(std::size_t n, std::size_t largest = kMaxGenericRadix);

// true when every prime factor of n has a dedicated pass (2, 3, 5, 7).
bool mixed_dedicated(std::size_t n);

// The radices of the passes of n (n >= 2, supported), in the order they run;
// returns how many. radix8: a long power of two as radix-8 passes throughout
// (Kernels::radix8).
int factorise(std::size_t n, std::uint32_t* radix, bool radix8 = false);

// Factorises n (n >= 1, supported) into passes for the kernels k and lays
// out their twiddles, about n/3 values in all.
MixedPlan mixed_plan(const Kernels& k, std::size_t n);

// The same into plan, for a plan kept inside another structure: a plan is
// over a kilobyte, and copying it costs a short transform a few percent.
void mixed_plan(const Kernels& k, std::size_t n, MixedPlan& plan);

// The same in blocked phases (MixedPlan::split) or not, as mixed_plan
// chooses from kBlockedMin points; plain when n has one pass or its phases
// have no short blocks.
void mixed_plan(const Kernels& k, std::size_t n, MixedPlan& plan, bool blocked);

// A plain plan of n whose passes have the radices radix[0 .. count - 1], in
// that order (their product n), laid out as mixed_plan lays out its own.
void mixed_plan_of(std::size_t n, const std::uint32_t* radix, int count, MixedPlan& plan);

// The passes first .. first + count - 1 of plan as a plan of their own on n
// points, reading plan's table (its offsets unchanged).
MixedPlan plan_passes(const MixedPlan& plan, int first, int count, std::size_t n);

// The last pass of plan alone, with its part of the table moved to the start:
// its twiddles can be made where the earlier passes' lay once those are done.
MixedPlan last_pass(const MixedPlan& plan);

// Fills the plan's twiddle table, plan.tw_doubles doubles, for the passes that
// do not read the constant roots (Stage::fixed). When base holds the quarter
// circle base[t] = e^(-2 pi i t / base_n), t <= base_n / 4 (base_n even,
// base_count > base_n / 4), a pass whose length divides base_n copies its
// roots from there; the others are computed (pass nullptr for none: an odd
// plan up to kShortRootsMax / 2 points then copies from fixed_roots(2 n)).
void mixed_twiddles(const Kernels& k, const MixedPlan& plan, double* tw,
                    const double* base = nullptr, std::size_t base_n = 0,
                    std::size_t base_count = 0);

}  // namespace tarvex

#endif

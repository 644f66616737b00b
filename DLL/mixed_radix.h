// The mixed-radix complex transform: a plan of radix passes for one length,
// built per call into caller-provided memory, and its execution.
#ifndef TARVEX_MIXED_RADIX_H
#define TARVEX_MIXED_RADIX_H

#include <cstddef>
#include <cstdint>

namespace tarvex {

// The largest prime that the generic odd-radix pass handles; lengths with a
// larger prime factor go to the padded or prime-length algorithms.
constexpr std::size_t kMaxGenericRadix = 23;

// One Stockham pass: combines n/(l*radix) groups of radix transforms of
// length l into transforms of length l*radix.
// Long passes hold their twiddles as two short tables: with fine not 0, W^k
// is coarse[k / fine] tw[k % fine].
struct Stage {
    std::uint32_t radix;
    std::uint32_t fine;
    std::size_t l;
    std::size_t tw;     // offset, in doubles, of this pass's W_{l radix}^k, k < l (or fine)
    std::size_t coarse; // offset of W_{l radix}^(fine i), i < l / fine
    std::size_t roots;  // offset of the radix's own roots (generic pass only)
    const double* fixed;  // W_{l radix}^k, k < l, among the constant roots, or null
};

// Passes of a length below 2^32: 3^20 < 2^32 needs the most, 20. Every length
// planned is below that: at most 2^31 samples, padded to under 1.6 times that.
constexpr int kMaxStages = 24;

struct MixedPlan {
    std::size_t n = 0;
    int count = 0;
    Stage stage[kMaxStages];
    std::size_t tw_doubles = 0;  // size of the twiddle table
};

// true when every prime factor of n is at most kMaxGenericRadix.
bool mixed_supported(std::size_t n);

// true when every prime factor of n has a dedicated pass (2, 3, 5, 7).
bool mixed_dedicated(std::size_t n);

// Estimated cost of a transform of length n (supported), in the units of
// choose_algorithm's comment: roughly arithmetic operations per call.
double mixed_cost(std::size_t n);

// Factorises n (n >= 1, supported) into passes and lays out their twiddles,
// about n/3 values in all.
MixedPlan mixed_plan(std::size_t n);

// The same into plan, for a plan kept inside another structure: a plan is
// over a kilobyte, and copying it costs a short transform a few percent.
void mixed_plan(std::size_t n, MixedPlan& plan);

// Fills the plan's twiddle table, plan.tw_doubles doubles, for the passes that
// do not read the constant roots (Stage::fixed). A pass whose roots are all
// among base[t] = e^(-2 pi i t / base_n), t < base_count, copies them from
// there (pass nullptr for none); the others are computed.
void mixed_twiddles(const MixedPlan& plan, double* tw, const double* base = nullptr,
                    std::size_t base_n = 0, std::size_t base_count = 0);

// Transforms plan.n complex values (interleaved re, im) from in, using a and b
// (plan.n complex each, distinct, either may be in) in turn; returns a or b,
// whichever holds the result. in is read only by the first pass.
double* mixed_run(const MixedPlan& plan, const double* tw, const double* in, double* a,
                  double* b);

}  // namespace tarvex

#endif

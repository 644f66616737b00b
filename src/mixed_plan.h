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
constexpr std::size_t kMaxRadix = 23;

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

}  // namespace tarvex

#endif

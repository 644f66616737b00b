// The lengths that have a straight-line transform of real input
// (Kernels::write_short, made by scripts/short_dft.py): the short ones whose
// prime factors are all at most 7, where the fixed costs of the radix passes
// and their plan would outweigh the arithmetic.
#ifndef TARVEX_SHORT_DFT_H
#define TARVEX_SHORT_DFT_H

#include <array>
#include <cstddef>

namespace tarvex {

constexpr std::size_t kShortDftMin = 16;
constexpr std::size_t kShortDftMax = 64;

// The rule, by division: n from kShortDftMin to kShortDftMax whose prime
// factors are all at most 7.
constexpr bool short_dft_rule(std::size_t n) {
    if (n < kShortDftMin || n > kShortDftMax) return false;
    while (n % 2 == 0) n /= 2;
    while (n % 3 == 0) n /= 3;
    while (n % 5 == 0) n /= 5;
    while (n % 7 == 0) n /= 7;
    return n == 1;
}

// The rule for each n up to kShortDftMax, worked out by the compiler: the
// divisions would cost every call a few nanoseconds.
constexpr auto kHasShortDft = [] {
    std::array<bool, kShortDftMax + 1> table{};
    for (std::size_t n = 0; n <= kShortDftMax; ++n) table[n] = short_dft_rule(n);
    return table;
}();

// Whether n has a straight-line transform.
constexpr bool has_short_dft(std::size_t n) { return n <= kShortDftMax && kHasShortDft[n]; }

}  // namespace tarvex

#endif

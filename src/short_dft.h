// The lengths that have a straight-line transform of real input
// (Kernels::write_short, made by scripts/short_dft.py): the short ones whose
// prime factors are all at most 13, where the fixed costs of the radix passes
// and their plan would outweigh the arithmetic.
#ifndef TARVEX_SHORT_DFT_H
#define TARVEX_SHORT_DFT_H

#include <array>
#include <cstddef>

namespace tarvex {

constexpr std::size_t kShortDftMin = 16;
constexpr std::size_t kShortDftAllTo = 64;
constexpr std::size_t kShortDftMax = 135;

// Beyond kShortDftAllTo the straight-line code, scalar, loses to the vector
// passes at most lengths; these are the ones where it wins on each x86
// kernel set, or ties (66 and 70 with AVX2).
constexpr std::size_t kShortDftLonger[] = {65, 66, 70, 72, 75,  77,  78,
                                           81, 90, 91, 99, 105, 125, 135};

// The rule, by division: n from kShortDftMin to kShortDftAllTo, or one of
// the longer ones, whose prime factors are all at most 13.
constexpr bool short_dft_rule(std::size_t n) {
    bool named = n >= kShortDftMin && n <= kShortDftAllTo;
    for (const std::size_t m : kShortDftLonger) named = named || n == m;
    if (!named) return false;
    while (n % 2 == 0) n /= 2;
    while (n % 3 == 0) n /= 3;
    while (n % 5 == 0) n /= 5;
    while (n % 7 == 0) n /= 7;
    while (n % 11 == 0) n /= 11;
    while (n % 13 == 0) n /= 13;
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

// The lengths that have a straight-line transform of real input
// (Kernels::write_short, made by scripts/short_dft.py): the short ones whose
// prime factors are all at most 7, where the fixed costs of the radix passes
// and their plan would outweigh the arithmetic.
#ifndef TARVEX_SHORT_DFT_H
#define TARVEX_SHORT_DFT_H

#include <cstddef>

namespace tarvex {

constexpr std::size_t kShortDftMin = 16;
constexpr std::size_t kShortDftMax = 64;

// Whether n has a straight-line transform.
constexpr bool has_short_dft(std::size_t n) {
    if (n < kShortDftMin || n > kShortDftMax) return false;
    while (n % 2 == 0) n /= 2;
    while (n % 3 == 0) n /= 3;
    while (n % 5 == 0) n /= 5;
    while (n % 7 == 0) n /= 7;
    return n == 1;
}

}  // namespace tarvex

#endif

// Roots of unity of the short power-of-two lengths as constants, so that a
// call of those lengths reads its unpacking roots, and the twiddles copied
// from them, instead of computing them.
#ifndef TARVEX_ROOT_TABLE_H
#define TARVEX_ROOT_TABLE_H

#include <cstddef>

namespace tarvex {

// The longest length with a table.
constexpr std::size_t kFixedRootsMax = 4096;

// e^(-2 pi i k / n) for k = 0 .. n - 1, the whole circle, interleaved (re, im),
// each part correctly rounded, when n is a power of two from 8 to
// kFixedRootsMax; null otherwise.
const double* fixed_roots(std::size_t n);

}  // namespace tarvex

#endif

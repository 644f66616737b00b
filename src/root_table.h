// Roots of unity of short lengths as constants, so that a call of those
// lengths reads its unpacking roots, and the twiddles copied from them,
// instead of computing them: the powers of two up to kFixedRootsMax, and
// every even length up to kShortRootsMax, where computing the roots would
// cost a fifth of the call; the unpacking's quarter circle of the longer even
// lengths to kUnpackRootsMax whose passes need no other method, where it
// would cost a fifth to a third; and the roots of the odd radices' own
// butterflies.
#ifndef TARVEX_ROOT_TABLE_H
#define TARVEX_ROOT_TABLE_H

#include <cstddef>

namespace tarvex {

// The longest power of two with a table.
constexpr std::size_t kFixedRootsMax = 4096;

// The longest other even length with a table.
constexpr std::size_t kShortRootsMax = 256;

// The longest even length with a constant quarter circle for its unpacking.
constexpr std::size_t kUnpackRootsMax = 1024;

// e^(-2 pi i k / n) for k = 0 .. n - 1, the whole circle, interleaved (re, im),
// each part correctly rounded, when n is a power of two from 8 to
// kFixedRootsMax or an even length from 6 to kShortRootsMax; null otherwise.
const double* fixed_roots(std::size_t n);

// e^(-2 pi i k / n) for k = 0 .. n/4 at least, interleaved, each part
// correctly rounded (the same bits as fixed_roots'), when fixed_roots(n) has
// them or n is an even length up to kUnpackRootsMax whose half has no prime
// factor above 31; null otherwise.
const double* unpack_table(std::size_t n);

// cos and sin of 2 pi t / r for t = 0 .. r-1, interleaved, each correctly
// rounded, for the odd radices r from 9 to 31 that have passes (9, 11, 13,
// 17, 19, 23, 29, 31) and the primes from 37 to kMaxGenericRadix, whose
// loop passes would otherwise compute them in every call; null otherwise.
const double* radix_roots(std::size_t r);

}  // namespace tarvex

#endif

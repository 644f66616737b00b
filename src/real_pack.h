// Real-input packing: the table of roots with which the per-bin pass turns
// the length-n/2 complex transform of real samples taken in pairs into the
// bins of their length-n transform (n even; the formula is in
// kernels/bin_kernel.h).
#ifndef TARVEX_REAL_PACK_H
#define TARVEX_REAL_PACK_H

#include <cstddef>

namespace tarvex {

struct Kernels;

// Complex values in the table of unpack_roots: n/4 + 1.
inline std::size_t unpack_roots_count(std::size_t n) { return n / 4 + 1; }

// table[k] = e^(-2 pi i k / n) for k < unpack_roots_count(n).
void unpack_roots(const Kernels& k, std::size_t n, double* table);

}  // namespace tarvex

#endif

// Real-input packing: a length-n transform of real samples (n even) from the
// length-n/2 complex transform of the samples taken in pairs.
#ifndef TARVEX_REAL_PACK_H
#define TARVEX_REAL_PACK_H

#include <cstddef>

namespace tarvex {

// Complex values in the table of unpack_roots: n/4 + 1.
inline std::size_t unpack_roots_count(std::size_t n) { return n / 4 + 1; }

// table[k] = e^(-2 pi i k / n) for k < unpack_roots_count(n).
void unpack_roots(std::size_t n, double* table);

// z holds Z, the length n/2 transform of z[j] = x[2j] + i x[2j+1], with room
// for one more value; on return it holds X[0 .. n/2], the transform of x.
// table is from unpack_roots(n).
void unpack_half_spectrum(double* z, std::size_t n, const double* table);

}  // namespace tarvex

#endif

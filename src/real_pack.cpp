/*
 * Fills the unpacking table through the kernels.
 */
#include "real_pack.h"

#include "kernels.h"

namespace tarvex {

void unpack_roots(const Kernels& k, std::size_t n, double* table) {
    // Complex values overlay the doubles: n = 8 writes 3 roots, 6 doubles.
    k.unit_roots(n, unpack_roots_count(n), reinterpret_cast<Complex*>(table));
}

}  // namespace tarvex

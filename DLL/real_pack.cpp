// The table of roots for unpacking the transform of real samples taken in pairs.
#include "real_pack.h"

#include "real_dft.h"
#include "trig.h"

namespace tarvex {

void unpack_roots(std::size_t n, double* table) {
    unit_roots(n, unpack_roots_count(n), reinterpret_cast<Complex*>(table));
}

}  // namespace tarvex

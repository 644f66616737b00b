// Accurate roots of unity for twiddle tables.
#ifndef TARVEX_TRIG_H
#define TARVEX_TRIG_H

#include <cstddef>

#include "real_dft.h"

namespace tarvex {

// Writes w[k] = e^(-2 pi i k / n) for k = 0 .. count - 1 (count may exceed n).
// Each value is within a few ulp of the exact root: the angle is reduced
// exactly in integers, so the error does not grow with n or k.
void unit_roots(std::size_t n, std::size_t count, Complex* w);

}  // namespace tarvex

#endif

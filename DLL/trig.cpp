// Roots of unity by exact integer reduction to the first octant, where sin and
// cos of an angle at most pi/4 are accurate, and the symmetries of the circle.
#include "trig.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace tarvex {

namespace {

// e^(-2 pi i m / n) for 0 <= m < n.
Complex root(std::uint64_t m, std::uint64_t n) {
    // 8m = octant * n + r with 0 <= r < n: the angle is (octant + r/n) * pi/4.
    const std::uint64_t m8 = 8 * m;
    const std::uint64_t octant = m8 / n;
    std::uint64_t r = m8 - octant * n;
    // Odd octants are measured back from their upper end.
    const bool back = (octant & 1) != 0;
    if (back) r = n - r;
    const double a = 0.78539816339744830961566084581988 * static_cast<double>(r) /
                     static_cast<double>(n);
    double c = std::cos(a), s = std::sin(a);
    if (back) std::swap(c, s);
    // (c, s) is cos and sin of the angle within its quadrant.
    double re, im;
    switch (octant >> 1) {
        case 0: re = c; im = s; break;
        case 1: re = -s; im = c; break;
        case 2: re = -c; im = -s; break;
        default: re = s; im = -c; break;
    }
    return {re, -im};
}

}  // namespace

void unit_roots(std::size_t n, std::size_t count, Complex* w) {
    std::uint64_t m = 0;
    for (std::size_t k = 0; k < count; ++k) {
        w[k] = root(m, n);
        if (++m == n) m = 0;
    }
}

}  // namespace tarvex

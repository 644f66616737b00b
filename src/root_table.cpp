// The constant roots of unity; the values come from scripts/root_table.py.
#include "root_table.h"

#include <bit>

namespace tarvex {

namespace {

// The tables of n = 8, 16, ..., kFixedRootsMax, one after another.
alignas(64) constexpr double kRoots[] = {
#include "root_table.inc"
};

}  // namespace

const double* fixed_roots(std::size_t n) {
    if (n < 8 || n > kFixedRootsMax || (n & (n - 1)) != 0) return nullptr;
    // The tables before n's, of m = 8 .. n/2, hold n - 8 values.
    static_assert(sizeof(kRoots) == (2 * kFixedRootsMax - 8) * 2 * sizeof(double));
    return kRoots + 2 * (n - 8);
}

}  // namespace tarvex

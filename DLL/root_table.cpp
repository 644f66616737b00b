// The constant roots of unity; the values come from scripts/root_table.py.
#include "root_table.h"

namespace tarvex {

namespace {

// The tables of n = 8, 16, ..., kFixedRootsMax, one after another.
alignas(64) constexpr double kRoots[] = {
#include "root_table.inc"
};

}  // namespace

const double* fixed_roots(std::size_t n) {
    if (n < 8 || n > kFixedRootsMax || (n & (n - 1)) != 0) return nullptr;
    std::size_t at = 0;  // complex values in the tables before n's
    for (std::size_t m = 8; m < n; m *= 2) at += m / 4 + 1;
    return kRoots + 2 * at;
}

}  // namespace tarvex

// The constant roots of unity; the values come from scripts/root_table.py.
#include "root_table.h"

#include <array>
#include <cstdint>

#include "mixed_plan.h"

namespace tarvex {

namespace {

// The tables of n = 8, 16, ..., kFixedRootsMax, one after another.
alignas(64) constexpr double kRoots[] = {
#include "root_table.inc"
};

// The tables of the even n = 6 .. kShortRootsMax that are not powers of two,
// one after another.
alignas(64) constexpr double kShortRoots[] = {
#include "short_roots.inc"
};

// Where the table of each such n starts in kShortRoots, in complex values,
// by n / 2.
constexpr auto kShortStart = [] {
    std::array<std::uint16_t, kShortRootsMax / 2 + 1> start{};
    std::size_t at = 0;
    for (std::size_t n = 6; n <= kShortRootsMax; n += 2) {
        if ((n & (n - 1)) == 0) continue;  // a power of two
        start[n / 2] = static_cast<std::uint16_t>(at);
        at += n;
    }
    return start;
}();

static_assert(2 * (kShortStart[kShortRootsMax / 2 - 1] + kShortRootsMax - 2) ==
                  sizeof kShortRoots / sizeof kShortRoots[0],
              "short_roots.inc holds the tables that kShortStart lays out");

constexpr bool smooth_half(std::size_t n) {
    std::size_t rest = n / 2;
    for (std::size_t p = 2; p <= 31; ++p)
        while (rest % p == 0) rest /= p;
    return rest == 1;
}

// The quarter circles, k = 0 .. n/4, of the even n = kShortRootsMax + 2 ..
// kUnpackRootsMax that are not powers of two and whose half has no prime
// factor above 31, one after another.
alignas(64) constexpr double kUnpackRoots[] = {
#include "unpack_roots.inc"
};

constexpr bool unpack_listed(std::size_t n) {
    return n > kShortRootsMax && n <= kUnpackRootsMax && n % 2 == 0 && (n & (n - 1)) != 0 &&
           smooth_half(n);
}

// Where the table of each such n starts in kUnpackRoots, in complex values,
// by n / 2 (kNoUnpackRoots for the others), and at the end the count of them
// all.
constexpr std::uint16_t kNoUnpackRoots = 0xffff;
constexpr auto kUnpackStart = [] {
    std::array<std::uint16_t, kUnpackRootsMax / 2 + 2> start{};
    std::size_t at = 0;
    for (std::size_t n = 2; n <= kUnpackRootsMax; n += 2) {
        start[n / 2] = unpack_listed(n) ? static_cast<std::uint16_t>(at) : kNoUnpackRoots;
        if (unpack_listed(n)) at += n / 4 + 1;
    }
    start.back() = static_cast<std::uint16_t>(at);
    return start;
}();

static_assert(2 * std::size_t{kUnpackStart.back()} == sizeof kUnpackRoots / sizeof kUnpackRoots[0],
              "unpack_roots.inc holds the quarter circles that kUnpackStart lays out");

// The roots of r = 9, 11, 13, 17, 19, 23, 29, 31, one after another.
alignas(64) constexpr double kRadixRoots[] = {
#include "radix_roots.inc"
};

static_assert(sizeof kRadixRoots / sizeof kRadixRoots[0] ==
                  2 * (9 + 11 + 13 + 17 + 19 + 23 + 29 + 31),
              "radix_roots.inc holds the roots of the eight radices");

// The roots of the primes from 37 to 127, one after another.
alignas(64) constexpr double kLoopRoots[] = {
#include "loop_roots.inc"
};

constexpr std::size_t kLoopFirst = 37;

constexpr bool odd_prime(std::size_t p) {
    for (std::size_t d = 3; d * d <= p; d += 2)
        if (p % d == 0) return false;
    return p % 2 == 1;
}

// Where each prime's roots start in kLoopRoots, by (r - kLoopFirst) / 2;
// kNoLoopRoots at the odd numbers that are not prime.
constexpr std::uint16_t kNoLoopRoots = 0xffff;
constexpr auto kLoopStart = [] {
    std::array<std::uint16_t, (kMaxGenericRadix - kLoopFirst) / 2 + 1> start{};
    std::size_t at = 0;
    for (std::size_t r = kLoopFirst; r <= kMaxGenericRadix; r += 2) {
        start[(r - kLoopFirst) / 2] = odd_prime(r) ? static_cast<std::uint16_t>(at) : kNoLoopRoots;
        if (odd_prime(r)) at += 2 * r;
    }
    return start;
}();

static_assert(sizeof kLoopRoots / sizeof kLoopRoots[0] == kLoopStart.back() + 2 * kMaxGenericRadix,
              "loop_roots.inc holds the roots of the primes from 37 to kMaxGenericRadix");

}  // namespace

const double* radix_roots(std::size_t r) {
    if (r >= kLoopFirst && r <= kMaxGenericRadix && r % 2 == 1) {
        const std::uint16_t start = kLoopStart[(r - kLoopFirst) / 2];
        return start != kNoLoopRoots ? kLoopRoots + start : nullptr;
    }
    switch (r) {
        case 9:
            return kRadixRoots;
        case 11:
            return kRadixRoots + 2 * 9;
        case 13:
            return kRadixRoots + 2 * (9 + 11);
        case 17:
            return kRadixRoots + 2 * (9 + 11 + 13);
        case 19:
            return kRadixRoots + 2 * (9 + 11 + 13 + 17);
        case 23:
            return kRadixRoots + 2 * (9 + 11 + 13 + 17 + 19);
        case 29:
            return kRadixRoots + 2 * (9 + 11 + 13 + 17 + 19 + 23);
        case 31:
            return kRadixRoots + 2 * (9 + 11 + 13 + 17 + 19 + 23 + 29);
        default:
            return nullptr;
    }
}

const double* fixed_roots(std::size_t n) {
    if (n < 6 || n % 2 != 0) return nullptr;
    if ((n & (n - 1)) != 0)
        return n <= kShortRootsMax ? kShortRoots + 2 * std::size_t{kShortStart[n / 2]} : nullptr;
    if (n < 8 || n > kFixedRootsMax) return nullptr;
    // The tables before n's, of m = 8 .. n/2, hold n - 8 values.
    static_assert(sizeof(kRoots) == (2 * kFixedRootsMax - 8) * 2 * sizeof(double));
    return kRoots + 2 * (n - 8);
}

const double* unpack_table(std::size_t n) {
    if (!unpack_listed(n)) return fixed_roots(n);
    return kUnpackRoots + 2 * std::size_t{kUnpackStart[n / 2]};
}

}  // namespace tarvex

// The roots of unity, computed on every kernel set this processor runs, and
// the constant tables of them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "kernel_paths.h"
#include "root_table.h"
#include "under_valgrind.h"

namespace {

// ---- roots of unity ----

// |w[k] - e^(-2 pi i (start + stride k) / n)| per component, in units of
// 2^-52, against long double with the angle reduced exactly in integers.
double worst_root_error(std::size_t n, const std::vector<Complex>& w, std::uint64_t start = 0,
                        std::uint64_t stride = 1) {
    const long double pi = 3.141592653589793238462643383279502884L;
    double worst = 0;
    for (std::size_t k = 0; k < w.size(); ++k) {
        const std::uint64_t m = (start % n + stride % n * (k % n)) % n;
        // The angle, folded to (-pi, pi] so the long double functions stay accurate.
        const std::uint64_t folded = 2 * m <= n ? m : n - m;
        const long double a =
            2 * pi * static_cast<long double>(folded) / static_cast<long double>(n);
        const long double re = std::cos(a), im = 2 * m <= n ? -std::sin(a) : std::sin(a);
        const long double e = std::fmax(std::fabs(re - w[k].re), std::fabs(im - w[k].im));
        const double ulps = static_cast<double>(e / 0x1p-52L);
        if (!(ulps <= worst)) worst = ulps;  // NaN sticks
    }
    return worst;
}

TEST(UnitRoots, AccurateForEveryLengthAndPath) {
    TARVEX_SKIP_UNDER_VALGRIND("fused multiply-add rounding");
    struct Case {
        std::size_t n, count;
    };
    // clang-format off
    const Case cases[] = {{1, 3}, {2, 5}, {3, 3}, {4, 4}, {5, 12}, {7, 7}, {8, 8}, {12, 30},
                          {16, 16}, {17, 40}, {100, 100}, {255, 255}, {512, 256}, {512, 512},
                          {1000, 1000}, {4099, 4099}, {65536, 65536}, {65537, 65537},
                          {1000003, 1000003}, {1u << 20, 1u << 20},
                          // Near the top of 32 bits: 8k overflows 32 bits, not the reduction.
                          {4294967291u, 70000}};
    // clang-format on
    for (const Path& p : paths()) {
        for (const Case& c : cases) {
            std::vector<Complex> w(c.count);
            p.unit_roots(c.n, c.count, w.data());
            const double worst = worst_root_error(c.n, w);
            EXPECT_TRUE(worst <= 1.0) << p.name << " n=" << c.n << ": " << worst;
        }
    }
}

TEST(UnitRoots, StridedRootsAreAsAccurate) {
    TARVEX_SKIP_UNDER_VALGRIND("fused multiply-add rounding");
    struct Case {
        std::size_t n, start, stride, count;
    };
    // clang-format off
    const Case cases[] = {{8, 0, 3, 20}, {40, 5, 7, 37}, {1000, 0, 9, 333}, {65537, 11, 64, 2000},
                          {1u << 20, 0, 7 * 512, 300}, {1000002, 3, 999999, 5000},
                          {4294967291u, 0, 1u << 31, 100}};
    // clang-format on
    for (const Path& p : paths()) {
        for (const Case& c : cases) {
            std::vector<Complex> w(c.count);
            p.k->strided_roots(c.n, c.start, c.stride, c.count, w.data());
            const double worst = worst_root_error(c.n, w, c.start, c.stride);
            EXPECT_TRUE(worst <= 1.0)
                << p.name << " n=" << c.n << " stride=" << c.stride << ": " << worst;
        }
    }
}

TEST(UnitRoots, SameBitsWhateverTheCountAndRepeatPastN) {
    TARVEX_SKIP_UNDER_VALGRIND("fused multiply-add rounding");
    for (const Path& p : paths()) {
        for (std::size_t n : {6u, 40u, 512u, 1000u, 65537u}) {
            std::vector<Complex> all(3 * n + 5), some(n / 3 + 1);
            p.unit_roots(n, all.size(), all.data());
            p.unit_roots(n, some.size(), some.data());
            for (std::size_t k = 0; k < some.size(); ++k)
                ASSERT_TRUE(same_bits(some[k].re, all[k].re) && same_bits(some[k].im, all[k].im))
                    << p.name << " n=" << n << " k=" << k;
            for (std::size_t k = n; k < all.size(); ++k)
                ASSERT_TRUE(same_bits(all[k].re, all[k - n].re) &&
                            same_bits(all[k].im, all[k - n].im))
                    << p.name << " n=" << n << " k=" << k;
        }
    }
}

// Whether v is the double nearest to x, a long double whose own error, about
// a hundredth of an ulp of v, is allowed for; a value one ulp off is not
// (an exact zero may be off by as much as x is).
bool rounded_from(double v, long double x) {
    const long double half_ulp =
        (std::nextafter(std::fabs(v), kInf) - std::fabs(v)) / 2.0L * (1 + 1.0L / 32);
    return std::fabs(x - v) <= std::fmax(half_ulp, 0x1p-60L);
}

// e^(-2 pi i i / n) for n even, in long double: quarter turns past the
// first quadrant where 4 divides n, half turns and cos(pi - a) = -cos a where
// it does not; in the first quadrant, past the first octant, from the angle
// left to pi/2, where the long double functions stay accurate.
void reference_root(std::size_t n, std::size_t i, long double& re, long double& im) {
    const long double pi = 3.141592653589793238462643383279502884L;
    const bool fours = n % 4 == 0;
    const std::size_t part = fours ? n / 4 : n / 2;
    const std::size_t turns = fours && i <= part ? 0 : i / part, k = i - turns * part;
    const bool back = fours ? 8 * k > n : 4 * k > n;
    const std::size_t j = back ? part - k : k;
    // Past an eighth of a turn (only where 4 does not divide n) from the
    // angle left to a quarter turn, where cos a is small.
    const long double a = 2 * pi * static_cast<long double>(j) / static_cast<long double>(n);
    const long double left =
        pi * static_cast<long double>(n - 4 * j) / static_cast<long double>(2 * n);
    re = 8 * j > n ? std::sin(left) : std::cos(a);
    im = 8 * j > n ? -std::cos(left) : -std::sin(a);
    if (back && fours) {  // cos a = sin(pi/2 - a), sin a = cos(pi/2 - a)
        const long double c = re;
        re = -im;
        im = -c;
    } else if (back) {  // cos a = -cos(pi - a)
        re = -re;
    }
    for (std::size_t turn = 0; turn < turns; ++turn) {
        const long double was = re;
        re = fours ? im : -re;  // times -i, or times -1
        im = fours ? -was : -im;
    }
}

// The constant roots: the whole circle, correctly rounded, the same bits as
// the table of twice the length holds at every other index, and there only
// for the powers of two from 8 to the largest and the even lengths from 6 to
// the largest short one.
TEST(FixedRoots, CorrectlyRoundedAndOnlyForShortLengths) {
    TARVEX_SKIP_UNDER_VALGRIND("its long double reference runs at double precision");
    const auto tabled = [](std::size_t n) {
        return n >= 6 && n % 2 == 0 &&
               (n <= tarvex::kShortRootsMax || (n <= tarvex::kFixedRootsMax && (n & (n - 1)) == 0));
    };
    for (std::size_t n = 6; n <= tarvex::kFixedRootsMax; n += 2) {
        if (!tabled(n)) continue;
        const double* t = tarvex::fixed_roots(n);
        ASSERT_NE(t, nullptr) << n;
        for (std::size_t i = 0; i < n; ++i) {
            long double re, im;
            reference_root(n, i, re, im);
            ASSERT_TRUE(rounded_from(t[2 * i], re) && rounded_from(t[2 * i + 1], im))
                << "n=" << n << " i=" << i;
        }
        if (!tabled(2 * n)) continue;
        const double* twice = tarvex::fixed_roots(2 * n);
        for (std::size_t k = 0; k < n; ++k)
            ASSERT_TRUE(same_bits(t[2 * k], twice[4 * k]) &&
                        same_bits(t[2 * k + 1], twice[4 * k + 1]))
                << "n=" << n << " k=" << k;
    }
    for (std::size_t n : {0u, 1u, 2u, 4u, 15u, 258u, 1000u, 4097u, 8192u})
        EXPECT_EQ(tarvex::fixed_roots(n), nullptr) << n;
}

// The unpacking's quarter circles: the whole circle's where there is one,
// correctly rounded where not, for exactly the longer even lengths to the longest
// whose half has no prime factor above 31.
TEST(UnpackTable, CorrectlyRoundedForTheSmoothEvenLengths) {
    TARVEX_SKIP_UNDER_VALGRIND("its long double reference runs at double precision");
    const auto smooth_half = [](std::size_t n) {
        std::size_t rest = n / 2;
        for (std::size_t p = 2; p <= 31; ++p)
            while (rest % p == 0) rest /= p;
        return rest == 1;
    };
    for (std::size_t n = 1; n <= tarvex::kFixedRootsMax + 2; ++n) {
        const double* t = tarvex::unpack_table(n);
        const double* whole = tarvex::fixed_roots(n);
        const bool listed = n % 2 == 0 && n > tarvex::kShortRootsMax &&
                            n <= tarvex::kUnpackRootsMax && smooth_half(n);
        if (whole != nullptr || !listed) {
            ASSERT_EQ(t, whole) << n;
            continue;
        }
        ASSERT_NE(t, nullptr) << n;
        for (std::size_t i = 0; i <= n / 4; ++i) {
            long double re, im;
            reference_root(n, i, re, im);
            ASSERT_TRUE(rounded_from(t[2 * i], re) && rounded_from(t[2 * i + 1], im))
                << "n=" << n << " i=" << i;
        }
    }
}

// The radices' own roots: cos and sin of 2 pi t / r, correctly rounded, for
// the radices that read them and no other.
TEST(RadixRoots, CorrectlyRoundedForTheOddRadicesAbove7) {
    TARVEX_SKIP_UNDER_VALGRIND("its long double reference runs at double precision");
    const long double pi = 3.141592653589793238462643383279502884L;
    // The unrolled passes' radices, then the loop passes' primes.
    for (std::size_t r :
         {9u,  11u, 13u, 17u, 19u, 23u, 29u, 31u, 37u,  41u,  43u,  47u,  53u,  59u,
          61u, 67u, 71u, 73u, 79u, 83u, 89u, 97u, 101u, 103u, 107u, 109u, 113u, 127u}) {
        const double* t = tarvex::radix_roots(r);
        ASSERT_NE(t, nullptr) << r;
        for (std::size_t q = 0; q < r; ++q) {
            // The reference from the angle within half a turn, as its error
            // grows with the angle: sin(2 pi (r - q) / r) = -sin(2 pi q / r).
            const bool back = 2 * q > r;
            const long double a =
                2 * pi * static_cast<long double>(back ? r - q : q) / static_cast<long double>(r);
            ASSERT_TRUE(rounded_from(t[2 * q], std::cos(a)) &&
                        rounded_from(t[2 * q + 1], back ? -std::sin(a) : std::sin(a)))
                << "r=" << r << " t=" << q;
        }
    }
    for (std::size_t r : {0u, 3u, 7u, 15u, 21u, 35u, 39u, 38u, 125u, 131u})
        EXPECT_EQ(tarvex::radix_roots(r), nullptr) << r;
}

}  // namespace

// Primality and the smallest generators, across the compile-time table of
// generators and past its end, against trial division and the definition.
#include "number_theory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

bool by_trial_division(std::uint64_t n) {
    if (n < 2) return false;
    for (std::uint64_t d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

// Whether g has order p - 1 mod the prime p.
bool generates(std::uint64_t g, std::uint64_t p) {
    std::uint64_t power = 1;
    for (std::uint64_t e = 1; e < p - 1; ++e) {
        power = power * g % p;
        if (power == 1) return false;
    }
    return true;
}

TEST(NumberTheory, PrimesAndGeneratorsOnBothSidesOfTheTable) {
    for (std::uint64_t n = 0; n < 9000; ++n) {
        ASSERT_EQ(tarvex::is_prime(n), by_trial_division(n)) << n;
        if (n < 3 || !by_trial_division(n)) continue;
        const std::uint64_t g = tarvex::smallest_generator(n);
        ASSERT_TRUE(generates(g, n)) << n;
        for (std::uint64_t smaller = 2; smaller < g; ++smaller)
            ASSERT_FALSE(generates(smaller, n)) << n << " " << smaller;
    }
}

}  // namespace

// Integer arithmetic that the plans need: factorisation by trial division,
// primality, modular powers and generators. Lengths are below 2^32, where
// trial division takes at most 2^16 steps.
#ifndef TARVEX_NUMBER_THEORY_H
#define TARVEX_NUMBER_THEORY_H

#include <cstdint>

namespace tarvex {

struct PrimePower {
    std::uint64_t prime;
    int exponent;
};

// The distinct primes below 2^64 number at most 15.
constexpr int kMaxPrimeFactors = 15;

// The smallest prime factor of n >= 2 that is at least from, given that n
// has none below from (from >= 2); n itself when n is prime.
std::uint64_t smallest_prime_factor(std::uint64_t n, std::uint64_t from = 2);

// The factorisation of n >= 1 into out, primes increasing; returns how many.
int prime_factors(std::uint64_t n, PrimePower* out);

bool is_prime(std::uint64_t n);

// b^e mod p, for p < 2^32.
std::uint64_t pow_mod(std::uint64_t b, std::uint64_t e, std::uint64_t p);

// The smallest generator of the multiplicative group mod the odd prime p.
std::uint64_t smallest_generator(std::uint64_t p);

}  // namespace tarvex

#endif

#include "number_theory.h"

namespace tarvex {

std::uint64_t smallest_prime_factor(std::uint64_t n, std::uint64_t from) {
    if (from <= 2) {
        if (n % 2 == 0) return 2;
        from = 3;
    }
    // 64 bits: f * f must not wrap for n near 2^32 on a 32-bit build.
    for (std::uint64_t f = from | 1; f * f <= n; f += 2) {
        if (n % f == 0) return f;
    }
    return n;
}

int prime_factors(std::uint64_t n, PrimePower* out) {
    int count = 0;
    for (std::uint64_t f = 2; n > 1;) {
        f = smallest_prime_factor(n, f);
        int e = 0;
        for (; n % f == 0; n /= f) ++e;
        out[count++] = {f, e};
    }
    return count;
}

bool is_prime(std::uint64_t n) { return n >= 2 && smallest_prime_factor(n) == n; }

std::uint64_t pow_mod(std::uint64_t b, std::uint64_t e, std::uint64_t p) {
    std::uint64_t r = 1;
    b %= p;
    while (e > 0) {
        if (e & 1) r = r * b % p;
        b = b * b % p;
        e >>= 1;
    }
    return r;
}

// g generates the group when g^(L/f) != 1 for every prime f dividing L = p - 1.
std::uint64_t smallest_generator(std::uint64_t p) {
    const std::uint64_t l = p - 1;
    PrimePower factors[kMaxPrimeFactors];
    const int count = prime_factors(l, factors);
    for (std::uint64_t g = 2;; ++g) {
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) ok = pow_mod(g, l / factors[i].prime, p) != 1;
        if (ok) return g;
    }
}

}  // namespace tarvex

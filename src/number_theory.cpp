#include "number_theory.h"

namespace tarvex {

namespace {

// The functions of the header, written for the compiler to run as well: the
// table of generators below is made from them.
constexpr std::uint64_t least_factor(std::uint64_t n, std::uint64_t from) {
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

constexpr int factors_of(std::uint64_t n, PrimePower* out) {
    int count = 0;
    for (std::uint64_t f = 2; n > 1;) {
        f = least_factor(n, f);
        int e = 0;
        for (; n % f == 0; n /= f) ++e;
        out[count++] = {f, e};
    }
    return count;
}

constexpr std::uint64_t power_mod(std::uint64_t b, std::uint64_t e, std::uint64_t p) {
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
constexpr std::uint64_t search_generator(std::uint64_t p) {
    const std::uint64_t l = p - 1;
    PrimePower factors[kMaxPrimeFactors]{};
    const int count = factors_of(l, factors);
    for (std::uint64_t g = 2;; ++g) {
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) ok = power_mod(g, l / factors[i].prime, p) != 1;
        if (ok) return g;
    }
}

// The smallest generators of the odd primes below kTableMax, at (p - 1) / 2
// (0 where that is not a prime), worked out by the compiler: the search
// takes a modular power per prime factor of p - 1 and candidate, dozens of
// dependent divisions each, which cost a call of a few hundred samples a
// quarter of its time (2 x 191, whose generator is 19).
constexpr std::uint64_t kTableMax = 8192;

struct GeneratorTable {
    std::uint8_t g[kTableMax / 2];
};

constexpr GeneratorTable kGenerators = [] {
    GeneratorTable t{};
    for (std::uint64_t p = 3; p < kTableMax; p += 2) {
        if (least_factor(p, 3) != p) continue;
        const std::uint64_t g = search_generator(p);
        if (g > 255) throw "a generator past a byte";  // then not a constant expression
        t.g[(p - 1) / 2] = static_cast<std::uint8_t>(g);
    }
    return t;
}();

}  // namespace

std::uint64_t smallest_prime_factor(std::uint64_t n, std::uint64_t from) {
    return least_factor(n, from);
}

int prime_factors(std::uint64_t n, PrimePower* out) { return factors_of(n, out); }

bool is_prime(std::uint64_t n) {
    // The table has a generator exactly at the odd primes below kTableMax.
    if (n < kTableMax) return n == 2 || (n % 2 == 1 && kGenerators.g[(n - 1) / 2] != 0);
    return least_factor(n, 2) == n;
}

std::uint64_t pow_mod(std::uint64_t b, std::uint64_t e, std::uint64_t p) {
    return power_mod(b, e, p);
}

std::uint64_t smallest_generator(std::uint64_t p) {
    return p < kTableMax ? kGenerators.g[(p - 1) / 2] : search_generator(p);
}

}  // namespace tarvex

// Short odd primes by Rader's correlation done directly, without transforms:
// with g a generator mod p, h = (p - 1) / 2 and the samples and roots taken
// in the order of the powers of g, the bins X[g^a], a < h, which with their
// conjugates are all of them, are two real correlations of length h, about
// p^2 / 2 multiply-adds on consecutive table entries. Up to kShortPrimeMax
// the tables and the result live on the stack.
#ifndef TARVEX_SHORT_PRIME_H
#define TARVEX_SHORT_PRIME_H

#include <cstddef>
#include <cstdint>

#include "complex.h"

namespace tarvex {

struct Kernels;

// The largest prime the direct correlation serves.
constexpr std::size_t kShortPrimeMax = 251;

// true when p is an odd prime up to kShortPrimeMax.
bool short_prime_applies(std::size_t p);

// The largest prime whose powers of g are constants: the direct
// correlations' primes (short_pair.h's reach past kShortPrimeMax), where
// making them took as long as the roots.
constexpr std::size_t kConstantPowersMax = 509;

// The powers g^i mod p, i < (p-1)/2, of the smallest generator g of the odd
// prime p, as constants, for odd primes up to kConstantPowersMax; null
// otherwise.
const std::uint16_t* short_prime_powers(std::size_t p);

// The bins X[0 .. (p-1)/2] of the real samples x[0 .. p-1] into half, for p
// that short_prime_applies to.
void short_prime_run(const Kernels& k, const double* x, std::size_t p, Complex* half);

// A length n = q p, q prime to p, as the q sequences x[(p a + q b) mod n],
// b < p, each by its direct correlation, sharing their tables: with Y_a
// their transforms, X[k] = sum_a W_q^(a k) Y_a[k mod p]. An even q (up to
// kShortGroupMax, q p up to kEvenGroupLength) sums q products a bin; an odd
// one (up to kOddGroupMax) takes the q-point DFT of each residue k mod p
// with the terms of a and q - a folded, a quarter of the work. Up to
// kShortGroupLength samples, every table and part on the stack.
constexpr std::size_t kShortGroupMax = 8;
constexpr std::size_t kOddGroupMax = 31;
// An odd q takes primes p from kOddGroupPrimeMin: with 11 and 13 the groups
// lost to the unrolled passes at every length measured.
constexpr std::size_t kOddGroupPrimeMin = 17;
constexpr std::size_t kEvenGroupLength = 512;
constexpr std::size_t kShortGroupLength = 1024;

// true when short_group_run serves q p: p an odd prime that
// short_prime_applies to, and q even from 2 to kShortGroupMax with p above
// kMaxRadix (the smaller ones' unrolled passes are faster) and q p at most
// kEvenGroupLength, or q odd from 3 to kOddGroupMax, prime to p, with p from
// kOddGroupPrimeMin and q p at most kShortGroupLength.
bool short_group_applies(std::size_t q, std::size_t p);

// The q of n = q p that short_group_applies to, 0 when there is none; by
// divisions by constants and a table, where factorising would cost a short
// call a sixth of its time.
std::size_t short_group_factor(std::size_t n);

// The bins X[0 .. n/2] of the real samples x[0 .. n-1], n = q p, into half.
void short_group_run(const Kernels& k, const double* x, std::size_t q, std::size_t p,
                     Complex* half);

}  // namespace tarvex

#endif

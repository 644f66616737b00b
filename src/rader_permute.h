// Rader's permutations: the samples and roots put in the order of the powers
// of a generator g mod p, and the bins read back out of it. perm[d] = g^d mod
// p for d < h = (p - 1) / 2 (generator_powers, kernels.h); since g^(d + h) =
// -g^d, the second half of the order is p - perm[d].
#ifndef TARVEX_RADER_PERMUTE_H
#define TARVEX_RADER_PERMUTE_H

#include <cstddef>
#include <cstdint>

namespace tarvex {

// Of the pair e, p - e (0 < e < p), the one at most (p-1)/2 as bin, and flip
// 1 when that is p - e; arithmetic rather than a branch, since which one it
// is follows no pattern along the powers of g.
struct Folded {
    std::size_t bin, flip;
};
inline Folded fold(std::size_t e, std::size_t p) {
    const std::size_t flip = static_cast<std::size_t>(2 * e > p);
    return {e + flip * (p - 2 * e), flip};
}

// y[d] = x[e] - level and y[d+h] = x[p - e] - level for e = perm[d], and
// r[d], r[d+h] = cos(2 pi e / p) -+ sin(2 pi e / p) from roots[t] = W_p^t for
// t <= h: e and p - e share the cosine and negate the sine.
void gather(const double* x, std::size_t p, const std::uint32_t* perm, const double* roots,
            double level, double* y, double* r);

// The y of a further sequence, at the places gather puts the first's.
void gather_more(const double* x, std::size_t p, const std::uint32_t* perm, double level,
                 double* y);

// gather_more's y, and gather's r where r is not null, for the sequence u_a[b]
// = x[(p a + q b) mod n] of the prime-factor map of n = q p (a < q), read
// from x itself.
void gather_sequence(const double* x, std::size_t q, std::size_t a, std::size_t p,
                     const std::uint32_t* perm, const double* roots, double level, double* y,
                     double* r);

// The bins X[0 .. (p-1)/2] into out from cf, the correlation as the last
// half-length transform leaves it (cf[2j] = c[2j]/2, cf[2j+1] = -c[2j+1]/2),
// with x0 the first sample and sum = X[0]: X[t] for t = min(g^a, p - g^a),
// a < h, with the conjugate when g^a is the larger.
void scatter(const double* cf, double x0, double sum, std::size_t p, const std::uint32_t* perm,
             double* out);

// The samples of the halves of the split correlation (rader_split.h), with
// y as gather puts it, for d < h: sums[d], differences[d] = y[d] + y[d+h],
// y[d] - y[d+h].
void gather_samples(const double* x, std::size_t p, const std::uint32_t* perm, double level,
                    double* sums, double* differences);

// Their angles, for d < h: cos (sines false) or sin (sines true) of
// 2 pi g^d / p into angles[d], from roots[t] = W_p^t for t <= h.
void gather_angles(std::size_t p, const std::uint32_t* perm, const double* roots, bool sines,
                   double* angles);

// The bins X[0 .. (p-1)/2] into out, as scatter puts them, from the halves'
// correlations as the last half-length transform leaves them (cf[2j] =
// c[2j]/2, cf[2j+1] = -c[2j+1]/2): c the cosines' and s the sines'.
void scatter_halves(const double* c, const double* s, double x0, double sum, std::size_t p,
                    const std::uint32_t* perm, double* out);

}  // namespace tarvex

#endif

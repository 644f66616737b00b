#include "rader_permute.h"

#include <cstdint>
#include <cstring>

namespace tarvex {

namespace {

// From kPrefetchMin up, x and the roots lie beyond the L2 cache, and each
// step of the gather waits on three loads at places that follow no pattern;
// asking for them kAhead steps early overlaps those waits. Below it the
// requests cost more than they save.
constexpr std::size_t kAhead = 48;
constexpr std::size_t kPrefetchMin = std::size_t{1} << 19;
// The same for the reads of one sequence of the prime-factor map, q samples
// apart, from this q (a few pages apart).
constexpr std::size_t kFarStride = 1024;

// v, negated when negate is 1 (it is 0 or 1): whether it is follows no
// pattern along the powers of g, so that a branch would miss half the time.
// On a 64-bit target the sign bit flips in an integer register, where a
// product with a sign from a table would wait on its load; on a 32-bit one
// the 64 bits would go through memory, and the product is the faster.
inline double negated_if(double v, std::size_t negate) {
    if constexpr (sizeof(std::size_t) == sizeof(std::uint64_t)) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        bits ^= static_cast<std::uint64_t>(negate) << 63;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    } else {
        const double sign[2] = {1.0, -1.0};
        return v * sign[negate];
    }
}

}  // namespace

namespace {

template <bool Level>
void gather_with(const double* x, std::size_t p, const std::uint32_t* perm, const double* roots,
                 double level, double* y, double* r) {
    const std::size_t h = (p - 1) / 2;
    const bool far = p >= kPrefetchMin;
    for (std::size_t d = 0; d < h; ++d) {
        if (far && d + kAhead < h) {
            const std::size_t next = perm[d + kAhead];
            __builtin_prefetch(x + next);
            __builtin_prefetch(x + (p - next));
            __builtin_prefetch(roots + 2 * fold(next, p).bin);
        }
        const std::size_t e = perm[d];
        const Folded f = fold(e, p);
        const double c = roots[2 * f.bin], s = negated_if(roots[2 * f.bin + 1], 1 - f.flip);
        y[d] = Level ? x[e] - level : x[e];
        y[d + h] = Level ? x[p - e] - level : x[p - e];
        r[d] = c - s;
        r[d + h] = c + s;
    }
}

}  // namespace

void gather(const double* x, std::size_t p, const std::uint32_t* perm, const double* roots,
            double level, double* y, double* r) {
    (level != 0.0 ? gather_with<true> : gather_with<false>)(x, p, perm, roots, level, y, r);
}

void gather_more(const double* x, std::size_t p, const std::uint32_t* perm, double level,
                 double* y) {
    const std::size_t h = (p - 1) / 2;
    for (std::size_t d = 0; d < h; ++d) {
        const std::size_t e = perm[d];
        y[d] = x[e] - level;
        y[d + h] = x[p - e] - level;
    }
}

void gather_sequence(const double* x, std::size_t q, std::size_t a, std::size_t p,
                     const std::uint32_t* perm, const double* roots, double level, double* y,
                     double* r) {
    const std::size_t h = (p - 1) / 2, n = q * p, start = p * a;
    // (start + q e) mod n, with start + q e below 2 n.
    const auto at = [&](std::size_t e) {
        const std::size_t j = start + q * e;
        return j >= n ? j - n : j;
    };
    // Each read lies q samples or more from the last, in an order that no
    // prefetcher follows: asked for kAhead steps early where they are that far.
    const bool far = q >= kFarStride;
    for (std::size_t d = 0; d < h; ++d) {
        if (far && d + kAhead < h) {
            const std::size_t next = perm[d + kAhead];
            __builtin_prefetch(x + at(next));
            __builtin_prefetch(x + at(p - next));
        }
        const std::size_t e = perm[d];
        y[d] = x[at(e)] - level;
        y[d + h] = x[at(p - e)] - level;
    }
    if (r == nullptr) return;
    for (std::size_t d = 0; d < h; ++d) {
        const Folded f = fold(perm[d], p);
        const double c = roots[2 * f.bin], s = negated_if(roots[2 * f.bin + 1], 1 - f.flip);
        r[d] = c - s;
        r[d + h] = c + s;
    }
}

// Re c[a] = (c'[a] + c'[a+h]) / 2 and Im c[a] = (c'[a] - c'[a+h]) / 2 of the
// real correlation c' (rader.cpp), whose odd entries come out negated.
void scatter(const double* cf, double x0, double sum, std::size_t p, const std::uint32_t* perm,
             double* out) {
    const std::size_t h = (p - 1) / 2;
    const double sign[2] = {1.0, -1.0};
    out[0] = sum;
    out[1] = 0.0;
    for (std::size_t a = 0; a < h; ++a) {
        const double ca = cf[a] * sign[a & 1], cb = cf[a + h] * sign[(a + h) & 1];
        const Folded f = fold(perm[a], p);
        out[2 * f.bin] = x0 + (ca + cb);
        out[2 * f.bin + 1] = negated_if(ca - cb, f.flip);
    }
}

namespace {

template <bool Level>
void gather_samples_with(const double* x, std::size_t p, const std::uint32_t* perm, double level,
                         double* sums, double* differences) {
    const std::size_t h = (p - 1) / 2;
    const bool far = p >= kPrefetchMin;
    for (std::size_t d = 0; d < h; ++d) {
        if (far && d + kAhead < h) {
            const std::size_t next = perm[d + kAhead];
            __builtin_prefetch(x + next);
            __builtin_prefetch(x + (p - next));
        }
        const std::size_t e = perm[d];
        const double a = x[e], b = x[p - e];
        sums[d] = Level ? (a - level) + (b - level) : a + b;
        differences[d] = a - b;  // the level cancels
    }
}

template <bool Sines>
void gather_angles_with(std::size_t p, const std::uint32_t* perm, const double* roots,
                        double* angles) {
    const std::size_t h = (p - 1) / 2;
    const bool far = p >= kPrefetchMin;
    for (std::size_t d = 0; d < h; ++d) {
        if (far && d + kAhead < h) __builtin_prefetch(roots + 2 * fold(perm[d + kAhead], p).bin);
        const Folded f = fold(perm[d], p);
        angles[d] = Sines ? negated_if(roots[2 * f.bin + 1], 1 - f.flip) : roots[2 * f.bin];
    }
}

}  // namespace

// The samples and the angles in loops of their own: each waits on loads at
// places that follow no pattern, and two streams of stores a loop keep more
// of those loads in flight than four.
void gather_samples(const double* x, std::size_t p, const std::uint32_t* perm, double level,
                    double* sums, double* differences) {
    (level != 0.0 ? gather_samples_with<true> : gather_samples_with<false>)(x, p, perm, level, sums,
                                                                            differences);
}

void gather_angles(std::size_t p, const std::uint32_t* perm, const double* roots, bool sines,
                   double* angles) {
    (sines ? gather_angles_with<true> : gather_angles_with<false>)(p, perm, roots, angles);
}

// X[g^a] = x0 + C[a] - i S[a], C[a] = sum_b s[b] cos(2 pi g^(a+b) / p) and
// S[a] = sum_b d[b] sin(2 pi g^(a+b) / p), b < h.
void scatter_halves(const double* c, const double* s, double x0, double sum, std::size_t p,
                    const std::uint32_t* perm, double* out) {
    const std::size_t h = (p - 1) / 2;
    const double sign[2] = {2.0, -2.0};  // the halving undone, exactly
    out[0] = sum;
    out[1] = 0.0;
    for (std::size_t a = 0; a < h; ++a) {
        const double ca = c[a] * sign[a & 1], sa = s[a] * sign[a & 1];
        const Folded f = fold(perm[a], p);
        out[2 * f.bin] = x0 + ca;
        out[2 * f.bin + 1] = negated_if(sa, 1 - f.flip);
    }
}

}  // namespace tarvex

#include "prime_factor_map.h"

#include "kernels.h"
#include "rader_permute.h"

namespace tarvex {

void split_sequences(const double* x, std::size_t q, std::size_t p, double* u) {
    const std::size_t n = q * p;
    for (std::size_t a = 0; a < q; ++a) {
        // Runs of stride q between the wraps past n.
        double* ua = u + a * p;
        std::size_t j = p * a % n, b = 0;
        while (b < p) {
            for (; j < n && b < p; j += q) ua[b++] = x[j];
            j -= n;
        }
    }
}

namespace {

// t mod q by a product with 1/q, which is off by at most one, put right
// without a branch.
std::size_t residue(std::size_t t, std::size_t q, double inv) {
    const std::size_t d = static_cast<std::size_t>(static_cast<double>(t) * inv);
    std::size_t r = t - d * q;  // in (-q, 2q), modulo 2^64
    r += q & (0 - (r >> (sizeof(r) * 8 - 1)));
    return r >= q ? r - q : r;
}

// Which of k and n - k is at most n/2 follows no pattern, so it is chosen
// without a branch. Q is q when known at compile time (2, the common case,
// which then unrolls and stays in registers), else 0.
template <std::size_t Q>
void combine(const double* cf, std::size_t stride, const double* u0, const double* sum,
             const double* w, std::size_t group, std::size_t p, const std::uint32_t* perm,
             double* cur_room, double* out, double* top, const Kernels& kernels,
             const MixedPlan* dft, double* dft_tw) {
    const std::size_t q = Q != 0 ? Q : group;
    double local[Q != 0 ? 2 * Q : 1];
    double* cur = Q != 0 ? local : cur_room;
    const std::size_t n = q * p, h = (p - 1) / 2, half = n / 2, pq = p % q;
    const double inv = 1.0 / static_cast<double>(q);
    const double sign[2] = {1.0, -1.0};
    const auto emit = [&](std::size_t t) {
        if constexpr (Q == 2) {
            // k = t and t + p, of which the second folds to p - t: with
            // s = (-1)^t, X[t] = U_0 + s U_1 and X[p - t] = conj(U_0 - s U_1).
            const double s = sign[t & 1];
            const double re = cur[2] * s, im = cur[3] * s;
            double* far = t == 0 ? top : out + 2 * (p - t);  // X[p] is the top bin
            out[2 * t] = cur[0] + re;
            out[2 * t + 1] = cur[1] + im;
            far[0] = cur[0] - re;
            far[1] = im - cur[1];
            return;
        }
        const std::size_t ct = residue(t, q, inv);
        for (std::size_t a = 1, c = ct; a < q; ++a, c = c + ct >= q ? c + ct - q : c + ct) {
            const double re = cur[2 * a], im = cur[2 * a + 1];
            cur[2 * a] = re * w[2 * c] - im * w[2 * c + 1];
            cur[2 * a + 1] = re * w[2 * c + 1] + im * w[2 * c];
        }
        // The DFT's bin step, as a transform or as direct sums.
        const double* f =
            dft != nullptr ? kernels.run_mixed(*dft, dft_tw, cur, cur, cur + 2 * q) : nullptr;
        std::size_t k = t, step = 0;  // step = p j mod q
        for (std::size_t j = 0; j < q;
             ++j, k += p, step = step + pq >= q ? step + pq - q : step + pq) {
            double re, im;
            if (f != nullptr) {
                re = f[2 * step];
                im = f[2 * step + 1];
            } else {
                re = cur[0];
                im = cur[1];
                for (std::size_t a = 1, c = step; a < q;
                     ++a, c = c + step >= q ? c + step - q : c + step) {
                    re += cur[2 * a] * w[2 * c] - cur[2 * a + 1] * w[2 * c + 1];
                    im += cur[2 * a] * w[2 * c + 1] + cur[2 * a + 1] * w[2 * c];
                }
            }
            const std::size_t flip = static_cast<std::size_t>(k > half);
            const std::size_t bin = k + flip * (n - 2 * k);
            double* at = bin == half ? top : out + 2 * bin;
            at[0] = re;
            at[1] = im * sign[flip];
        }
    };
    for (std::size_t a = 0; a < q; ++a) {
        cur[2 * a] = sum[a];
        cur[2 * a + 1] = 0.0;
    }
    emit(0);
    for (std::size_t i = 0; i < h; ++i) {
        const double alt = sign[i & 1], rest = sign[(i + h) & 1];
        const Folded f = fold(perm[i], p);
        for (std::size_t a = 0; a < q; ++a) {
            const double ca = cf[a * stride + i] * alt, cb = cf[a * stride + i + h] * rest;
            cur[2 * a] = u0[a] + (ca + cb);
            cur[2 * a + 1] = (ca - cb) * sign[f.flip];
        }
        emit(f.bin);
    }
}

}  // namespace

void combine_sequences(const Kernels& k, const double* cf, std::size_t stride, const double* u0,
                       const double* sum, const double* w, std::size_t q, std::size_t p,
                       const std::uint32_t* perm, const MixedPlan* dft, double* dft_tw, double* cur,
                       double* out, double* top) {
    (q == 2 ? combine<2> : combine<0>)(cf, stride, u0, sum, w, q, p, perm, cur, out, top, k, dft,
                                       dft_tw);
}

}  // namespace tarvex

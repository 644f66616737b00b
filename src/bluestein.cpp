// Bluestein's algorithm. With c_j = e^(-i pi j^2 / n), jk = (j^2 + k^2 - (k-j)^2)/2
// turns the DFT into a convolution:
//   X[k] = c_k sum_j (x_j c_j) conj(c_(k-j)),
// computed cyclically at a smooth length M >= n + bins - 1, which is large
// enough that the chirp indices k - j in -(n-1) .. bins-1 never wrap onto each
// other. Only bins outputs are needed (half the spectrum for real input), so
// M is about 1.5 n rather than 2 n.
//
// The chirp's angles j^2 mod 2n are reduced exactly in 64-bit integers, and
// its values are read from one table of the 2n-th roots of unity.
//
// The convolution is of x - level (rader.h's level_of), whose transform
// differs only at bin 0, by n level (exact): its rounding grows with the
// norm of what it convolves, of which an offset in the samples makes most.
#include "bluestein.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "align.h"
#include "kernels.h"
#include "mixed_radix.h"
#include "rader.h"

namespace tarvex {

namespace {

// Reads e^(-i pi t / n) for 0 <= t < 2n from tab[t] = that root for t < n.
struct Chirp {
    const double* tab;
    std::uint64_t n;
    void get(std::uint64_t t, double& re, double& im) const {
        if (t < n) {
            re = tab[2 * t];
            im = tab[2 * t + 1];
        } else {
            re = -tab[2 * (t - n)];
            im = -tab[2 * (t - n) + 1];
        }
    }
};

// Steps j^2 mod 2n through j = 0, 1, 2, ...
struct SquareIndex {
    std::uint64_t t = 0, step = 1, mod;
    explicit SquareIndex(std::uint64_t n) : mod(2 * n) {}
    std::uint64_t next() {
        const std::uint64_t now = t;
        t += step;
        if (t >= mod) t -= mod;
        step += 2;
        if (step >= mod) step -= mod;
        return now;
    }
};

}  // namespace

std::size_t smooth_length(std::size_t min) {
    const std::uint64_t target = min < 2 ? 2 : min;
    std::uint64_t best = UINT64_MAX;
    for (std::uint64_t f7 = 1; f7 < best; f7 *= 7) {
        for (std::uint64_t f5 = f7; f5 < best; f5 *= 5) {
            for (std::uint64_t f3 = f5; f3 < best; f3 *= 3) {
                std::uint64_t v = 2 * f3;
                while (v < target) v *= 2;
                if (v < best) best = v;
                if (f3 > UINT64_MAX / 3) break;
            }
            if (f5 > UINT64_MAX / 5) break;
        }
        if (f7 > UINT64_MAX / 7) break;
    }
    return best <= SIZE_MAX ? static_cast<std::size_t>(best) : 0;
}

BluesteinPlan bluestein_plan(const Kernels& k, std::size_t n, std::size_t bins) {
    BluesteinPlan plan;
    plan.n = n;
    plan.bins = bins;
    const std::uint64_t need = static_cast<std::uint64_t>(n) + bins;  // >= n + bins - 1, and > bins
    if (need > SIZE_MAX) return plan;
    plan.padded = smooth_length(static_cast<std::size_t>(need));
    if (plan.padded != 0) plan.fft = mixed_plan(k, plan.padded);
    return plan;
}

std::size_t bluestein_doubles(const BluesteinPlan& plan) {
    if (plan.padded == 0) return 0;
    const std::uint64_t buffer = align8(2 * static_cast<std::uint64_t>(plan.padded));
    const std::uint64_t total = 3 * buffer + plan.fft.tw_doubles;
    return total <= SIZE_MAX / sizeof(double) ? static_cast<std::size_t>(total) : 0;
}

double* bluestein_run(const Kernels& k, const BluesteinPlan& plan, const double* x,
                      bool complex_input, double* work) {
    const std::size_t n = plan.n, bins = plan.bins, m = plan.padded;
    const std::size_t buffer = align8(2 * m);
    double* buf[3] = {work, work + buffer, work + 2 * buffer};
    double* tw = work + 3 * buffer;
    mixed_twiddles(k, plan.fft, tw);

    // The 2n-th roots in buf[2]; the kernel b (conj c at k - j mod M) in
    // buf[0]; the chirped input a in buf[1].
    k.unit_roots(2 * n, n, reinterpret_cast<Complex*>(buf[2]));
    const Chirp chirp{buf[2], n};
    double* b = buf[0];
    double* a = buf[1];
    std::memset(b, 0, 2 * m * sizeof(double));
    // Both parts of complex samples carry the offset; real ones have none in
    // their imaginary parts. A loop without a level (most input), which runs
    // as fast as before the level was taken off (the subtraction cost 5% at
    // 1318 points), and one with it.
    const double level = level_of(x, complex_input ? 2 * n : n);
    const auto chirped = [&](auto offset) {
        SquareIndex sq(n);
        for (std::size_t j = 0; j < n; ++j) {
            double cr, ci;
            chirp.get(sq.next(), cr, ci);
            if (j < bins) {
                b[2 * j] = cr;
                b[2 * j + 1] = -ci;
            }
            if (j > 0) {
                b[2 * (m - j)] = cr;
                b[2 * (m - j) + 1] = -ci;
            }
            double xr = complex_input ? x[2 * j] : x[j];
            double xi = complex_input ? x[2 * j + 1] : 0.0;
            if (offset) {
                xr -= level;
                if (complex_input) xi -= level;
            }
            a[2 * j] = xr * cr - xi * ci;
            a[2 * j + 1] = xr * ci + xi * cr;
        }
    };
    if (level != 0.0)
        chirped(std::true_type{});
    else
        chirped(std::false_type{});
    std::memset(a + 2 * n, 0, 2 * (m - n) * sizeof(double));

    // B in one of buf[0], buf[2]; A in buf[1] or the other.
    double* bf = k.run_mixed(plan.fft, tw, b, buf[0], buf[2]);
    double* spare = bf == buf[0] ? buf[2] : buf[0];
    double* af = k.run_mixed(plan.fft, tw, a, buf[1], spare);
    // The inverse transform as conj(forward(conj(A B))) / M.
    k.conj_product(af, bf, m, 1.0 / static_cast<double>(m));
    double* cf = k.run_mixed(plan.fft, tw, af, af, bf);  // B is spent

    // X[k] = c_k conj(cf[k]), with the roots recomputed in a free buffer.
    double* free_buf = cf == buf[0] ? buf[1] : buf[0];
    k.unit_roots(2 * n, n, reinterpret_cast<Complex*>(free_buf));
    const Chirp again{free_buf, n};
    SquareIndex sk(n);
    for (std::size_t bin = 0; bin < bins; ++bin) {
        double cr, ci;
        again.get(sk.next(), cr, ci);
        const double yr = cf[2 * bin], yi = -cf[2 * bin + 1];
        cf[2 * bin] = yr * cr - yi * ci;
        cf[2 * bin + 1] = yr * ci + yi * cr;
    }
    // Left alone without a level, so that a zero bin keeps its sign.
    if (level != 0.0) {
        cf[0] += static_cast<double>(n) * level;
        if (complex_input) cf[1] += static_cast<double>(n) * level;
    }
    return cf;
}

}  // namespace tarvex

// What the kernel tests share: every kernel set this processor runs, with the
// export's 0/1/other selector, and comparisons of bits.
#ifndef TARVEX_TESTS_KERNELS_KERNEL_PATHS_H
#define TARVEX_TESTS_KERNELS_KERNEL_PATHS_H

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "cpu.h"
#include "kernels.h"

namespace {

using tarvex::Complex;

tarvex::SpectrumKind kind(std::int32_t type) {
    return type == 0   ? tarvex::SpectrumKind::amplitude
           : type == 1 ? tarvex::SpectrumKind::phase
                       : tarvex::SpectrumKind::zeros;
}

// One kernel set, with the export's 0/1/other selector.
struct Path {
    std::string name;
    const tarvex::Kernels* k;
    void unit_roots(std::size_t n, std::size_t count, Complex* w) const {
        k->unit_roots(n, count, w);
    }
    void write_bins(const Complex* half, std::uint32_t nos, double rate, std::int32_t type,
                    double* spectrum, double* frequency) const {
        k->write_bins(half, nos, rate, kind(type), spectrum, frequency);
    }
    void write_packed_bins(const Complex* z, const Complex* roots, std::uint32_t nos, double rate,
                           std::int32_t type, double* spectrum, double* frequency) const {
        k->write_packed_bins(z, roots, nos, rate, kind(type), spectrum, frequency);
    }
};

// Every kernel set built in that this processor runs; the others are named
// once on standard error as skipped.
[[maybe_unused]] std::vector<Path> paths() {
    std::vector<Path> p;
    static bool told = false;
    for (const tarvex::Kernels* k : tarvex::kernel_sets()) {
        if (tarvex::runs_here(*k))
            p.push_back({k->name, k});
        else if (!told)
            std::fprintf(stderr, "kernel set %s skipped: this processor lacks its instructions\n",
                         k->name);
    }
    told = true;
    return p;
}

// The bins 0 .. (n-1)/2 of x, with the angles reduced exactly in integers.
[[maybe_unused]] std::vector<std::complex<long double>> direct_half(const std::vector<double>& x) {
    const std::size_t n = x.size();
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<std::complex<long double>> w(n);
    for (std::size_t j = 0; j < n; ++j)
        w[j] =
            std::polar(1.0L, -2 * pi * static_cast<long double>(j) / static_cast<long double>(n));
    std::vector<std::complex<long double>> X((n + 1) / 2);
    for (std::size_t k = 0; k < X.size(); ++k) {
        std::complex<long double> sum = 0;
        for (std::size_t j = 0, e = 0; j < n; ++j, e = (e + k) % n)
            sum += static_cast<long double>(x[j]) * w[e];
        X[k] = sum;
    }
    return X;
}

[[maybe_unused]] bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

[[maybe_unused]] constexpr double kDeg = 57.29577951308232;
[[maybe_unused]] const double kInf = std::numeric_limits<double>::infinity();
[[maybe_unused]] const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

#endif

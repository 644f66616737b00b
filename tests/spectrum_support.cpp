#include "spectrum_support.h"

#include <cfloat>
#include <cmath>
#include <random>

#include "tarvex.h"

namespace tarvex_test {

namespace {
constexpr long double kTwoPi = 6.283185307179586476925286766559005768L;

#if LDBL_MANT_DIG > 64
// Where long double is binary128 (AArch64) it is done in software, too slowly
// for the n^2 terms of a direct transform under an emulator. There the sums
// of products are compensated instead: each product split exactly by fma,
// each addition's rounding error kept by two-sum, the errors summed apart,
// which is about as accurate as binary128 sums. This source is
// compiled without contraction, which would break the exact splits.
struct CompensatedSum {
    double sum = 0, error = 0;

    // Adds x (w + w_tail), w_tail the part of a long double root below w.
    void add_product(double x, double w, double w_tail) {
        const double p = x * w;
        const double p_error = std::fma(x, w, -p);
        const double s = sum + p;
        const double back = s - sum;
        error += ((sum - (s - back)) + (p - back)) + p_error + x * w_tail;
        sum = s;
    }
    long double value() const { return static_cast<long double>(sum) + error; }
};
#endif
}  // namespace

Result compute(const std::vector<double>& x, std::int32_t typeOfSpectrum,
               double samplingFrequency) {
    Result r;
    r.spectrum.assign(x.size(), -7.0);
    r.frequency.assign(x.size(), -7.0);
    r.bins = ComputeSpectrum(x.data(), static_cast<std::uint32_t>(x.size()), 0, samplingFrequency,
                             typeOfSpectrum, r.spectrum.data(), r.frequency.data());
    return r;
}

Measured measure(const std::vector<double>& x) {
    Measured m{compute(x, kAmplitude).spectrum, std::vector<std::complex<long double>>(x.size())};
    const Result phase = compute(x, kPhase);
    const long double n = static_cast<long double>(x.size());
    for (std::size_t k = 0; k < x.size(); ++k) {
        // The angle in double: the measured phase carries no more than that.
        const double angle = phase.spectrum[k] * (3.14159265358979323846 / 180);
        const long double magnitude = m.amplitude[k] * (k == 0 ? n : n / 2);
        m.bins[k] = {magnitude * std::cos(angle), magnitude * std::sin(angle)};
    }
    return m;
}

std::vector<double> random_signal(std::size_t n, std::uint64_t seed) {
    // mt19937_64 is specified bit for bit; the distributions of <random> are not.
    std::mt19937_64 bits(seed);
    std::vector<double> x(n);
    for (double& v : x) v = static_cast<double>(bits() >> 11) * 0x1p-52 - 1.0;
    return x;
}

std::complex<long double> root_of_unity(std::uint64_t m, std::uint64_t n) {
    const long double angle =
        kTwoPi * static_cast<long double>(m % n) / static_cast<long double>(n);
    return {std::cos(angle), -std::sin(angle)};
}

std::vector<std::complex<long double>> roots_of_unity(std::size_t s, std::size_t n) {
    // Each root is the product of two from short tables, m = hi B + lo, as
    // sine and cosine in long double are too slow to call n times for large n.
    std::size_t B = 1;
    while (B * B < n) ++B;
    std::vector<std::complex<long double>> lo(B), hi(n / B + 1), w(n);
    for (std::size_t j = 0; j < lo.size(); ++j) lo[j] = root_of_unity(j, n);
    for (std::size_t j = 0; j < hi.size(); ++j) hi[j] = root_of_unity(std::uint64_t{j} * B, n);
    s %= n;
    std::size_t m = 0;  // k s mod n, stepped so that it never overflows
    for (std::size_t k = 0; k < w.size(); ++k) {
        w[k] = hi[m / B] * lo[m % B];
        m += s;
        if (m >= n) m -= n;
    }
    return w;
}

std::vector<std::complex<long double>> reference_dft(const std::vector<double>& x) {
    const std::size_t n = x.size();
    const std::vector<std::complex<long double>> w = roots_of_unity(1, n);
    std::vector<std::complex<long double>> X(n);
#if LDBL_MANT_DIG > 64
    struct Split {
        double re, re_tail, im, im_tail;
    };
    std::vector<Split> parts(n);
    for (std::size_t m = 0; m < n; ++m) {
        const double re = static_cast<double>(w[m].real()), im = static_cast<double>(w[m].imag());
        parts[m] = {re, static_cast<double>(w[m].real() - re), im,
                    static_cast<double>(w[m].imag() - im)};
    }
    // The samples are real: X[n - k] is the conjugate of X[k].
    for (std::size_t k = 0; k <= n / 2; ++k) {
        CompensatedSum re, im;
        std::size_t m = 0;  // k j mod n, stepped so that it never overflows
        for (std::size_t j = 0; j < n; ++j) {
            re.add_product(x[j], parts[m].re, parts[m].re_tail);
            im.add_product(x[j], parts[m].im, parts[m].im_tail);
            m += k;
            if (m >= n) m -= n;
        }
        X[k] = {re.value(), im.value()};
        if (k != 0) X[n - k] = std::conj(X[k]);
    }
#else
    for (std::size_t k = 0; k < n; ++k) {
        long double re = 0, im = 0;
        std::size_t m = 0;  // k j mod n, stepped so that it never overflows
        for (std::size_t j = 0; j < n; ++j) {
            re += x[j] * w[m].real();
            im += x[j] * w[m].imag();
            m += k;
            if (m >= n) m -= n;
        }
        X[k] = {re, im};
    }
#endif
    return X;
}

std::vector<long double> amplitudes(const std::vector<std::complex<long double>>& X) {
    const long double n = static_cast<long double>(X.size());
    std::vector<long double> a(X.size());
    for (std::size_t k = 0; k < X.size(); ++k) a[k] = std::abs(X[k]) * (k == 0 ? 1 : 2) / n;
    return a;
}

double accuracy_bound(std::size_t n) {
    int L = 1;
    while ((std::size_t{1} << L) < n) ++L;
    std::size_t rest = n;
    for (std::size_t p : {2u, 3u, 5u, 7u})
        while (rest % p == 0) rest /= p;
    const double eps = 0x1p-52;
    return rest == 1 ? 4 * eps * (L + 2) : 12 * eps * (L + 4);
}

std::string length_name(std::size_t n) {
    std::string name = "N";  // appended, not operator+, which trips g++ 12's -Wrestrict
    name += std::to_string(n);
    return name;
}

long double angle_difference(long double a, long double b) { return std::remainder(a - b, 360.0L); }

}  // namespace tarvex_test

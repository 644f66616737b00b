// Helpers shared by the unit tests: calls of the export that return vectors,
// deterministic signals, a long-double direct DFT that serves as the
// reference, and the accuracy bound that the library promises.
#ifndef TARVEX_TESTS_SPECTRUM_SUPPORT_H
#define TARVEX_TESTS_SPECTRUM_SUPPORT_H

#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvex_test {

inline constexpr std::int32_t kAmplitude = 0;
inline constexpr std::int32_t kPhase = 1;

// One call of ComputeSpectrum on x (all of it kept), with outputs sized to fit.
struct Result {
    std::int32_t bins = 0;
    std::vector<double> spectrum;
    std::vector<double> frequency;
};
Result compute(const std::vector<double>& x, std::int32_t typeOfSpectrum,
               double samplingFrequency = 1.0);

// The amplitude spectrum of x, and the complex bins that the amplitude and
// phase modes together describe, X[k] = |X[k]| e^(i phase), undoing the 1/n
// and 2/n scaling. Two calls.
struct Measured {
    std::vector<double> amplitude;
    std::vector<std::complex<long double>> bins;
};
Measured measure(const std::vector<double>& x);

// n values uniform in [-1, 1), the same on every platform for a given seed.
std::vector<double> random_signal(std::size_t n, std::uint64_t seed);

// e^(-2 pi i m / n) in long double, m reduced exactly first.
std::complex<long double> root_of_unity(std::uint64_t m, std::uint64_t n);

// e^(-2 pi i k s / n) for k = 0 .. n - 1, every angle reduced exactly.
std::vector<std::complex<long double>> roots_of_unity(std::size_t s, std::size_t n);

// The forward unnormalised DFT of x, directly, in long double (compensated
// double sums where long double is software), with every angle reduced
// exactly (k n mod N in 64-bit integers).
std::vector<std::complex<long double>> reference_dft(const std::vector<double>& x);

// The amplitude spectrum of bins X, scaled 1/n at bin 0 and 2/n elsewhere.
std::vector<long double> amplitudes(const std::vector<std::complex<long double>>& X);

// The relative error bound tau(n) of the amplitude vector in the 2-norm:
// 4 eps (L + 2) when every prime factor of n is 2, 3, 5 or 7, and
// 12 eps (L + 4) otherwise, with eps = 2^-52 and L = max(1, ceil(log2 n)).
double accuracy_bound(std::size_t n);

// ||a - b||_2 / ||b||_2, computed in long double; NaN anywhere gives NaN.
template <class A, class B>
long double relative_error(const std::vector<A>& a, const std::vector<B>& b) {
    long double diff = 0, norm = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        auto d = static_cast<decltype(b[i] - b[i])>(a[i]) - b[i];
        diff += std::norm(std::complex<long double>(d));
        norm += std::norm(std::complex<long double>(b[i]));
    }
    return std::sqrt(diff) / std::sqrt(norm);
}

// "N" and n, to name a parameterised test after its length.
std::string length_name(std::size_t n);

// The difference of two angles in degrees, wrapped into [-180, 180].
long double angle_difference(long double a, long double b);

}  // namespace tarvex_test

#endif

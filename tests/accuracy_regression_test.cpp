// Accuracy held where it stands: at one length of every path of the
// transform, the L2 error of the amplitudes against a long-double direct DFT
// stays within about twice what it is today, for zero-mean input and for
// input with an offset (where Rader's and Bluestein's correlations meet the
// input's mean in every bin). The bounds are twice the larger of the two
// kernel paths' errors, rounded up; a change that loses accuracy at any one
// stage shows here long before it reaches the general bound of accuracy_test.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "spectrum_support.h"
#include "under_valgrind.h"

namespace tarvex_test {
namespace {

struct Case {
    std::size_t n;
    const char* path;
    double zero_mean, offset;  // bounds, in units of 2^-52
    bool evens = false;        // the bounds need W^(2 k) read beside W^k in the last pass
};

class AccuracyHeld : public ::testing::TestWithParam<Case> {};

long double amplitude_error(const std::vector<double>& x) {
    const Result got = compute(x, kAmplitude);
    if (got.bins != static_cast<std::int32_t>(x.size())) return NAN;
    return relative_error(got.spectrum, amplitudes(reference_dft(x)));
}

TEST_P(AccuracyHeld, AmplitudeErrorWithinTwiceTodays) {
    TARVEX_SKIP_UNDER_VALGRIND("its long double reference runs at double precision");
    const Case c = GetParam();
#if defined(__i386__)
    if (c.evens) GTEST_SKIP() << "32-bit x86 makes a last pass's twiddles from W^k alone";
#endif
    std::vector<double> x = random_signal(c.n, 7919 * c.n + 1);
    const long double zero_mean = amplitude_error(x) / 0x1p-52L;
    for (double& v : x) v += 1.0;  // [0, 2): a DC level as large as the signal
    const long double offset = amplitude_error(x) / 0x1p-52L;
    EXPECT_TRUE(zero_mean <= c.zero_mean)
        << c.path << " n=" << c.n << ": zero-mean error " << static_cast<double>(zero_mean)
        << " x 2^-52, bound " << c.zero_mean;
    EXPECT_TRUE(offset <= c.offset)
        << c.path << " n=" << c.n << ": offset error " << static_cast<double>(offset)
        << " x 2^-52, bound " << c.offset;
}

// clang-format off
const Case kCases[] = {
    {8, "packed, a constant circle", 0.25, 0.36},
    {512, "packed powers of two, constant circles", 1.6, 2.5},
    {16384, "a power of two past the constants", 1.9, 2.5},
    {1000, "packed, radix 10 and 5", 1.9, 2.0},
    {2310, "packed, radices 2 to 11", 2.0, 2.1},
    {2187, "odd, radix 9 and 3", 3.0, 3.0},
    {3003, "odd, radices 3 to 13", 2.1, 2.3},
    {31, "Rader, short", 2.8, 2.0},
    {2053, "Rader at p - 1", 3.4, 2.7},
    {4099, "Rader in halves, padded", 3.8, 3.0},
    {1030, "Bluestein, packed", 2.9, 2.2},
    // Offset bounds a quarter above today's (1.05 and 1.20): the convolution
    // of the samples with their offset in gave 1.94 and 2.11.
    {1318, "Bluestein, packed, 2 x 659", 2.9, 1.5},
    {849, "Bluestein, real, 3 x 283", 3.3, 1.5},
    {4106, "prime-factor group, 2 x 2053", 3.6, 2.8},
    {6159, "prime-factor group, 3 x 2053", 3.5, 2.7},
    {6010, "prime-factor group, 10 x 601", 2.9, 2.3},
    {464, "packed, radix 29", 1.7, 1.8},
    {1798, "packed, radices 29 and 31", 2.0, 2.5},
    {57, "odd, radix 19 first", 1.2, 1.3},
    {663, "odd, radix 17 first, then 3 and 13 by listed twiddles", 2.0, 1.9},
    {323, "odd real, levels of 17 and 19 (twiddles by products: 2.2 zero-mean)", 1.7, 1.9},
    {529, "odd real, levels of 23 and 23 (twiddles by products: 2.1 zero-mean)", 1.7, 2.4},
    // A last pass of radix 7 to 14 makes its twiddles from W^k and W^(2 k):
    // zero-mean bounds under the errors from W^k alone, 1.7, 1.5, 1.6 and
    // 2.5 (1.9, 1.8, 1.5 and 2.9 on the baseline set).
    {117, "odd, 9 then 13", 1.45, 2.1, true},
    {234, "packed, 2, 9 then 13", 1.3, 2.5, true},
    {280, "packed, 10 then 14, a constant circle", 1.25, 2.5, true},
    {281, "Rader at p - 1 = 280", 1.9, 2.4, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ComputeSpectrum, AccuracyHeld, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return length_name(p.param.n); });

// The DFT of x[first + stride t], t < m (m's prime factors small), into
// out[0 .. m - 1], in long double, by decimation in time; w[t] = W_n^t and
// m divides n.
void reference_fft(const std::vector<double>& x, std::size_t first, std::size_t stride,
                   std::size_t m, const std::vector<std::complex<long double>>& w,
                   std::complex<long double>* out) {
    if (m == 1) {
        out[0] = x[first];
        return;
    }
    std::size_t p = 2;
    while (m % p != 0) ++p;
    const std::size_t part = m / p, n = w.size(), step = n / m;
    std::vector<std::complex<long double>> parts(m);
    for (std::size_t r = 0; r < p; ++r)
        reference_fft(x, first + r * stride, stride * p, part, w, parts.data() + r * part);
    for (std::size_t k = 0; k < m; ++k) {
        std::complex<long double> sum = 0;
        for (std::size_t r = 0; r < p; ++r) sum += parts[r * part + k % part] * w[r * k % m * step];
        out[k] = sum;
    }
}

// Long smooth lengths, whose passes run group by group past the second-level
// cache, against a long-double transform by decimation (the direct sum would
// take hours); bounds as above.
class LongAccuracyHeld : public ::testing::TestWithParam<Case> {};

TEST_P(LongAccuracyHeld, AmplitudeErrorWithinTwiceTodays) {
    TARVEX_SKIP_UNDER_VALGRIND("its long double reference runs at double precision");
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "long double is not the x87 format: the reference would take minutes";
    const Case c = GetParam();
    const std::vector<std::complex<long double>> w = roots_of_unity(1, c.n);
    std::vector<std::complex<long double>> X(c.n);
    std::vector<double> x = random_signal(c.n, 7919 * c.n + 1);
    for (const bool offset : {false, true}) {
        if (offset)
            for (double& v : x) v += 1.0;
        reference_fft(x, 0, 1, c.n, w, X.data());
        const Result got = compute(x, kAmplitude);
        ASSERT_EQ(got.bins, static_cast<std::int32_t>(c.n));
        const long double error = relative_error(got.spectrum, amplitudes(X)) / 0x1p-52L;
        const double bound = offset ? c.offset : c.zero_mean;
        EXPECT_TRUE(error <= bound)
            << c.path << " n=" << c.n << (offset ? ": offset" : ": zero-mean") << " error "
            << static_cast<double>(error) << " x 2^-52, bound " << bound;
    }
}

// clang-format off
const Case kLongCases[] = {
    {std::size_t{1} << 20, "a power of two, radix 8 and 4", 2.9, 3.4},
    // Bounds within an eighth of today's (1.43 and 1.49 on the AVX-512 set,
    // 1.18 and 1.36 on the baseline set): the long passes' chains of W^(qk)
    // from W^k alone gave 1.73 and 1.66.
    {std::size_t{1} << 21, "a power of two, long passes from W^k and W^(2k)", 1.6, 1.8},
    {1000000, "radices 10 and 5", 4.2, 3.7},
    {1360000, "a radix 17 in the rows of a blocked plan", 2.4, 2.4},
    {1515520, "a long pass of 37 past its full table", 2.4, 2.4},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ComputeSpectrum, LongAccuracyHeld, ::testing::ValuesIn(kLongCases),
                         [](const auto& p) { return length_name(p.param.n); });

}  // namespace
}  // namespace tarvex_test

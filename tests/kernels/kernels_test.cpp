// The per-bin pass and the blocked passes on every kernel set this processor
// runs, and the floating-point guard around a call.
#include "kernels.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cpu.h"
#include "fp_env.h"
#include "kernel_paths.h"
#include "mixed_radix.h"
#include "root_table.h"
#include "tarvex.h"
#include "under_valgrind.h"

namespace {

// ---- the per-bin pass ----

// Runs a pass of nos bins over the given half spectrum (nos / 2 + 1 values).
struct Bins {
    std::vector<double> spectrum, frequency;
};
Bins run(const Path& p, const std::vector<Complex>& half, std::uint32_t nos, double rate,
         std::int32_t type) {
    Bins b{std::vector<double>(nos, -7.0), std::vector<double>(nos, -7.0)};
    p.write_bins(half.data(), nos, rate, type, b.spectrum.data(), b.frequency.data());
    return b;
}

std::vector<Complex> random_half(std::uint32_t nos, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<Complex> half(nos / 2 + 1);
    for (Complex& c : half) c = {d(rng), d(rng)};
    return half;
}

// The result of atan2 in degrees, scaled as the pass scales it, for C's
// special cases: it must match libm's bit for bit (NaN for NaN).
TEST(WriteBins, PhaseHasTheSpecialCasesOfAtan2) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double big = std::numeric_limits<double>::max();
    const double values[] = {0.0,  -0.0, 1.0,   -1.0, kInf, -kInf,
                             kNaN, tiny, -tiny, big,  -big, 3.5e-300};
    std::vector<Complex> half;
    for (double re : values)
        for (double im : values) half.push_back({re, im});
    const auto nos = static_cast<std::uint32_t>(2 * (half.size() - 1));
    for (const Path& p : paths()) {
        const Bins b = run(p, half, nos, 1.0, 1);
        for (std::size_t k = 0; k < half.size(); ++k) {
            const double want = std::atan2(half[k].im, half[k].re) * kDeg;
            const double got = b.spectrum[k];
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got))
                    << p.name << " re=" << half[k].re << " im=" << half[k].im;
            } else {
                EXPECT_TRUE(same_bits(got, want) ||
                            std::fabs(got - want) <= 4 * std::fabs(want) * 0x1p-53)
                    << p.name << " re=" << half[k].re << " im=" << half[k].im << " got " << got
                    << " want " << want;
                EXPECT_EQ(std::signbit(got), std::signbit(want)) << p.name;
            }
        }
    }
}

// Within 4 ulp of libm's atan2 times the same constant, at every scale, and
// never outside [-180, 180].
TEST(WriteBins, PhaseIsWithinFourUlpOfLibm) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    const std::uint32_t nos = 1 << 17;
    std::vector<Complex> half(nos / 2 + 1);
    for (std::size_t k = 0; k < half.size(); ++k) {
        const int e = static_cast<int>(rng() % 2100) - 1075;  // subnormal to huge
        const int spread = static_cast<int>(rng() % 120) - 60;
        half[k] = {std::ldexp(d(rng), e), std::ldexp(d(rng), e + spread)};
    }
    for (const Path& p : paths()) {
        const Bins b = run(p, half, nos, 1.0, 1);
        double worst = 0;
        for (std::size_t k = 0; k < half.size(); ++k) {
            const double want = std::atan2(half[k].im, half[k].re) * kDeg;
            const double ulp = std::nextafter(std::fabs(want), kInf) - std::fabs(want);
            const double err = std::fabs(b.spectrum[k] - want) / ulp;
            if (!(err <= worst)) worst = err;
            ASSERT_TRUE(b.spectrum[k] >= -180.0 && b.spectrum[k] <= 180.0) << p.name;
        }
        EXPECT_LE(worst, 4.0) << p.name;
    }
}

// Amplitudes of bins whose squares would overflow or underflow, among
// ordinary ones in the same vectors, against long double.
TEST(WriteBins, AmplitudeOfHugeAndTinyBins) {
    TARVEX_SKIP_UNDER_VALGRIND("fused multiply-add rounding at the ends of the range");
    const double values[] = {1e300, -3e200, 1e-300, 4e-320, 0.0, 2.5, -1e155, 1e-160, kInf, kNaN};
    std::vector<Complex> half;
    for (double re : values)
        for (double im : values) half.push_back({re, im});
    const auto nos = static_cast<std::uint32_t>(2 * (half.size() - 1));
    for (const Path& p : paths()) {
        const Bins b = run(p, half, nos, 1.0, 0);
        for (std::size_t k = 1; k < half.size(); ++k) {
            const long double want = 2.0L / nos *
                                     std::hypot(static_cast<long double>(half[k].re),
                                                static_cast<long double>(half[k].im));
            const double got = b.spectrum[k];
            if (std::isnan(half[k].re) || std::isnan(half[k].im)) {
                EXPECT_TRUE(std::isnan(got) || std::isinf(got)) << p.name << " k=" << k;
            } else if (std::isinf(want)) {
                EXPECT_EQ(got, kInf) << p.name << " k=" << k;
            } else {
                EXPECT_LE(std::fabs(static_cast<long double>(got) - want),
                          2 * want * 0x1p-52L + 0x1p-1074L)
                    << p.name << " re=" << half[k].re << " im=" << half[k].im << " got " << got;
            }
        }
    }
}

// Bins above nos/2 are the conjugates of those below: the same amplitude and
// the negated phase; selectors other than 0 and 1 write zeros; bin 0 alone
// is scaled by 1/nos.
TEST(WriteBins, AmplitudePhaseAndZerosMirrorTheHalfSpectrum) {
    for (const Path& p : paths()) {
        for (std::uint32_t nos : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 16u, 17u, 33u, 1000u, 4099u}) {
            const std::vector<Complex> half = random_half(nos, nos);
            const Bins amp = run(p, half, nos, 10.0, 0);
            const Bins phase = run(p, half, nos, 10.0, 1);
            for (std::uint32_t k = 0; k < nos; ++k) {
                const Complex c = half[k <= nos / 2 ? k : nos - k];
                const double scale = (k == 0 ? 1.0 : 2.0) / nos;
                const double want = scale * std::sqrt(c.re * c.re + c.im * c.im);
                EXPECT_LE(std::fabs(amp.spectrum[k] - want), 2 * want * 0x1p-52)
                    << p.name << " nos=" << nos << " k=" << k;
                if (k > nos / 2) {
                    EXPECT_TRUE(same_bits(amp.spectrum[k], amp.spectrum[nos - k])) << p.name;
                    EXPECT_TRUE(same_bits(phase.spectrum[k], -phase.spectrum[nos - k])) << p.name;
                }
            }
            for (std::int32_t type : {2, -1, 1000, INT32_MIN, INT32_MAX}) {
                const Bins z = run(p, half, nos, 10.0, type);
                for (std::uint32_t k = 0; k < nos; ++k)
                    ASSERT_TRUE(same_bits(z.spectrum[k], 0.0)) << p.name << " type=" << type;
            }
        }
    }
}

// frequency[k] is exactly (rate / nos) * k, in every mode.
TEST(WriteBins, FrequencyIsTheScalarFormulaBitForBit) {
    for (const Path& p : paths()) {
        for (std::uint32_t nos : {1u, 5u, 512u, 1001u}) {
            for (double rate : {256.0, 44100.7, 1e-300, -3.0, 0.0, 1e308, kInf}) {
                const std::vector<Complex> half = random_half(nos, 1);
                for (std::int32_t type : {0, 1, 9}) {
                    const Bins b = run(p, half, nos, rate, type);
                    const double step = rate / nos;
                    for (std::uint32_t k = 0; k < nos; ++k)
                        ASSERT_TRUE(same_bits(b.frequency[k], step * k))
                            << p.name << " nos=" << nos << " rate=" << rate << " k=" << k;
                }
            }
        }
    }
}

// One array passed as both outputs ends up holding the frequencies.
TEST(WriteBins, OneArrayForBothOutputsHoldsTheFrequencies) {
    for (const Path& p : paths()) {
        for (std::uint32_t nos : {1u, 6u, 7u, 515u}) {
            const std::vector<Complex> half = random_half(nos, 3);
            for (std::int32_t type : {0, 1, 2}) {
                std::vector<double> both(nos, -7.0);
                p.write_bins(half.data(), nos, 48000.0, type, both.data(), both.data());
                for (std::uint32_t k = 0; k < nos; ++k)
                    ASSERT_TRUE(same_bits(both[k], 48000.0 / nos * k))
                        << p.name << " type=" << type;
            }
        }
    }
}

// The pass from a packed transform gives the bins of the unpacked half
// spectrum (unpacked here in long double) to within rounding, at every
// length around its blocks of pairs and at scales whose squares need care;
// mirror images, zeros and frequencies are exact.
TEST(WritePackedBins, MatchesTheUnpackedHalfSpectrum) {
    TARVEX_SKIP_UNDER_VALGRIND("its long double reference runs at double precision");
    for (const Path& p : paths()) {
        for (std::uint32_t nos :
             {2u, 4u, 6u, 8u, 10u, 12u, 14u, 16u, 18u, 20u, 22u, 26u, 34u, 1000u, 1026u}) {
            const std::uint32_t m = nos / 2;
            std::vector<Complex> roots(nos / 4 + 1);
            p.unit_roots(nos, roots.size(), roots.data());
            for (double scale : {1.0, 0x1p600, 0x1p-600}) {
                std::vector<Complex> z = random_half(nos - 1, nos);  // m values
                for (Complex& c : z) c = {c.re * scale, c.im * scale};
                std::vector<Complex> half(m + 1);
                for (std::uint32_t k = 0; k <= m; ++k) {
                    // X[k] = (Z[k] + conj Z[m-k]) / 2 - i W^k (Z[k] - conj Z[m-k]) / 2.
                    const long double ar = z[k % m].re, ai = z[k % m].im;
                    const long double br = z[(m - k) % m].re, bi = -z[(m - k) % m].im;
                    const long double angle = -2 * 3.14159265358979323846264L * k / nos;
                    const long double wr = std::cos(angle), wi = std::sin(angle);
                    const long double dr = (ar - br) / 2, di = (ai - bi) / 2;
                    half[k] = {static_cast<double>((ar + br) / 2 + wr * di + wi * dr),
                               static_cast<double>((ai + bi) / 2 - wr * dr + wi * di)};
                }
                for (std::int32_t type : {0, 1, 2}) {
                    const Bins want = run(p, half, nos, 10.0, type);
                    Bins got{std::vector<double>(nos, -7.0), std::vector<double>(nos, -7.0)};
                    p.write_packed_bins(z.data(), roots.data(), nos, 10.0, type,
                                        got.spectrum.data(), got.frequency.data());
                    for (std::uint32_t k = 0; k < nos; ++k) {
                        ASSERT_TRUE(same_bits(got.frequency[k], want.frequency[k]))
                            << p.name << " nos=" << nos << " k=" << k;
                        // Unpacking errors are of the size of the packed values.
                        const Complex x = half[k <= m ? k : nos - k];
                        const double size = std::hypot(x.re / scale, x.im / scale);
                        const double tol =
                            type == 1 ? 1e-13 * (1 + 1 / size)
                                      : 8 * 0x1p-52 * (std::fabs(want.spectrum[k]) + scale / nos);
                        // Phases are compared on the circle: where the imaginary
                        // part is zero, -180 or 180 follows the sign of that zero,
                        // which in the reference is the sign of a long double
                        // rounding and differs between platforms.
                        const double off = got.spectrum[k] - want.spectrum[k];
                        EXPECT_LE(std::fabs(type == 1 ? std::remainder(off, 360.0) : off), tol)
                            << p.name << " nos=" << nos << " scale=" << scale << " type=" << type
                            << " k=" << k;
                        if (type == 2) {
                            ASSERT_TRUE(same_bits(got.spectrum[k], 0.0));
                        }
                        if (k > m) {
                            const double image = got.spectrum[nos - k];
                            ASSERT_TRUE(same_bits(got.spectrum[k], type == 1 ? -image : image))
                                << p.name << " nos=" << nos << " k=" << k;
                        }
                    }
                }
            }
            std::vector<double> both(nos, -7.0);
            const std::vector<Complex> z = random_half(nos - 1, 5);
            p.write_packed_bins(z.data(), roots.data(), nos, 48000.0, 0, both.data(), both.data());
            for (std::uint32_t k = 0; k < nos; ++k)
                ASSERT_TRUE(same_bits(both[k], 48000.0 / nos * k)) << p.name << " nos=" << nos;
        }
    }
}

// ---- the passes in blocked phases ----

struct Transformed {
    std::vector<double> values;
    tarvex::MixedPlan plan;
};

// run_mixed on x (n complex values) with a plan blocked or not; in place
// (the input in the first buffer) when in_place.
Transformed transform(const Path& p, const std::vector<double>& x, bool blocked, bool in_place) {
    const std::size_t n = x.size() / 2;
    Transformed t;
    tarvex::mixed_plan(*p.k, n, t.plan, blocked);
    std::vector<double> tw(t.plan.tw_doubles), a(x), b(2 * n);
    tarvex::mixed_twiddles(*p.k, t.plan, tw.data());
    const double* out =
        p.k->run_mixed(t.plan, tw.data(), in_place ? a.data() : x.data(), a.data(), b.data());
    t.values.assign(out, out + 2 * n);
    return t;
}

// The long transforms' blocked order (columns, then rows after their
// twiddles) gives the plain order's transform within the error bound of
// either, for lengths that reach every radix in a blocked phase, blocks that
// are not a whole number of vectors (5^6 in blocks of 125), and the input in
// place or apart. Against a direct long-double DFT for the shorter ones.
TEST(BlockedPasses, MatchThePlainOrderAndTheDirectTransform) {
    const long double pi = 3.141592653589793238462643383279502884L;
    for (const Path& p : paths()) {
        for (std::size_t n :
             {1248u, 2720u, 3040u, 3680u, 4096u, 5346u, 6144u, 15625u, 28350u, 123200u, 131072u}) {
            std::mt19937_64 gen(n);
            std::uniform_real_distribution<double> u(-1.0, 1.0);
            std::vector<double> x(2 * n);
            for (double& v : x) v = u(gen);
            int bits = 1;
            while ((std::size_t{1} << bits) < n) ++bits;
            const double tau = 8 * 0x1p-52 * (bits + 2);
            for (bool in_place : {false, true}) {
                const Transformed blocked = transform(p, x, true, in_place);
                ASSERT_NE(blocked.plan.split, 0) << n;
                const Transformed plain = transform(p, x, false, in_place);
                ASSERT_EQ(plain.plan.split, 0) << n;
                long double diff = 0, norm = 0;
                for (std::size_t i = 0; i < 2 * n; ++i) {
                    const long double d =
                        static_cast<long double>(blocked.values[i]) - plain.values[i];
                    diff += d * d;
                    norm += static_cast<long double>(plain.values[i]) * plain.values[i];
                }
                EXPECT_LE(std::sqrt(diff / norm), 2 * tau) << p.name << " n " << n;
                if (n > 4096 || in_place) continue;
                std::vector<long double> c(n), si(n);
                for (std::size_t t = 0; t < n; ++t) {
                    c[t] = std::cos(2 * pi * static_cast<long double>(t) / n);
                    si[t] = std::sin(2 * pi * static_cast<long double>(t) / n);
                }
                long double err = 0;
                for (std::size_t k = 0; k < n; ++k) {
                    long double re = 0, im = 0;
                    for (std::size_t j = 0, t = 0; j < n; ++j, t = t + k < n ? t + k : t + k - n) {
                        re += x[2 * j] * c[t] + x[2 * j + 1] * si[t];
                        im += x[2 * j + 1] * c[t] - x[2 * j] * si[t];
                    }
                    err += (blocked.values[2 * k] - re) * (blocked.values[2 * k] - re) +
                           (blocked.values[2 * k + 1] - im) * (blocked.values[2 * k + 1] - im);
                }
                EXPECT_LE(std::sqrt(err / norm), tau) << p.name << " n " << n;
            }
        }
    }
}

// With the transform in frequency itself and the roots apart or in the upper
// half of spectrum, as the call lays them out: the same bits as from arrays
// apart, for lengths around the vector widths and odd and even halves.
TEST(WritePackedShared, OverItsOwnInputGivesTheBitsOfArraysApart) {
    for (const Path& p : paths()) {
        for (std::uint32_t nos : {256u, 258u, 260u, 262u, 264u, 270u, 300u, 1000u, 1026u, 4098u}) {
            const std::uint32_t m = nos / 2;
            std::vector<Complex> roots(nos / 4 + 1);
            p.unit_roots(nos, roots.size(), roots.data());
            const std::vector<Complex> z = random_half(nos - 1, nos);  // m values
            for (bool roots_in_spectrum : {false, true}) {
                for (std::int32_t type : {0, 1, 2}) {
                    SCOPED_TRACE(testing::Message()
                                 << p.name << " nos " << nos << " type " << type
                                 << (roots_in_spectrum ? " roots in spectrum" : " roots apart"));
                    std::vector<double> ws(nos), wf(nos);
                    p.write_packed_bins(z.data(), roots.data(), nos, 10.0, type, ws.data(),
                                        wf.data());
                    std::vector<double> spectrum(nos, -7.0), frequency(nos);
                    std::memcpy(frequency.data(), z.data(), m * sizeof(Complex));
                    const Complex* r = roots.data();
                    if (roots_in_spectrum) {
                        std::memcpy(spectrum.data() + (m - 2), roots.data(),
                                    roots.size() * sizeof(Complex));
                        r = reinterpret_cast<const Complex*>(spectrum.data() + (m - 2));
                    }
                    p.k->write_packed_shared(reinterpret_cast<const Complex*>(frequency.data()), r,
                                             nos, 10.0, kind(type), spectrum.data(),
                                             frequency.data());
                    EXPECT_EQ(std::memcmp(spectrum.data(), ws.data(), nos * sizeof(double)), 0);
                    EXPECT_EQ(std::memcmp(frequency.data(), wf.data(), nos * sizeof(double)), 0);
                }
            }
        }
    }
}

// With the half spectrum over the spectrum itself, its last value apart, as
// the odd lengths' transform leaves it: the same bits as from arrays apart,
// for lengths of fewer bins than a vector, around the widths, odd and even.
TEST(WriteBinsOver, OverItsOwnInputGivesTheBitsOfArraysApart) {
    for (const Path& p : paths()) {
        for (std::uint32_t nos : {1u, 2u, 3u, 5u, 8u, 15u, 16u, 17u, 31u, 33u, 127u, 128u, 129u,
                                  130u, 131u, 143u, 1001u, 1024u, 4095u}) {
            const std::vector<Complex> half = random_half(nos, nos);
            for (std::int32_t type : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << p.name << " nos " << nos << " type " << type);
                const Bins want = run(p, half, nos, 10.0, type);
                std::vector<double> spectrum(nos), frequency(nos, -7.0);
                std::memcpy(spectrum.data(), half.data(), nos / 2 * sizeof(Complex));
                p.k->write_bins_over(half[nos / 2], nos, 10.0, kind(type), spectrum.data(),
                                     frequency.data());
                EXPECT_EQ(std::memcmp(spectrum.data(), want.spectrum.data(), nos * sizeof(double)),
                          0);
                EXPECT_EQ(
                    std::memcmp(frequency.data(), want.frequency.data(), nos * sizeof(double)), 0);
            }
        }
    }
}

// ---- the floating-point environment ----

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

// A caller's environment far from the default: rounding up, flush to zero and
// denormals are zero, invalid and divide-by-zero unmasked (they would trap),
// and the overflow flag already raised.
constexpr unsigned kCallerCsr = (0x1F80 & ~0x0280u) | 0x4000 | 0x8000 | 0x0040 | 0x0008;

class CallerFpEnv : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = _mm_getcsr();
        TARVEX_SKIP_UNDER_VALGRIND("the SSE control register and flags");
    }
    void TearDown() override { _mm_setcsr(saved_); }
    unsigned saved_ = 0;
};

TEST_F(CallerFpEnv, GuardRunsInTheDefaultAndRestoresEverything) {
    volatile double zero = 0.0, tiny = 1e-310;
    _mm_setcsr(kCallerCsr);
#if defined(__i386__)
    const unsigned short caller_cw =
        0x0A72;  // round down, 53 bits, invalid and zero-divide unmasked
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(caller_cw));
#endif
    {
        tarvex::DefaultFpEnv env;
        EXPECT_EQ(_mm_getcsr() & ~0x3Fu, 0x1F80u);
        EXPECT_EQ(std::fegetround(), FE_TONEAREST);
        // Masked now: NaN and an infinity, no trap; denormals survive.
        const double nan = zero / zero, inf = 1.0 / zero, sub = tiny * 0.5;
        EXPECT_TRUE(std::isnan(nan));
        EXPECT_TRUE(std::isinf(inf));
        EXPECT_GT(sub, 0.0);
#if defined(__i386__)
        unsigned short cw;
        __asm__ volatile("fnstcw %0" : "=m"(cw));
        EXPECT_EQ(cw, 0x037F);
        volatile long double x87_zero = 0.0L;
        const volatile long double x87_nan = x87_zero / x87_zero;  // raises the x87 invalid flag
        (void)x87_nan;
#endif
    }
    const unsigned after = _mm_getcsr();
#if defined(__i386__)
    unsigned short cw, sw;
    __asm__ volatile("fnstcw %0\n\tfnstsw %1" : "=m"(cw), "=m"(sw));
    const unsigned short default_cw = 0x037F;
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(default_cw));
    EXPECT_EQ(cw, caller_cw);
    EXPECT_EQ(sw & 0x3F, 0);
#endif
    _mm_setcsr(saved_);
    EXPECT_EQ(after, kCallerCsr);
}

// A whole call with non-finite samples under that environment: no trap, the
// environment comes back unchanged, and the result is the one of a call made
// in the default environment.
TEST_F(CallerFpEnv, ComputeSpectrumNeitherTrapsNorLeaksTheEnvironment) {
    std::vector<double> x(1000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.01 * static_cast<double>(i * i)) * 1e-300;
    x[17] = kInf;
    x[400] = 1e-310;
    for (std::int32_t type : {0, 1}) {
        std::vector<double> s0(x.size()), f0(x.size()), s1(x.size()), f1(x.size());
        ASSERT_EQ(ComputeSpectrum(x.data(), 1000, 0, 100.0, type, s0.data(), f0.data()), 1000);
        _mm_setcsr(kCallerCsr);
        const std::int32_t r =
            ComputeSpectrum(x.data(), 1000, 0, 100.0, type, s1.data(), f1.data());
        const unsigned after = _mm_getcsr();
        _mm_setcsr(saved_);
        EXPECT_EQ(r, 1000);
        EXPECT_EQ(after, kCallerCsr);
        EXPECT_EQ(std::memcmp(s0.data(), s1.data(), s0.size() * sizeof(double)), 0) << type;
        EXPECT_EQ(std::memcmp(f0.data(), f1.data(), f0.size() * sizeof(double)), 0) << type;
    }
}

#endif

}  // namespace

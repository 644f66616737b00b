// ComputeSpectrum's contract as a host sees it: the rejected calls, the
// scaling and phase of every bin, the frequency axis, the dropped samples and
// the aliasing that is allowed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "spectrum_support.h"
#include "tarvex.h"

namespace tarvex_test {
namespace {

// Fills output arrays before a call, so that an element still holding it afterwards was not
// written. It is exactly representable in binary, and being negative and beyond 180 in size it can
// be neither an amplitude nor a phase in degrees.
constexpr double kSentinel = -123456.75;

// Compares representations, not values: 0.0 and -0.0 differ here, while NaNs with equal bits
// match. The sizes are compared first, since memcmp reads a.size() elements from both arrays.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// A tone of amplitude A on bin k0 of n, with the angle reduced exactly.
std::vector<double> tone(std::size_t n, std::size_t k0, double A, bool sine) {
    std::vector<double> x(n);
    for (std::size_t j = 0; j < n; ++j) {
        // With theta = 2 pi k0 j / n the imaginary part is -sin(theta), hence the sign change for
        // a sine below. For n = 8, k0 = 1, j = 2 the angle is 90 degrees and w = -i, so the sine
        // sample is A and the cosine sample 0.
        std::complex<long double> w = root_of_unity(k0 * j, n);  // e^(-i theta)
        x[j] = static_cast<double>(A * (sine ? -w.imag() : w.real()));
    }
    return x;
}

// A value small enough to count as zero next to an amplitude of A.
double noise_floor(std::size_t n, double A) { return 64 * accuracy_bound(n) * A; }

// One call that must be refused. A null flag replaces that one pointer while the other arguments
// stay as given. The name becomes part of the test's name, so it has to be unique and made of
// letters and digits.
struct Rejected {
    const char* name;
    bool nullSamples, nullSpectrum, nullFrequency;
    std::uint32_t numberOfSamples, numberOfSamplesRemoved;
};

// GoogleTest prints a parameter through this operator; without it a failing case would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Rejected& r) { return out << r.name; }

class RejectedCall : public ::testing::TestWithParam<Rejected> {};

TEST_P(RejectedCall, ReturnsMinusOneAndLeavesEveryArrayAsItWas) {
    const Rejected& c = GetParam();
    const std::vector<double> x = random_signal(16, 1);
    // Sixteen elements are enough even for rows that claim UINT32_MAX samples, because a refused
    // call must not touch the arrays. The samples are a copy of x, so that x remains to compare
    // with.
    std::vector<double> samples = x, spectrum(16, kSentinel), frequency(16, kSentinel);
    const std::vector<double> untouched = spectrum;
    EXPECT_EQ(ComputeSpectrum(c.nullSamples ? nullptr : samples.data(), c.numberOfSamples,
                              c.numberOfSamplesRemoved, 8.0, kAmplitude,
                              c.nullSpectrum ? nullptr : spectrum.data(),
                              c.nullFrequency ? nullptr : frequency.data()),
              -1);
    EXPECT_TRUE(same_bits(spectrum, untouched));
    EXPECT_TRUE(same_bits(frequency, untouched));
    EXPECT_TRUE(same_bits(samples, x));
}

// Rows with more removed than present guard the unsigned subtraction. 3 - 7 wraps to 4294967292,
// which a check of the signed range would still refuse, but 1 - UINT32_MAX wraps to 2, a
// believable bin count that only comparing the two numbers first can reject.
INSTANTIATE_TEST_SUITE_P(
    ComputeSpectrum, RejectedCall,
    ::testing::Values(Rejected{"NullSamples", true, false, false, 16, 0},
                      Rejected{"NullSpectrum", false, true, false, 16, 0},
                      Rejected{"NullFrequency", false, false, true, 16, 0},
                      Rejected{"AllNull", true, true, true, 16, 0},
                      Rejected{"NullSamplesAndNothingKept", true, false, false, 0, 0},
                      Rejected{"AllRemoved", false, false, false, 16, 16},
                      Rejected{"MoreRemovedThanThereAre", false, false, false, 3, 7},
                      Rejected{"NoSamples", false, false, false, 0, 0},
                      Rejected{"NoSamplesSomeRemoved", false, false, false, 0, 5},
                      Rejected{"AllRemovedAtTheTop", false, false, false, UINT32_MAX, UINT32_MAX},
                      Rejected{"RemovedAtTheTop", false, false, false, 1, UINT32_MAX}),
    [](const auto& p) { return std::string(p.param.name); });

// More bins than the signed result can count: rejected before any sample is
// read, so a pointer that faults on any read is safe to pass.
TEST(ComputeSpectrum, RejectsMoreBinsThanTheResultCanCountWithoutReadingSamples) {
    // Address 8 is not null, so it gets past a null check, yet on the usual platforms nothing is
    // mapped there and a read would crash the test.
    const double* unreadable = reinterpret_cast<const double*>(std::uintptr_t{8});
    double spectrum = kSentinel, frequency = kSentinel;
    // The limit applies to the samples kept, not to the count passed in. The first and last rows
    // both keep 0x80000000 = 2147483648, one more than INT32_MAX and so the smallest number that
    // must be refused; the last gets there only after the removal.
    const struct {
        std::uint32_t count, removed;
    } cases[] = {{0x80000000u, 0}, {UINT32_MAX, 0}, {UINT32_MAX, 1}, {UINT32_MAX, 0x7fffffffu}};
    for (const auto& c : cases) {
        EXPECT_EQ(
            ComputeSpectrum(unreadable, c.count, c.removed, 1.0, kAmplitude, &spectrum, &frequency),
            -1)
            << c.count << " - " << c.removed;
    }
    // Each output is a single double, so this sees a write to bin 0; a call that went on to later
    // bins would run past the variable.
    EXPECT_EQ(spectrum, kSentinel);
    EXPECT_EQ(frequency, kSentinel);
}

// Where size_t has 32 bits, the scratch of these lengths cannot even be
// counted in bytes: -1, again before any sample is read. (Where it has 64
// bits the memory may well be had, and the samples would be read.)
TEST(ComputeSpectrum, RejectsLengthsWhoseScratchSizeDoesNotFitWithoutReadingSamples) {
    if (sizeof(std::size_t) > 4) GTEST_SKIP() << "every scratch size fits a 64-bit size_t";
    const double* unreadable = reinterpret_cast<const double*>(std::uintptr_t{8});
    double spectrum = kSentinel, frequency = kSentinel;
    // All three counts fit the signed result, so the bin limit does not refuse them. Even one
    // double per sample is too much for 32 bits: 0x40000000 * 8 is 2^33, which wraps to 0, and
    // 0x30000001 * 8 wraps to 0x80000008, so an unchecked product would ask for too small a block.
    for (std::uint32_t nos : {0x7fffffffu, 0x40000000u, 0x30000001u}) {
        EXPECT_EQ(ComputeSpectrum(unreadable, nos, 0, 1.0, kAmplitude, &spectrum, &frequency), -1)
            << nos;
    }
    EXPECT_EQ(spectrum, kSentinel);
    EXPECT_EQ(frequency, kSentinel);
}

TEST(ComputeSpectrum, OneKeptSampleGivesItsMagnitudeAtFrequencyZero) {
    for (double last : {2.5, -2.5, 0.0, 1e-100, -3e100}) {
        // Only the last value is kept. The two removed ones are large enough to change the
        // amplitude visibly if they were counted.
        const double samples[3] = {100.0, -50.0, last};
        double spectrum = kSentinel, frequency = kSentinel;
        ASSERT_EQ(ComputeSpectrum(samples, 3, 2, 1000.0, kAmplitude, &spectrum, &frequency), 1);
        // A transform of length one is the sample itself, with nothing to round, so exact equality
        // is required.
        EXPECT_EQ(spectrum, std::fabs(last)) << last;
        EXPECT_EQ(frequency, 0.0);
        ASSERT_EQ(ComputeSpectrum(samples, 3, 2, 1000.0, kPhase, &spectrum, &frequency), 1);
        // A zero sample matches neither branch: its phase is left unchecked.
        if (last > 0) {
            EXPECT_EQ(spectrum, 0.0) << last;
        } else if (last < 0) {
            // Both +180 and -180 pass, because the sign atan2 gives for a negative real value
            // depends on the sign of the zero imaginary part.
            EXPECT_NEAR(std::fabs(spectrum), 180.0, 1e-12) << last;
        }
    }
}

TEST(ComputeSpectrum, OtherSelectorsWriteZerosAndStillFillTheFrequencies) {
    const std::vector<double> x = random_signal(37, 2);
    for (std::int32_t type : {2, -1, 3, INT32_MIN, INT32_MAX}) {
        // A rate of 74 over 37 bins makes the step exactly 2, so the frequencies below can be
        // compared with ==.
        const Result r = compute(x, type, 74.0);
        ASSERT_EQ(r.bins, 37) << type;
        for (std::size_t k = 0; k < x.size(); ++k) {
            EXPECT_EQ(r.spectrum[k], 0.0) << type << " bin " << k;
            // The comparison above accepts -0.0 as equal to 0.0; this one insists on positive
            // zero.
            EXPECT_FALSE(std::signbit(r.spectrum[k])) << type << " bin " << k;
            EXPECT_EQ(r.frequency[k], 2.0 * static_cast<double>(k)) << type << " bin " << k;
        }
    }
}

TEST(ComputeSpectrum, ConstantSignalHasAllItsAmplitudeInBinZero) {
    for (std::size_t n : {2u, 16u, 45u, 97u, 1000u}) {
        for (double c : {3.0, -2.0}) {
            const Result r = compute(std::vector<double>(n, c), kAmplitude);
            ASSERT_EQ(r.bins, static_cast<std::int32_t>(n));
            // Bin 0 is the magnitude of the sum over n, without the factor 2 that the tone bins
            // carry. For n = 16 and c = -2 the sum is -32 and the amplitude 2: the sign is lost.
            EXPECT_NEAR(r.spectrum[0], std::fabs(c), noise_floor(n, 1) * std::fabs(c)) << n;
            for (std::size_t k = 1; k < n; ++k)
                EXPECT_TRUE(std::fabs(r.spectrum[k]) <= noise_floor(n, std::fabs(c)))
                    << n << " bin " << k << ": " << r.spectrum[k];
        }
    }
}

// A cosine on bin k0 has amplitude A and phase 0 at k0 and n - k0; a sine has
// phase -90 at k0 and +90 at n - k0; every other bin is empty.
struct Tone {
    // k0 must lie in 1 .. n - 1 and differ from n / 2. There the two mirror bins would be one, a
    // cosine would show 2A and a sine would vanish, against what the test expects.
    std::size_t n, k0;
    double A;
};

std::ostream& operator<<(std::ostream& out, const Tone& t) {
    return out << "n " << t.n << ", bin " << t.k0 << ", amplitude " << t.A;
}

class ToneOnABin : public ::testing::TestWithParam<Tone> {};

TEST_P(ToneOnABin, HasItsAmplitudeAndPhaseAtBothMirrorBins) {
    const auto [n, k0, A] = GetParam();
    for (bool sine : {false, true}) {
        const std::vector<double> x = tone(n, k0, A, sine);
        const Result amplitude = compute(x, kAmplitude);
        const Result phase = compute(x, kPhase);
        ASSERT_EQ(amplitude.bins, static_cast<std::int32_t>(n));
        ASSERT_EQ(phase.bins, static_cast<std::int32_t>(n));
        for (std::size_t k = 0; k < n; ++k) {
            // The tone's energy is split between k0 and its mirror, and the scale 2 / n restores A
            // in each. For n = 8, k0 = 1, A = 2, bins 1 and 7 have magnitude n A / 2 = 8, and 8 *
            // 2 / 8 = 2.
            const bool onTone = k == k0 || k == n - k0;
            const double want = onTone ? A : 0.0;
            EXPECT_TRUE(std::fabs(amplitude.spectrum[k] - want) <= noise_floor(n, A))
                << (sine ? "sine" : "cosine") << " bin " << k << ": " << amplitude.spectrum[k];
        }
        // Real input makes bin n - k0 the conjugate of bin k0, so its phase is the negative; hence
        // lower is added in the second check. The other bins hold only rounding noise, whose phase
        // means nothing, and are not checked.
        const double lower = sine ? -90.0 : 0.0;
        EXPECT_TRUE(std::fabs(phase.spectrum[k0] - lower) <= 1e-9) << phase.spectrum[k0];
        EXPECT_TRUE(std::fabs(phase.spectrum[n - k0] + lower) <= 1e-9) << phase.spectrum[n - k0];
    }
}

INSTANTIATE_TEST_SUITE_P(ComputeSpectrum, ToneOnABin,
                         ::testing::Values(Tone{3, 1, 1.0}, Tone{8, 1, 2.0}, Tone{64, 5, 1.5},
                                           Tone{45, 7, 0.25}, Tone{61, 30, 3.0},
                                           Tone{1000, 333, 1e-3}, Tone{4099, 1234, 7.0},
                                           Tone{10403, 5000, 1.0}),
                         [](const auto& p) {
                             // The bin is part of the name so that two tones of the same length
                             // would still get different test names.
                             return length_name(p.param.n) + "Bin" + std::to_string(p.param.k0);
                         });

TEST(ComputeSpectrum, AlternatingSignalHasTwiceItsAmplitudeAtHalfTheRate) {
    // Every length is even, since the tone at half the rate falls on a bin only when n / 2 is
    // whole.
    for (std::size_t n : {2u, 6u, 64u, 1000u, 4098u}) {
        std::vector<double> x(n);
        for (std::size_t j = 0; j < n; ++j) x[j] = j % 2 ? -1.25 : 1.25;
        const Result r = compute(x, kAmplitude);
        const Result phase = compute(x, kPhase);
        ASSERT_EQ(r.bins, static_cast<std::int32_t>(n));
        for (std::size_t k = 0; k < n; ++k) {
            // All terms add up in phase in this bin, to 1.25 n, and the scale 2 / n gives 2.5.
            // This bin is its own mirror, so the whole signal lands in it instead of half.
            const double want = k == n / 2 ? 2.5 : 0.0;
            EXPECT_TRUE(std::fabs(r.spectrum[k] - want) <= noise_floor(n, 2.5))
                << n << " bin " << k << ": " << r.spectrum[k];
        }
        // The sum is positive because the signal starts at +1.25, so the phase is 0 and not 180.
        EXPECT_TRUE(std::fabs(phase.spectrum[n / 2]) <= 1e-9) << n << ": " << phase.spectrum[n / 2];
    }
}

// frequency[k] = (rate / nos) * k exactly: the division comes first, so a
// multiply-first axis differs in the last bit somewhere in these cases.
TEST(ComputeSpectrum, FrequencyIsTheRateOverTheBinCountTimesTheBinBitForBit) {
    const struct {
        double rate;
        std::size_t n;
    } cases[] = {{256.0, 512},    {1000.0, 3}, {44100.0, 7}, {0.1, 1000},
                 {-48000.0, 441}, {-0.3, 97},  {0.0, 10},    {1e300, 3}};
    for (const auto& c : cases) {
        // The selector 2 is here too: the axis must not depend on what is written to the spectrum.
        for (std::int32_t type : {kAmplitude, kPhase, 2}) {
            const Result r = compute(random_signal(c.n, 3), type, c.rate);
            ASSERT_EQ(r.bins, static_cast<std::int32_t>(c.n));
            const double step = c.rate / static_cast<double>(c.n);
            for (std::size_t k = 0; k < c.n; ++k) {
                const double want = step * static_cast<double>(k);
                // Comparing bits also fixes the sign of zero. With a negative rate the step is
                // negative and bin 0 is step * 0 = -0.0, which == would not tell from 0.0.
                EXPECT_EQ(std::memcmp(&r.frequency[k], &want, sizeof want), 0)
                    << c.rate << "/" << c.n << " bin " << k << ": " << r.frequency[k];
            }
        }
    }
}

TEST(ComputeSpectrum, RemovedSamplesAreLeftOutOfTheAnalysis) {
    std::vector<double> samples = random_signal(100, 4);
    for (std::size_t j = 0; j < 20; ++j) samples[j] = 1e6;  // glaring if it leaked in
    const std::vector<double> kept(samples.begin() + 20, samples.end());
    for (std::int32_t type : {kAmplitude, kPhase}) {
        std::vector<double> spectrum(100, kSentinel), frequency(100, kSentinel);
        // The arrays hold 100 elements though only 100 - 20 = 80 bins are due, which leaves room
        // to see a write past the last bin.
        ASSERT_EQ(ComputeSpectrum(samples.data(), 100, 20, 400.0, type, spectrum.data(),
                                  frequency.data()),
                  80);
        const Result alone = compute(kept, type, 400.0);
        for (std::size_t k = 0; k < 80; ++k) {
            EXPECT_TRUE(std::fabs(spectrum[k] - alone.spectrum[k]) <= 1e-12) << "bin " << k;
            // The step is 400 / 80 = 5, from the samples kept; dividing by all 100 would give 4.
            EXPECT_EQ(frequency[k], 5.0 * static_cast<double>(k)) << "bin " << k;
        }
        for (std::size_t k = 80; k < 100; ++k) {
            EXPECT_EQ(spectrum[k], kSentinel) << "bin " << k;
            EXPECT_EQ(frequency[k], kSentinel) << "bin " << k;
        }
    }
}

TEST(ComputeSpectrum, LeavesTheSamplesAsTheyWere) {
    for (std::size_t n : {1u, 2u, 15u, 64u, 97u, 1000u, 4099u}) {
        const std::vector<double> x = random_signal(n, 5);
        for (std::int32_t type : {kAmplitude, kPhase, 2}) {
            // A fresh copy for each selector, so that damage done by one call cannot be carried
            // into the next.
            std::vector<double> samples = x;
            std::vector<double> spectrum(n), frequency(n);
            ComputeSpectrum(samples.data(), static_cast<std::uint32_t>(n), 0, 1.0, type,
                            spectrum.data(), frequency.data());
            EXPECT_TRUE(same_bits(samples, x)) << n << " type " << type;
        }
    }
}

// Every sample is read before any output is written, so the samples may be
// overwritten by either output, even with leading samples removed.

TEST(ComputeSpectrum, OutputsMayShareTheSamplesArray) {
    for (std::size_t n : {1u, 16u, 97u, 1000u, 4099u}) {
        for (std::uint32_t removed : {0u, 1u, 20u}) {
            // The array has n + removed elements, so the n outputs fit at its start while the kept
            // samples begin removed places later. With one removed, bin 1 lands on the first kept
            // sample, which an implementation writing while it still reads would lose.
            const std::vector<double> x = random_signal(n + removed, 6);
            const std::vector<double> kept(x.begin() + removed, x.end());
            const std::uint32_t count = static_cast<std::uint32_t>(x.size());
            for (std::int32_t type : {kAmplitude, kPhase}) {
                // The expected result comes from separate arrays holding just the kept samples, so
                // no aliasing can affect it.
                const Result want = compute(kept, type, 3.0);
                std::vector<double> buffer = x, other(n, kSentinel);
                ASSERT_EQ(ComputeSpectrum(buffer.data(), count, removed, 3.0, type, buffer.data(),
                                          other.data()),
                          static_cast<std::int32_t>(n));
                for (std::size_t k = 0; k < n; ++k) {
                    EXPECT_TRUE(std::fabs(buffer[k] - want.spectrum[k]) <= 1e-12)
                        << n << "-" << removed << " as spectrum, bin " << k;
                    EXPECT_EQ(other[k], want.frequency[k]);
                }
                // The call above overwrote the samples, so they are restored before the two
                // outputs swap roles.
                buffer = x;
                other.assign(n, kSentinel);
                ASSERT_EQ(ComputeSpectrum(buffer.data(), count, removed, 3.0, type, other.data(),
                                          buffer.data()),
                          static_cast<std::int32_t>(n));
                for (std::size_t k = 0; k < n; ++k) {
                    EXPECT_TRUE(std::fabs(other[k] - want.spectrum[k]) <= 1e-12)
                        << n << "-" << removed << " as frequency, bin " << k;
                    EXPECT_EQ(buffer[k], want.frequency[k]);
                }
            }
        }
    }
}

TEST(ComputeSpectrum, OneArrayAsBothOutputsEndsHoldingTheFrequencies) {
    for (std::size_t n : {1u, 16u, 97u, 1000u}) {
        const std::vector<double> x = random_signal(n, 7);
        for (std::int32_t type : {kAmplitude, kPhase, 2}) {
            std::vector<double> both(n, kSentinel);
            ASSERT_EQ(ComputeSpectrum(x.data(), static_cast<std::uint32_t>(n), 0, 10.0, type,
                                      both.data(), both.data()),
                      static_cast<std::int32_t>(n));
            // The frequencies survive only if each is written after the spectrum value of the same
            // bin. This holds for the selector 2 as well, whose zeros must not be what remains.
            EXPECT_TRUE(same_bits(both, compute(x, type, 10.0).frequency)) << n << " type " << type;
        }
    }
}

}  // namespace
}  // namespace tarvex_test

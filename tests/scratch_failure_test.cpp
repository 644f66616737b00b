// Scratch memory that cannot be had, against the tarvex_failing_alloc variant:
// every allocation of a call is failed in turn, and each time the call
// returns -1, leaves the outputs as they were, throws nothing and leaks nothing;
// and the calls that need no heap at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "failing_scratch.h"
#include "spectrum_support.h"
#include "tarvex.h"

namespace tarvex_test {
namespace {

constexpr double kSentinel = -123456.75;

class ScratchFailure : public ::testing::TestWithParam<std::size_t> {
protected:
    void TearDown() override { failing_scratch_arm(0, 0); }
};

// The call shapes that take memory differently: outputs apart from the
// samples, and the samples in the spectrum's own array, which the header
// allows and which needs a copy of them.
enum class Shape { apart, samples_in_spectrum };

TEST_P(ScratchFailure, EachFailedAllocationGivesMinusOneAndLeavesNothingBehind) {
    const std::size_t n = GetParam();
    const std::vector<double> x = random_signal(n, 51);
    const std::uint32_t count = static_cast<std::uint32_t>(n);

    failing_scratch_arm(0, 0);
    const Result good = compute(x, kAmplitude);
    ASSERT_EQ(good.bins, static_cast<std::int32_t>(n));
    ASSERT_EQ(failing_scratch_outstanding(), 0);

    for (Shape shape : {Shape::apart, Shape::samples_in_spectrum}) {
        const bool shared = shape == Shape::samples_in_spectrum;
        // A call of this shape: the samples in their own array or in spectrum.
        const auto call = [&](std::int32_t type, std::vector<double>& samples,
                              std::vector<double>& spectrum, std::vector<double>& frequency) {
            std::int32_t result = 0;
            EXPECT_NO_THROW(result =
                                ComputeSpectrum(shared ? spectrum.data() : samples.data(), count, 0,
                                                1.0, type, spectrum.data(), frequency.data()));
            return result;
        };
        std::vector<double> samples = x, spectrum = shared ? x : std::vector<double>(n),
                            frequency(n);
        failing_scratch_arm(0, 0);
        ASSERT_EQ(call(kAmplitude, samples, spectrum, frequency), static_cast<std::int32_t>(n));
        const std::uint64_t allocations = failing_scratch_requests();
        EXPECT_EQ(std::memcmp(spectrum.data(), good.spectrum.data(), n * sizeof(double)), 0);
        if (shared) {
            ASSERT_GE(allocations, 1u);
        }

        for (std::uint64_t k = 1; k <= allocations; ++k) {
            for (int failLater : {0, 1}) {
                for (std::int32_t type : {kAmplitude, kPhase}) {
                    SCOPED_TRACE(testing::Message()
                                 << (shared ? "samples in spectrum" : "apart") << ", allocation "
                                 << k << " of " << allocations << ", type " << type);
                    samples = x;
                    spectrum.assign(n, kSentinel);
                    if (shared) spectrum = x;
                    frequency.assign(n, kSentinel);
                    failing_scratch_arm(k, failLater);
                    EXPECT_EQ(call(type, samples, spectrum, frequency), -1);
                    EXPECT_EQ(failing_scratch_outstanding(), 0);
                    for (std::size_t i = 0; i < n; ++i) {
                        EXPECT_EQ(spectrum[i], shared ? x[i] : kSentinel) << "bin " << i;
                        EXPECT_EQ(frequency[i], kSentinel) << "bin " << i;
                    }
                    EXPECT_EQ(std::memcmp(samples.data(), x.data(), n * sizeof(double)), 0);
                }
            }
        }
    }

    // The failures leave nothing behind that changes the next call.
    failing_scratch_arm(0, 0);
    const Result again = compute(x, kAmplitude);
    EXPECT_EQ(std::memcmp(again.spectrum.data(), good.spectrum.data(), n * sizeof(double)), 0);
    EXPECT_EQ(failing_scratch_outstanding(), 0);
}

// Lengths that take different paths through the transform.
INSTANTIATE_TEST_SUITE_P(ComputeSpectrum, ScratchFailure,
                         ::testing::Values(std::size_t{1}, std::size_t{2}, std::size_t{7},
                                           std::size_t{64}, std::size_t{97}, std::size_t{1000},
                                           std::size_t{3375}, std::size_t{4099}, std::size_t{4222},
                                           std::size_t{10403}, std::size_t{14403},
                                           std::size_t{524287}, std::size_t{1004},
                                           std::size_t{68231}),
                         [](const auto& p) { return length_name(p.param); });

// Even lengths whose halves have only the prime factors 2, 3, 5 and 7 always
// take radix passes, which work in the outputs, and so do odd lengths as
// real transforms by their levels, and most even lengths with a large prime
// factor: with every allocation failing, calls on arrays apart still
// succeed, and ask for no memory.
TEST(ComputeSpectrum, EvenLengthsByRadixPassesTakeNoHeap) {
    std::vector<std::size_t> lengths;
    for (std::size_t m = 1; m <= 12000; ++m) {
        std::size_t r = m;
        for (std::size_t p : {2, 3, 5, 7})
            while (r % p == 0) r /= p;
        if (r == 1) lengths.push_back(2 * m);
    }
    for (std::size_t n : {65536u, 100000u, 131072u, 1u << 20, 2u * 59049u}) lengths.push_back(n);
    // Odd: one level to many, each combining radix at the top, long levels
    // with blocked plans.
    for (std::size_t n :
         {2187u, 3375u, 4095u, 15015u, 7429u, 20111u, 12167u, 21875u, 59049u, 1953125u, 1594323u})
        lengths.push_back(n);
    // Even lengths with a prime factor past the passes, as a first pass of
    // its own: one to three passes of the cofactor after it.
    for (std::size_t n : {4112u, 8224u, 160368u, 270688u, 121762u, 168528u}) lengths.push_back(n);
    for (std::size_t n : lengths) {
        const std::vector<double> x = random_signal(n, 7);
        std::vector<double> spectrum(n, kSentinel), frequency(n, kSentinel);
        failing_scratch_arm(1, 1);
        const std::int32_t bins = ComputeSpectrum(x.data(), static_cast<std::uint32_t>(n), 0, 1.0,
                                                  kPhase, spectrum.data(), frequency.data());
        EXPECT_EQ(bins, static_cast<std::int32_t>(n));
        EXPECT_EQ(failing_scratch_requests(), 0u) << "n " << n;
    }
    failing_scratch_arm(0, 0);
}

TEST(ComputeSpectrum, RejectedCallsAllocateNothing) {
    double samples[4] = {1, 2, 3, 4}, spectrum[4], frequency[4];
    failing_scratch_arm(0, 0);
    EXPECT_EQ(ComputeSpectrum(nullptr, 4, 0, 1.0, kAmplitude, spectrum, frequency), -1);
    EXPECT_EQ(ComputeSpectrum(samples, 4, 0, 1.0, kAmplitude, nullptr, frequency), -1);
    EXPECT_EQ(ComputeSpectrum(samples, 4, 0, 1.0, kAmplitude, spectrum, nullptr), -1);
    EXPECT_EQ(ComputeSpectrum(samples, 4, 4, 1.0, kAmplitude, spectrum, frequency), -1);
    EXPECT_EQ(ComputeSpectrum(samples, 0, 0, 1.0, kAmplitude, spectrum, frequency), -1);
    EXPECT_EQ(ComputeSpectrum(samples, UINT32_MAX, 0, 1.0, kAmplitude, spectrum, frequency), -1);
    EXPECT_EQ(failing_scratch_requests(), 0u);
}

// The largest bin count the result can hold, with no memory to be had: the
// call gives up before it reads a sample (the pointer faults on any read),
// whether its scratch size does not fit a size_t (32-bit) or its allocation fails.
TEST(ComputeSpectrum, LargestLengthWithoutMemoryGivesMinusOneBeforeReadingSamples) {
    const double* unreadable = reinterpret_cast<const double*>(std::uintptr_t{8});
    double spectrum = kSentinel, frequency = kSentinel;
    failing_scratch_arm(1, 1);
    EXPECT_EQ(ComputeSpectrum(unreadable, 0x7fffffffu, 0, 1.0, kAmplitude, &spectrum, &frequency),
              -1);
    EXPECT_EQ(
        ComputeSpectrum(unreadable, UINT32_MAX, 0x80000000u, 1.0, kPhase, &spectrum, &frequency),
        -1);
    failing_scratch_arm(0, 0);
    EXPECT_EQ(failing_scratch_outstanding(), 0);
    EXPECT_EQ(spectrum, kSentinel);
    EXPECT_EQ(frequency, kSentinel);
}

}  // namespace
}  // namespace tarvex_test

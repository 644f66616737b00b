// libFuzzer target over ComputeSpectrum.
//
// The first bytes of an input pick the arguments and how the arrays alias;
// the bytes left over are the samples, so NaN, infinities and denormals turn
// up unaided. Every array is a heap block of exactly the size that the call
// may touch, so the sanitizers see any overrun. Each call is checked against
// what the header promises:
//   - the result is -1 exactly when the arguments are rejected, else nos;
//   - a rejected call writes nothing, and no call writes the samples unless
//     they are also passed as an output;
//   - an aliased call gives what the same call gives on distinct arrays;
//   - frequency[k] = (rate / nos) * k;
//   - amplitudes are mirrored, a[k] = a[nos - k], and phases are mirrored with
//     the opposite sign; amplitudes are never negative, and for finite samples
//     whose transform cannot overflow they are finite and phases lie in
//     [-180, 180].
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "tarvex.h"

namespace {

// Keeps each iteration fast; larger lengths are the unit tests' business.
constexpr std::uint32_t kMaxSamples = 1u << 16;

enum class Alias : std::uint8_t {
    none,
    samplesAsSpectrum,
    samplesAsFrequency,
    spectrumAsFrequency
};

[[noreturn]] void fail(const char* what, int line) {
    std::fprintf(stderr, "tarvex_fuzz:%d: check failed: %s\n", line, what);
    std::abort();
}
#define CHECK(cond)                         \
    do {                                    \
        if (!(cond)) fail(#cond, __LINE__); \
    } while (0)

// The same bit pattern, or both NaN.
bool same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

bool same(const double* a, const double* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}

// An exact-size heap block; new double[0] is a valid, unreadable block.
std::unique_ptr<double[]> block(std::size_t n) { return std::unique_ptr<double[]>(new double[n]); }

// A quiet NaN with a payload that no computation produces, to see writes.
double sentinel() {
    const std::uint64_t bits = 0x7ff8dead0000beefull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

bool untouched(const double* a, std::size_t n) {
    const double s = sentinel();
    return std::memcmp(a, std::vector<double>(n, s).data(), n * sizeof(double)) == 0;
}

// Checks one successful result s, f of nos bins from samples x[0 .. nos).
void check_result(const double* x, std::uint32_t nos, double rate, std::int32_t type,
                  const double* s, const double* f) {
    const double step = rate / static_cast<double>(nos);
    for (std::uint32_t k = 0; k < nos; ++k) CHECK(same(f[k], step * static_cast<double>(k)));

    // fmax would pass over NaN, so a NaN sample makes the peak infinite.
    double peak = 0.0;
    for (std::uint32_t j = 0; j < nos; ++j)
        peak = std::isfinite(x[j]) ? std::fmax(peak, std::fabs(x[j])) : HUGE_VAL;
    const bool bounded = peak <= std::ldexp(1.0, 1000) / nos;

    for (std::uint32_t k = 0; k < nos; ++k) {
        const std::uint32_t m = (nos - k) % nos;
        if (type == 0) {
            CHECK(!(s[k] < 0.0));
            CHECK(same(s[k], s[m]));
            if (bounded) CHECK(std::isfinite(s[k]));
        } else if (type == 1) {
            if (m != k) CHECK(same(s[k], -s[m]));
            if (bounded) CHECK(s[k] >= -180.0 && s[k] <= 180.0);
        } else {
            CHECK(s[k] == 0.0);
        }
    }
}

}  // namespace

// A library built for one kernel set refuses its start-up where the processor
// cannot run that set, and then every call returns -1: there is nothing to
// fuzz, and saying so beats reporting every input as a failure.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    double x = 1.0, spectrum = 0.0, frequency = 0.0;
    if (ComputeSpectrum(&x, 1, 0, 1.0, 0, &spectrum, &frequency) != 1) {
        std::puts("tarvex_fuzz: this library's kernel set does not run here; skipped");
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::uint8_t shape = in.ConsumeIntegral<std::uint8_t>();
    const auto alias = static_cast<Alias>(shape & 3);
    const bool rawCounts = (shape & 4) != 0;  // counts from the input, not the sample bytes
    const unsigned nulls = (shape >> 6) == 3 ? (shape >> 3) & 7 : 0;
    const std::uint8_t selector = in.ConsumeIntegral<std::uint8_t>();
    const std::int32_t type = selector < 100   ? 0
                              : selector < 200 ? 1
                                               : in.ConsumeIntegral<std::int32_t>();
    const std::uint64_t rateBits = in.ConsumeIntegral<std::uint64_t>();
    double rate;
    std::memcpy(&rate, &rateBits, sizeof rate);
    const std::uint32_t countRaw = in.ConsumeIntegral<std::uint32_t>();
    const std::uint32_t removedRaw = in.ConsumeIntegral<std::uint32_t>();
    const std::vector<std::uint8_t> bytes = in.ConsumeRemainingBytes<std::uint8_t>();
    const std::size_t n = bytes.size() / sizeof(double);
    if (n > kMaxSamples) return -1;  // not added to the corpus

    std::uint32_t count = static_cast<std::uint32_t>(n);
    std::uint32_t removed = removedRaw % (count + 2);  // n and n + 1 are rejected
    if (rawCounts) {
        count = countRaw;
        removed = removedRaw;
    }
    const bool rejected =
        nulls != 0 || removed >= count || count - removed > static_cast<std::uint32_t>(INT32_MAX);
    // A call that is served reads samples[removed .. count), which must exist.
    if (!rejected && count > n) return -1;
    const std::uint32_t nos = rejected ? 0 : count - removed;

    std::vector<double> original(n);
    if (n != 0) std::memcpy(original.data(), bytes.data(), n * sizeof(double));
    auto x = block(n);
    if (n != 0) std::memcpy(x.get(), original.data(), n * sizeof(double));
    const std::size_t outLen = rejected ? 1 : nos;
    auto sBlock = block(outLen);
    auto fBlock = block(outLen);
    for (std::size_t i = 0; i < outLen; ++i) sBlock[i] = fBlock[i] = sentinel();

    double* spectrum = alias == Alias::samplesAsSpectrum ? x.get() : sBlock.get();
    double* frequency = alias == Alias::samplesAsFrequency    ? x.get()
                        : alias == Alias::spectrumAsFrequency ? spectrum
                                                              : fBlock.get();
    const double* samples = (nulls & 1) ? nullptr : x.get();
    if (nulls & 2) spectrum = nullptr;
    if (nulls & 4) frequency = nullptr;

    const std::int32_t r =
        ComputeSpectrum(samples, count, removed, rate, type, spectrum, frequency);

    if (rejected) {
        CHECK(r == -1);
        CHECK(same(x.get(), original.data(), n));
        CHECK(untouched(sBlock.get(), outLen));
        CHECK(untouched(fBlock.get(), outLen));
        return 0;
    }
    CHECK(r == static_cast<std::int32_t>(nos));

    // The same call on distinct arrays and a fresh copy of the samples.
    auto rx = block(n);
    std::memcpy(rx.get(), original.data(), n * sizeof(double));
    auto rs = block(nos);
    auto rf = block(nos);
    CHECK(ComputeSpectrum(rx.get(), count, removed, rate, type, rs.get(), rf.get()) == r);
    CHECK(same(rx.get(), original.data(), n));
    check_result(original.data() + removed, nos, rate, type, rs.get(), rf.get());

    switch (alias) {
        case Alias::none:
            CHECK(same(x.get(), original.data(), n));
            CHECK(same(sBlock.get(), rs.get(), nos));
            CHECK(same(fBlock.get(), rf.get(), nos));
            break;
        case Alias::samplesAsSpectrum:
            CHECK(same(x.get(), rs.get(), nos));
            CHECK(same(x.get() + nos, original.data() + nos, n - nos));
            CHECK(same(fBlock.get(), rf.get(), nos));
            break;
        case Alias::samplesAsFrequency:
            CHECK(same(x.get(), rf.get(), nos));
            CHECK(same(x.get() + nos, original.data() + nos, n - nos));
            CHECK(same(sBlock.get(), rs.get(), nos));
            break;
        case Alias::spectrumAsFrequency:
            CHECK(same(x.get(), original.data(), n));
            CHECK(same(sBlock.get(), rf.get(), nos));
            break;
    }
    return 0;
}

#include "compute.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <span>
#include <string>

#include "messages.h"
#include "tarvex.h"

namespace spectrum {
namespace {

std::vector<double> array(std::size_t n, const char* what) {
    try {
        return std::vector<double>(n);
    } catch (const std::bad_alloc&) {
        throw OutOfMemory("cannot get " + byte_size(8.0 * static_cast<double>(n)) + " for the " +
                          what + " of " + std::to_string(n) + " bins");
    }
}

// One library call; its -1 can only mean scratch memory here, since every
// argument has been checked.
void call(const std::vector<double>& x, std::size_t drop, double rate, std::int32_t kind,
          double* spectrum, double* frequency) {
    const auto count = static_cast<std::uint32_t>(x.size());
    const auto removed = static_cast<std::uint32_t>(drop);
    if (ComputeSpectrum(x.data(), count, removed, rate, kind, spectrum, frequency) < 0)
        throw OutOfMemory("tarvex could not get its scratch memory for " +
                          std::to_string(count - removed) + " samples");
}

}  // namespace

Spectrum compute(std::vector<double> samples, std::size_t drop, double rate, const Analysis& a) {
    const std::size_t kept = samples.size() - drop;
    const auto layout = layout_segments(kept, a.segments, a.overlap);
    if (!layout)
        throw InputError(std::to_string(kept) + " samples are too few for " +
                         std::to_string(a.segments) + " segments");
    if (layout->length > INT32_MAX)
        throw InputError("too many samples in one transform: " + std::to_string(layout->length) +
                         " (at most " + std::to_string(INT32_MAX) + ")");

    Spectrum s;
    s.n = layout->length;
    s.segments = *layout;
    if (layout->count == 1) {
        s.sums = apply_window(a.window, std::span<double>(samples).subspan(drop));
        // The library reads every sample before it writes an output, so the
        // samples' own array can take the frequencies of the last call.
        if (a.amplitude) s.amplitude = array(s.n, "amplitudes");
        if (a.phase) {
            s.phase = array(s.n, "phases");
            // The amplitudes' array, when there is one, takes the frequencies
            // until the next call.
            call(samples, drop, rate, 1, s.phase.data(),
                 a.amplitude ? s.amplitude.data() : samples.data());
        }
        if (a.amplitude) call(samples, drop, rate, 0, s.amplitude.data(), samples.data());
        samples.resize(s.n);
        s.frequency = std::move(samples);
    } else {
        std::vector<double> segment = array(s.n, "segment"), power = array(s.n, "power");
        s.amplitude = array(s.n, "amplitudes");
        for (std::size_t i = 0; i < layout->count; ++i) {
            const auto start =
                samples.begin() + static_cast<std::ptrdiff_t>(drop + i * layout->step);
            std::copy(start, start + static_cast<std::ptrdiff_t>(s.n), segment.begin());
            s.sums = apply_window(a.window, segment);
            call(segment, 0, rate, 0, s.amplitude.data(), segment.data());
            for (std::size_t k = 0; k < s.n; ++k) power[k] += s.amplitude[k] * s.amplitude[k];
        }
        for (std::size_t k = 0; k < s.n; ++k)
            s.amplitude[k] = std::sqrt(power[k] / static_cast<double>(layout->count));
        s.frequency = std::move(segment);  // the last call's frequencies
    }
    // The library scales by the transform's length; a window passes only the
    // fraction sum / n of a tone.
    if (s.sums.sum != static_cast<double>(s.n))
        for (double& v : s.amplitude) v *= static_cast<double>(s.n) / s.sums.sum;
    return s;
}

}  // namespace spectrum

// The spectrum of a run, from the library's calls: one transform of the kept
// samples, or the power average of windowed segments.
#ifndef TARVEX_SPECTRUM_COMPUTE_H
#define TARVEX_SPECTRUM_COMPUTE_H

#include <cstddef>
#include <vector>

#include "analysis.h"

namespace spectrum {

struct Analysis {
    Window window = Window::rectangular;
    std::size_t segments = 1;  // more than one: Welch's average
    double overlap = 0.5;      // the fraction neighbouring segments share
    bool phase = false;        // the phase of every bin (one segment only)
    bool amplitude = true;     // the amplitude of every bin; phase mode may do without
};

struct Spectrum {
    std::size_t n = 0;              // the transform's length: the bins of each array
    Segments segments;              // how the samples were cut
    WindowSums sums;                // of the window over one segment
    std::vector<double> frequency;  // of every bin, as the library gives it
    // Corrected for the window, so that a tone on a bin reads its amplitude;
    // empty when not asked for.
    std::vector<double> amplitude;
    std::vector<double> phase;  // in degrees, in phase mode
};

// The spectrum of samples[drop ..] taken at rate. samples is taken over: its
// storage is windowed in place and reused for the frequencies, so that a run
// holds about 16 bytes a sample beyond the library's own call (24 for both
// phases and amplitudes, which take a call each). Throws InputError when
// there are too few samples for the segments or too many for the library,
// and OutOfMemory when memory, the library's included, cannot be had.
Spectrum compute(std::vector<double> samples, std::size_t drop, double rate, const Analysis& a);

}  // namespace spectrum

#endif

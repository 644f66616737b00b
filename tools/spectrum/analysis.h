// The analysis tarvex-spectrum does around the library's call: windows and
// their corrections, the layout of averaged segments, the density per hertz,
// and the strongest peaks refined between bins.
#ifndef TARVEX_SPECTRUM_ANALYSIS_H
#define TARVEX_SPECTRUM_ANALYSIS_H

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace spectrum {

// Windows that are sums of cosines, w[n] = sum c[m] cos(2 pi m n / L) for
// n = 0 .. L-1: periodic (DFT-even), as spectral analysis uses them.
enum class Window { rectangular, hann, hamming, blackman_harris, flat_top };

// The window called name ("rectangular", "hann", "hamming",
// "blackman-harris", "flat-top"), or nothing.
std::optional<Window> window_named(std::string_view name);
const char* window_name(Window w);

// Multiplies x by the window of length x.size(). Returns the sum of the
// window's values and the sum of their squares, which the amplitude and the
// density are corrected by.
struct WindowSums {
    double sum = 0, squares = 0;
};
WindowSums apply_window(Window w, std::span<double> x);

// count segments of equal length, each starting step samples after the one
// before, so that neighbours share about the fraction overlap of their
// samples and together they reach as far into the total as they can.
struct Segments {
    std::size_t length = 0, step = 0, count = 0;
};
// Nothing when total is too short for count segments of two samples or more
// (one segment may be a single sample).
std::optional<Segments> layout_segments(std::size_t total, std::size_t count, double overlap);

// The density per hertz of bin k of a transform of length n at rate hz,
// from its amplitude (corrected as for a tone): a tone of amplitude a puts
// a^2 / 2 of power into the bins of the window's noise bandwidth. Bin 0 and
// the bin at half the rate (and, with two_sided, every bin) count their
// power once; the other bins of a one-sided spectrum count both halves.
double density(double amplitude, std::size_t k, std::size_t n, double rate, const WindowSums& sums,
               bool two_sided);

// The bins of amplitude that stand above their neighbours (the first bin of
// a level run), the strongest `count` of them, strongest first and the lower
// bin first among equals.
std::vector<std::size_t> strongest_peaks(std::span<const double> amplitude, std::size_t count);

// A tone's position and amplitude near peak bin k, from the amplitudes of k
// and its stronger neighbour and the shape of the window's response: the
// position in bins (k when it cannot be refined: a peak at the ends of the
// spectrum, or at bin 0 or n/2, where the tone's mirror image falls on it)
// and the amplitude that a tone there has.
struct Refined {
    double bin = 0, amplitude = 0;
};
Refined refine_peak(std::span<const double> amplitude, std::size_t k, Window w, std::size_t n);

}  // namespace spectrum

#endif

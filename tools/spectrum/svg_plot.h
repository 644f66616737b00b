// An SVG line plot of an amplitude spectrum, or a density, against frequency.
#ifndef TARVEX_SPECTRUM_SVG_PLOT_H
#define TARVEX_SPECTRUM_SVG_PLOT_H

#include <span>
#include <string>

namespace spectrum {

struct Plot {
    std::span<const double> frequency;  // the x of every point, in Hz, rising from 0
    std::span<const double> value;      // the y of every point, linear, >= 0
    bool density = false;               // value is a power per hertz, not an amplitude
    bool decibels = false;              // plot the value in decibels (10 log10 for a density)
    std::string title;                  // plain text; escaped here
};

// The whole SVG document, 800 by 480 user units: the trace, axes with ticks
// at 1, 2 or 5 times a power of ten whose labels fit at any scale, and the
// title. More points than the plot is wide are drawn as each column's
// minimum and maximum, so peaks survive and the file stays small.
std::string render_svg(const Plot& plot);

}  // namespace spectrum

#endif

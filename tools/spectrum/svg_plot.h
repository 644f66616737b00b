// An SVG line plot of an amplitude spectrum against frequency.
#ifndef TARVEX_SPECTRUM_SVG_PLOT_H
#define TARVEX_SPECTRUM_SVG_PLOT_H

#include <span>
#include <string>

namespace spectrum {

struct Plot {
    std::span<const double> frequency;  // the x of every point, in Hz
    std::span<const double> amplitude;  // the y of every point, linear, >= 0
    bool decibels = false;              // plot 20 log10(amplitude) instead
    std::string title;                  // plain text; escaped here
};

// The whole SVG document, 800 by 480 user units: the trace, labelled axes
// with ticks at 1, 2 or 5 times a power of ten, and the title. More points than
// the plot is wide are drawn as each column's minimum and maximum, so peaks
// survive and the file stays small.
std::string render_svg(const Plot& plot);

}  // namespace spectrum

#endif

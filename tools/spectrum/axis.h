// Ticks and their labels for a plot's axis, readable at any scale: steps of
// 1, 2 or 5 times a power of ten, labels in engineering form sharing one
// power of a thousand that the axis title names (an SI prefix such as "MHz",
// or "×10⁻¹⁵"), and never closer together than the labels are wide.
#ifndef TARVEX_SPECTRUM_AXIS_H
#define TARVEX_SPECTRUM_AXIS_H

#include <string>
#include <vector>

namespace spectrum {

struct Axis {
    double lo = 0, hi = 1;            // the axis runs from lo to hi; ticks lie within
    std::vector<double> ticks;        // the values ticked, rising
    std::vector<std::string> labels;  // one for each tick
    std::string scale;                // what the labels are in: "kHz", "×10⁻⁹ /Hz", "Hz", ""
    double widest = 0;                // the widest label's width in pixels, estimated
};

// The width in pixels of text at font size px in the plot's sans-serif
// font, estimated from above so that labels placed by it never touch.
double text_width(const std::string& text, double px);

// An axis over [lo, hi] (lo < hi), drawn `length` pixels long, with about
// `count` ticks; labels `font` pixels high, and `horizontal` when they sit
// side by side (else stacked). unit is the quantity's unit ("Hz", "/Hz" or
// ""); an SI prefix goes before a unit that starts with a letter. With
// round_hi, hi is moved up to the next tick.
Axis make_axis(double lo, double hi, double length, int count, double font, bool horizontal,
               const std::string& unit, bool round_hi);

}  // namespace spectrum

#endif

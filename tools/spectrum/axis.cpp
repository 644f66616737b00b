#include "axis.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace spectrum {
namespace {

// "×10⁻¹⁵": a power of ten in superscript digits.
std::string power_of_ten(int e) {
    static const char* const digits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string s = "×10";
    if (e < 0) s += "⁻";
    const std::string n = std::to_string(std::abs(e));
    for (const char c : n) s += digits[c - '0'];
    return s;
}

// The name of 10^e (e a multiple of 3) before unit.
std::string scale_name(int e, const std::string& unit) {
    static const char* const prefixes[] = {"y", "z", "a", "f", "p", "n", "µ", "m", "",
                                           "k", "M", "G", "T", "P", "E", "Z", "Y"};
    const bool prefixed = !unit.empty() && std::isalpha(static_cast<unsigned char>(unit[0])) &&
                          unit.rfind("dB", 0) != 0;
    if (prefixed && e >= -24 && e <= 24) return prefixes[(e + 24) / 3] + unit;
    if (e == 0) return unit;
    return power_of_ten(e) + (unit.empty() ? "" : " " + unit);
}

// The step of 1, 2 or 5 times a power of ten nearest raw, as its mantissa
// and exponent.
struct Step {
    double mantissa;
    int exponent;
    double value() const { return mantissa * std::pow(10.0, exponent); }
};
Step step_near(double raw) {
    const int e = static_cast<int>(std::floor(std::log10(raw)));
    const double m = raw / std::pow(10.0, e);
    if (m < 1.5) return {1, e};
    if (m < 3.5) return {2, e};
    if (m < 7.5) return {5, e};
    return {1, e + 1};
}
Step next_step(Step s) {
    if (s.mantissa == 1) return {2, s.exponent};
    if (s.mantissa == 2) return {5, s.exponent};
    return {1, s.exponent + 1};
}

}  // namespace

double text_width(const std::string& text, double px) {
    // DejaVu Sans: digits and most letters 0.64 em or less, a few capitals and
    // symbols up to 1 em; one multi-byte character is one glyph.
    double em = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xc0) == 0x80) continue;
        em += (c == '.' || c == ' ')                            ? 0.35
              : (c == 'M' || c == 'W' || c == 'm' || c >= 0x80) ? 1.0
                                                                : 0.65;
    }
    return em * px;
}

Axis make_axis(double lo, double hi, double length, int count, double font, bool horizontal,
               const std::string& unit, bool round_hi) {
    Axis a;
    const double largest = std::max(std::abs(lo), std::abs(hi));
    int e = largest > 0 ? 3 * static_cast<int>(std::floor(std::log10(largest) / 3)) : 0;
    // Without a unit to carry a prefix, numbers from 0.01 to 9999 read best as they are.
    const bool prefixed = !unit.empty() && std::isalpha(static_cast<unsigned char>(unit[0])) &&
                          unit.rfind("dB", 0) != 0;
    if (!prefixed && largest >= 1e-2 && largest < 1e4) e = 0;
    a.scale = scale_name(e, unit);
    for (Step s = step_near((hi - lo) / count);; s = next_step(s)) {
        const double step = s.value();
        const double top = round_hi ? std::ceil(hi / step - 1e-9) * step : hi;
        // A label shows the tick over 10^e with the decimals that the step needs.
        const int decimals = std::max(0, e - s.exponent);
        a.ticks.clear();
        a.labels.clear();
        a.widest = 0;
        for (double k = std::ceil(lo / step - 1e-9); k * step <= top + step * 1e-9; ++k) {
            const double scaled = k * s.mantissa * std::pow(10.0, s.exponent - e);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*f", decimals, scaled == 0 ? 0.0 : scaled);
            a.ticks.push_back(k * step);
            a.labels.emplace_back(buf);
            a.widest = std::max(a.widest, text_width(buf, font));
        }
        const double spacing = step / (top - lo) * length;
        const double needed = horizontal ? a.widest + font : 1.6 * font;
        if (spacing >= needed || a.ticks.size() <= 2) {
            a.lo = lo;
            a.hi = top;
            return a;
        }
    }
}

}  // namespace spectrum

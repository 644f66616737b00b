#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "axis.h"

namespace spectrum {
namespace {

constexpr double kWidth = 800, kHeight = 480;
constexpr double kTop = 40, kBottom = 56;
constexpr double kPlotH = kHeight - kTop - kBottom;
constexpr double kFont = 12, kTitleFont = 14;
// The y axis title sits in this band at the left edge; labels start after it.
constexpr double kTitleBand = 34;
// How far below the strongest bin a decibel plot reaches at most.
constexpr double kDecibelRange = 120;
// Up to this many points, each is marked as well as joined.
constexpr std::size_t kMarkedPoints = 64;

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string escape(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters are not allowed in XML 1.0 text.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
        }
    }
    return out;
}

// s cut, at a character boundary, to fit width pixels at font size px.
std::string fit_text(const std::string& s, double width, double px) {
    if (text_width(s, px) <= width) return s;
    std::string cut = s;
    while (!cut.empty() && text_width(cut + "...", px) > width) {
        cut.pop_back();
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xc0) == 0x80)
            cut.pop_back();
        if (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xc0) cut.pop_back();
    }
    return cut + "...";
}

}  // namespace

std::string render_svg(const Plot& plot) {
    const std::size_t n = std::min(plot.frequency.size(), plot.value.size());
    double peak = 0;
    for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, plot.value[i]);

    // The y of every point, and the axis it is drawn against.
    const double per_decade = plot.density ? 10 : 20;
    double floor_db = 0;
    Axis ya;
    if (plot.decibels) {
        const double top =
            peak > 0 ? 10 * std::ceil((per_decade * std::log10(peak) + 2) / 10) : 0.0;
        double lowest = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < n; ++i)
            if (plot.value[i] > 0)
                lowest = std::min(lowest, per_decade * std::log10(plot.value[i]));
        floor_db = std::max(top - kDecibelRange, 10 * std::floor(lowest / 10));
        if (!(top > floor_db)) floor_db = top - 10;
        ya =
            make_axis(floor_db, top, kPlotH, 6, kFont, false, plot.density ? "dB/Hz" : "dB", false);
    } else {
        // A little headroom, so the strongest peak does not run into the frame.
        double top = peak > 0 ? 1.05 * peak : 1.0;
        if (!std::isfinite(top)) top = peak;
        ya = make_axis(0, top, kPlotH, 5, kFont, false, plot.density ? "/Hz" : "", true);
    }
    const auto y_of = [&](std::size_t i) {
        const double v = plot.value[i];
        if (!plot.decibels) return v;
        return v > 0 ? std::max(per_decade * std::log10(v), floor_db) : floor_db;
    };

    // The margins make room for the widest labels: the y labels at the left,
    // half the last x label at the right.
    const double left = kTitleBand + 8 + std::max(38.0, ya.widest);
    double xhi = 1;
    if (n > 0)
        xhi = *std::max_element(plot.frequency.begin(),
                                plot.frequency.begin() + static_cast<std::ptrdiff_t>(n));
    if (!(xhi > 0)) xhi = 1;
    Axis xa;
    double right = 24;
    for (int pass = 0; pass < 2; ++pass) {  // the right margin depends on the labels
        xa = make_axis(0, xhi, kWidth - left - right, 8, kFont, true, "Hz", false);
        right = std::max(24.0, xa.widest / 2 + 6);
    }
    const double plot_w = kWidth - left - right;

    const auto px = [&](double f) { return left + (f - xa.lo) / (xa.hi - xa.lo) * plot_w; };
    const auto py = [&](double v) { return kTop + (ya.hi - v) / (ya.hi - ya.lo) * kPlotH; };

    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"480\" viewBox=\"0 0 800 "
         "480\""
         " font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\" font-size=\"12\">\n";
    s += "<rect width=\"800\" height=\"480\" fill=\"#ffffff\"/>\n";
    s += "<clipPath id=\"area\"><rect x=\"" + number(left) + "\" y=\"" + number(kTop) +
         "\" width=\"" + number(plot_w) + "\" height=\"" + number(kPlotH) + "\"/></clipPath>\n";

    // Grid and tick labels.
    std::string grid, labels;
    for (std::size_t i = 0; i < xa.ticks.size(); ++i) {
        const std::string x = number(px(xa.ticks[i]));
        grid += "M" + x + " " + number(kTop) + "V" + number(kTop + kPlotH);
        labels += "<line x1=\"" + x + "\" y1=\"" + number(kTop + kPlotH) + "\" x2=\"" + x +
                  "\" y2=\"" + number(kTop + kPlotH + 5) + "\"/>";
        labels += "<text class=\"x\" x=\"" + x + "\" y=\"" + number(kTop + kPlotH + 19) +
                  "\" text-anchor=\"middle\" stroke=\"none\">" + xa.labels[i] + "</text>\n";
    }
    for (std::size_t i = 0; i < ya.ticks.size(); ++i) {
        const double t = ya.ticks[i];
        const std::string yy = number(py(t));
        grid += 'M';  // a string literal first trips GCC 12's -Wrestrict here
        grid += number(left) + " " + yy + "H" + number(left + plot_w);
        labels += "<line x1=\"" + number(left - 5) + "\" y1=\"" + yy + "\" x2=\"" + number(left) +
                  "\" y2=\"" + yy + "\"/>";
        labels += "<text class=\"y\" x=\"" + number(left - 8) + "\" y=\"" + number(py(t) + 4) +
                  "\" text-anchor=\"end\" stroke=\"none\">" + ya.labels[i] + "</text>\n";
    }
    s += "<path d=\"" + grid + "\" stroke=\"#dddddd\" stroke-width=\"1\" fill=\"none\"/>\n";

    // The trace: every point, or each pixel column's extremes in the order met.
    std::string d;
    const auto point = [&](std::size_t i) {
        d += d.empty() ? 'M' : 'L';
        d += number(px(plot.frequency[i])) + " " + number(py(y_of(i)));
    };
    if (n <= 2 * static_cast<std::size_t>(plot_w)) {
        for (std::size_t i = 0; i < n; ++i) point(i);
    } else {
        std::size_t i = 0;
        while (i < n) {
            const auto column = std::floor(px(plot.frequency[i]));
            std::size_t lo = i, hi = i, j = i;
            for (; j < n && std::floor(px(plot.frequency[j])) == column; ++j) {
                if (y_of(j) < y_of(lo)) lo = j;
                if (y_of(j) > y_of(hi)) hi = j;
            }
            point(std::min(lo, hi));
            if (lo != hi) point(std::max(lo, hi));
            i = j;
        }
    }
    s += "<path d=\"" + d +
         "\" stroke=\"#1f5fa8\" stroke-width=\"1.3\" stroke-linejoin=\"round\""
         " fill=\"none\" clip-path=\"url(#area)\"/>\n";
    // A few bins get a mark each, so that even a single bin shows.
    if (n <= kMarkedPoints) {
        s += "<g fill=\"#1f5fa8\">";
        for (std::size_t i = 0; i < n; ++i)
            s += "<circle cx=\"" + number(px(plot.frequency[i])) + "\" cy=\"" +
                 number(py(y_of(i))) + "\" r=\"2.5\"/>";
        s += "</g>\n";
    }

    // Axes, ticks and labels on top of the trace.
    s += "<g stroke=\"#000000\" stroke-width=\"1\" fill=\"#000000\">\n";
    s += "<rect x=\"" + number(left) + "\" y=\"" + number(kTop) + "\" width=\"" + number(plot_w) +
         "\" height=\"" + number(kPlotH) + "\" fill=\"none\"/>\n";
    s += labels;
    s += "</g>\n";
    const std::string quantity = plot.density ? "Density" : "Amplitude";
    const std::string x_title = "Frequency (" + xa.scale + ")";
    const std::string y_title = ya.scale.empty() ? quantity : quantity + " (" + ya.scale + ")";
    s += "<text x=\"" + number(left + plot_w / 2) + "\" y=\"" + number(kHeight - 12) +
         "\" text-anchor=\"middle\" font-size=\"14\">" + x_title + "</text>\n";
    s += "<text transform=\"translate(22 " + number(kTop + kPlotH / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" font-size=\"14\">" + y_title + "</text>\n";
    s += "<text x=\"" + number(left) + "\" y=\"" + number(kTop - 14) + "\" font-size=\"14\">" +
         escape(fit_text(plot.title, kWidth - left - 8, kTitleFont)) + "</text>\n";
    s += "</svg>\n";
    return s;
}

}  // namespace spectrum

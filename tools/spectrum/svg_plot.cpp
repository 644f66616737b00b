#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace spectrum {
namespace {

constexpr double kWidth = 800, kHeight = 480;
constexpr double kLeft = 80, kRight = 24, kTop = 40, kBottom = 56;
constexpr double kPlotW = kWidth - kLeft - kRight, kPlotH = kHeight - kTop - kBottom;
// How far below the strongest bin a decibel plot reaches at most.
constexpr double kDecibelRange = 120;
// Up to this many points, each is marked as well as joined.
constexpr std::size_t kMarkedPoints = 64;

struct Range {
    double lo, hi;
};

// A tick step of 1, 2 or 5 times a power of ten, near span / count.
double nice_step(double span, int count) {
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double m = raw / power;
    return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * power;
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The tick label for v, with as many decimals as the step needs.
std::string tick_label(double v, double step) {
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::abs(v) < step * 1e-9 ? 0.0 : v);
    return buf;
}

std::string escape(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // Control characters are not allowed in XML 1.0 text.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
        }
    }
    return out;
}

Range x_range(std::span<const double> f) {
    const auto [lo, hi] = std::minmax_element(f.begin(), f.end());
    Range r{*lo, *hi};
    if (!(r.hi > r.lo)) r = {r.lo, r.lo + 1};
    return r;
}

}  // namespace

std::string render_svg(const Plot& plot) {
    const std::size_t n = std::min(plot.frequency.size(), plot.amplitude.size());
    std::vector<double> y(plot.amplitude.begin(), plot.amplitude.begin() + static_cast<std::ptrdiff_t>(n));
    const double peak = n == 0 ? 0.0 : *std::max_element(y.begin(), y.end());

    Range yr{};
    double ystep = 0;
    if (plot.decibels) {
        const double top = peak > 0 ? 10 * std::ceil((20 * std::log10(peak) + 2) / 10) : 0.0;
        double floor_db = top - kDecibelRange;
        double lowest = std::numeric_limits<double>::infinity();
        for (double& v : y) {
            v = v > 0 ? 20 * std::log10(v) : -std::numeric_limits<double>::infinity();
            lowest = std::min(lowest, v);
        }
        floor_db = std::max(floor_db, 10 * std::floor(lowest / 10));
        if (!(top > floor_db)) floor_db = top - 10;
        for (double& v : y) v = std::max(v, floor_db);
        yr = {floor_db, top};
        ystep = nice_step(yr.hi - yr.lo, 6);
    } else {
        // A little headroom, so the strongest peak does not run into the frame.
        const double top = peak > 0 ? 1.05 * peak : 1.0;
        ystep = nice_step(top, 5);
        yr = {0, std::ceil(top / ystep - 1e-9) * ystep};
    }
    const Range xr = n == 0 ? Range{0, 1} : x_range(plot.frequency.first(n));
    const double xstep = nice_step(xr.hi - xr.lo, 8);

    const auto px = [&](double f) { return kLeft + (f - xr.lo) / (xr.hi - xr.lo) * kPlotW; };
    const auto py = [&](double v) { return kTop + (yr.hi - v) / (yr.hi - yr.lo) * kPlotH; };

    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"480\" viewBox=\"0 0 800 480\""
         " font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\" font-size=\"12\">\n";
    s += "<rect width=\"800\" height=\"480\" fill=\"#ffffff\"/>\n";
    s += "<clipPath id=\"area\"><rect x=\"" + number(kLeft) + "\" y=\"" + number(kTop) + "\" width=\"" +
         number(kPlotW) + "\" height=\"" + number(kPlotH) + "\"/></clipPath>\n";

    // Grid and tick labels.
    std::string grid, labels;
    for (double k = std::ceil(xr.lo / xstep - 1e-9); k * xstep <= xr.hi + xstep * 1e-9; ++k) {
        const double t = k * xstep;
        const std::string x = number(px(t));
        grid += "M" + x + " " + number(kTop) + "V" + number(kTop + kPlotH);
        labels += "<line x1=\"" + x + "\" y1=\"" + number(kTop + kPlotH) + "\" x2=\"" + x + "\" y2=\"" +
                  number(kTop + kPlotH + 5) + "\"/>";
        labels += "<text x=\"" + x + "\" y=\"" + number(kTop + kPlotH + 19) +
                  "\" text-anchor=\"middle\" stroke=\"none\">" + tick_label(t, xstep) + "</text>\n";
    }
    for (double k = std::ceil(yr.lo / ystep - 1e-9); k * ystep <= yr.hi + ystep * 1e-9; ++k) {
        const double t = k * ystep;
        const std::string yy = number(py(t));
        grid += 'M';
        grid += number(kLeft) + " " + yy + "H" + number(kLeft + kPlotW);
        labels += "<line x1=\"" + number(kLeft - 5) + "\" y1=\"" + yy + "\" x2=\"" + number(kLeft) +
                  "\" y2=\"" + yy + "\"/>";
        labels += "<text x=\"" + number(kLeft - 8) + "\" y=\"" + number(py(t) + 4) +
                  "\" text-anchor=\"end\" stroke=\"none\">" + tick_label(t, ystep) + "</text>\n";
    }
    s += "<path d=\"" + grid + "\" stroke=\"#dddddd\" stroke-width=\"1\" fill=\"none\"/>\n";

    // The trace: every point, or each pixel column's extremes in the order met.
    std::string d;
    const auto point = [&](std::size_t i) {
        d += d.empty() ? 'M' : 'L';
        d += number(px(plot.frequency[i])) + " " + number(py(y[i]));
    };
    if (n <= 2 * static_cast<std::size_t>(kPlotW)) {
        for (std::size_t i = 0; i < n; ++i) point(i);
    } else {
        std::size_t i = 0;
        while (i < n) {
            const auto column = std::floor(px(plot.frequency[i]));
            std::size_t lo = i, hi = i, j = i;
            for (; j < n && std::floor(px(plot.frequency[j])) == column; ++j) {
                if (y[j] < y[lo]) lo = j;
                if (y[j] > y[hi]) hi = j;
            }
            point(std::min(lo, hi));
            if (lo != hi) point(std::max(lo, hi));
            i = j;
        }
    }
    s += "<path d=\"" + d + "\" stroke=\"#1f5fa8\" stroke-width=\"1.3\" stroke-linejoin=\"round\""
         " fill=\"none\" clip-path=\"url(#area)\"/>\n";
    // A few bins get a mark each, so that even a single bin shows.
    if (n <= kMarkedPoints) {
        s += "<g fill=\"#1f5fa8\">";
        for (std::size_t i = 0; i < n; ++i)
            s += "<circle cx=\"" + number(px(plot.frequency[i])) + "\" cy=\"" + number(py(y[i])) + "\" r=\"2.5\"/>";
        s += "</g>\n";
    }

    // Axes, ticks and labels on top of the trace.
    s += "<g stroke=\"#000000\" stroke-width=\"1\" fill=\"#000000\">\n";
    s += "<rect x=\"" + number(kLeft) + "\" y=\"" + number(kTop) + "\" width=\"" + number(kPlotW) +
         "\" height=\"" + number(kPlotH) + "\" fill=\"none\"/>\n";
    s += labels;
    s += "</g>\n";
    s += "<text x=\"" + number(kLeft + kPlotW / 2) + "\" y=\"" + number(kHeight - 12) +
         "\" text-anchor=\"middle\" font-size=\"14\">Frequency (Hz)</text>\n";
    s += "<text transform=\"translate(22 " + number(kTop + kPlotH / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" font-size=\"14\">" +
         (plot.decibels ? "Amplitude (dB)" : "Amplitude") + "</text>\n";
    s += "<text x=\"" + number(kLeft) + "\" y=\"" + number(kTop - 14) + "\" font-size=\"14\">" +
         escape(plot.title) + "</text>\n";
    s += "</svg>\n";
    return s;
}

}  // namespace spectrum

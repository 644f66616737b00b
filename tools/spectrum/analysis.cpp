#include "analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <queue>

namespace spectrum {
namespace {

struct Cosines {
    const char* name;
    Window window;
    double c[5];  // w[n] = sum c[m] cos(2 pi m n / L)
};

// Hamming's 0.54 / 0.46; the four-term Blackman-Harris of -92 dB side lobes;
// the five-term flat top whose response stays within 0.01 dB of its peak for
// a tone anywhere between two bins.
constexpr Cosines kWindows[] = {
    {"rectangular", Window::rectangular, {1, 0, 0, 0, 0}},
    {"hann", Window::hann, {0.5, -0.5, 0, 0, 0}},
    {"hamming", Window::hamming, {0.54, -0.46, 0, 0, 0}},
    {"blackman-harris", Window::blackman_harris, {0.35875, -0.48829, 0.14128, -0.01168, 0}},
    {"flat-top",
     Window::flat_top,
     {0.21557895, -0.41663158, 0.277263158, -0.083578947, 0.006947368}},
};

const Cosines& cosines(Window w) {
    for (const Cosines& c : kWindows)
        if (c.window == w) return c;
    return kWindows[0];
}

// The response sum_n e^(-2 pi i x n / n_) of a length-n rectangle at x bins
// from its centre bin: e^(-i pi x (n-1)/n) sin(pi x) / sin(pi x / n).
std::complex<double> dirichlet(double x, std::size_t n) {
    const double len = static_cast<double>(n);
    const double below = std::sin(std::numbers::pi * x / len);
    const double phase = -std::numbers::pi * x * (len - 1) / len;
    if (below == 0) return std::polar(len, phase);
    return std::polar(std::sin(std::numbers::pi * x) / below, phase);
}

// |W(x)|: how strongly a tone x bins away shows in a bin through window w of
// length n, the tone's mirror image left out.
double response(const Cosines& w, double x, std::size_t n) {
    std::complex<double> sum = w.c[0] * dirichlet(x, n);
    for (int m = 1; m < 5; ++m)
        if (w.c[m] != 0) sum += w.c[m] / 2 * (dirichlet(x - m, n) + dirichlet(x + m, n));
    return std::abs(sum);
}

}  // namespace

std::optional<Window> window_named(std::string_view name) {
    for (const Cosines& c : kWindows)
        if (name == c.name) return c.window;
    return std::nullopt;
}

const char* window_name(Window w) { return cosines(w).name; }

WindowSums apply_window(Window w, std::span<double> x) {
    const double len = static_cast<double>(x.size());
    // A periodic window of one sample is its value at 0, which is 0 or less
    // for most windows: a single sample is left as it is.
    if (w == Window::rectangular || x.size() < 2) return {len, len};
    const Cosines& c = cosines(w);
    WindowSums sums;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = 2 * std::numbers::pi * static_cast<double>(i) / len;
        double v = c.c[0];
        for (int m = 1; m < 5; ++m) v += c.c[m] * std::cos(m * t);
        x[i] *= v;
        sums.sum += v;
        sums.squares += v * v;
    }
    return sums;
}

std::optional<Segments> layout_segments(std::size_t total, std::size_t count, double overlap) {
    if (count == 1 && total >= 1) return Segments{total, total, 1};
    if (count == 0 || total < 2) return std::nullopt;
    const double advance = 1 - overlap;
    auto length = static_cast<std::size_t>(static_cast<double>(total) /
                                           (1 + static_cast<double>(count - 1) * advance));
    for (; length >= 2; --length) {
        const auto step = std::max<std::size_t>(
            1, static_cast<std::size_t>(std::llround(static_cast<double>(length) * advance)));
        if ((count - 1) * step + length <= total) return Segments{length, step, count};
    }
    return std::nullopt;
}

double density(double amplitude, std::size_t k, std::size_t n, double rate, const WindowSums& sums,
               bool two_sided) {
    const double share = k == 0 ? 1.0 : (two_sided || 2 * k == n) ? 0.25 : 0.5;
    const double scale = sums.sum / rate * (sums.sum / sums.squares);
    return share * amplitude * amplitude * scale;
}

std::vector<std::size_t> strongest_peaks(std::span<const double> a, std::size_t count) {
    // The weakest of the strongest so far on top, the higher bin first among equals.
    const auto stronger = [&](std::size_t i, std::size_t j) {
        return a[i] > a[j] || (a[i] == a[j] && i < j);
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(stronger)> kept(stronger);
    for (std::size_t k = 0; k < a.size() && count > 0; ++k) {
        const bool above_left = k == 0 || a[k] > a[k - 1];
        const bool not_below_right = k + 1 == a.size() || a[k] >= a[k + 1];
        if (!above_left || !not_below_right) continue;
        if (kept.size() < count) {
            kept.push(k);
        } else if (stronger(k, kept.top())) {
            kept.pop();
            kept.push(k);
        }
    }
    std::vector<std::size_t> peaks(kept.size());
    for (auto it = peaks.rbegin(); it != peaks.rend(); ++it) {
        *it = kept.top();
        kept.pop();
    }
    return peaks;
}

Refined refine_peak(std::span<const double> a, std::size_t k, Window w, std::size_t n) {
    Refined r{static_cast<double>(k), a[k]};
    if (k == 0 || k + 1 >= a.size() || 2 * k == n || !(a[k] > 0)) return r;
    const int side = a[k + 1] >= a[k - 1] ? 1 : -1;
    const double ratio = a[side > 0 ? k + 1 : k - 1] / a[k];
    const Cosines& c = cosines(w);
    // The neighbour's share rises from |W(1)| / |W(0)| for a tone on bin k
    // to 1 halfway to the neighbour; the tone sits where it equals ratio.
    const auto share = [&](double d) { return response(c, 1 - d, n) / response(c, d, n); };
    double lo = 0, hi = 0.5;
    if (ratio <= share(lo)) {
        hi = lo;
    } else if (ratio < 1) {
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (share(mid) < ratio ? lo : hi) = mid;
        }
    }
    const double d = (lo + hi) / 2;
    r.bin = static_cast<double>(k) + side * d;
    r.amplitude = a[k] * response(c, 0, n) / response(c, d, n);
    return r;
}

}  // namespace spectrum

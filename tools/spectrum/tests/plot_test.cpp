// Plots at every scale a user may meet, 1e-6 Hz to 1e12 Hz and amplitudes
// 1e-12 to 1e12, rendered by rsvg-convert and read back as pictures: the
// axis titles name the scale, no tick label touches another, and nothing is
// cut off at the picture's edges.
#include "cli_support.h"

namespace {

using namespace cli;

bool ink(const Picture& p, std::size_t x, std::size_t y) {
    const png_byte* px = &p.rgba[4 * (y * p.width + x)];
    return px[3] > 0 && (px[0] < 200 || px[1] < 200 || px[2] < 200);
}

// The runs of inked positions along one direction of a box, merged across
// gaps narrower than gap: one run for each label.
std::size_t runs(const Picture& p, std::size_t x0, std::size_t x1, std::size_t y0, std::size_t y1,
                 bool along_x, std::size_t gap) {
    const std::size_t from = along_x ? x0 : y0, to = along_x ? x1 : y1;
    std::size_t count = 0, blank = gap;
    for (std::size_t i = from; i < to; ++i) {
        bool any = false;
        for (std::size_t j = along_x ? y0 : x0; j < (along_x ? y1 : x1) && !any; ++j)
            any = along_x ? ink(p, i, j) : ink(p, j, i);
        if (any && blank >= gap) ++count;
        blank = any ? 0 : blank + 1;
    }
    return count;
}

std::size_t occurrences(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

TEST_F(Cli, PlotsAreReadableAtEveryScale) {
    struct Case {
        double amplitude;
        std::string rate;
        std::vector<std::string> args;
        std::string x_title, y_title;
    };
    const Case cases[] = {
        {1e12, "2e12", {}, "Frequency (THz)", "Amplitude (×10¹²)"},
        {1e-12, "2e-6", {}, "Frequency (µHz)", "Amplitude (×10⁻¹²)"},
        {5e9, "1e9", {}, "Frequency (MHz)", "Amplitude (×10⁹)"},
        {2e-7, "1.1574e-05", {}, "Frequency (µHz)", "Amplitude (×10⁻⁹)"},  // daily data
        {0.333, "12345.678", {}, "Frequency (kHz)", "Amplitude"},
        {1e12, "2e12", {"--db"}, "Frequency (THz)", "Amplitude (dB)"},
        {1e-12, "3", {"--psd"}, "Frequency (Hz)", "Density (×10⁻²⁴ /Hz)"},
        {1e-12, "2e-6", {"--psd", "--db"}, "Frequency (µHz)", "Density (dB/Hz)"},
        {1e-3, "48000", {"--db", "--two-sided"}, "Frequency (kHz)", "Amplitude (dB)"},
    };
    // A long name for the title, which has to fit too.
    const std::string name = std::string(150, 'W') + ".txt";
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < 256; ++i) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g\n",
                          c.amplitude * std::cos(2 * M_PI * 37 * i / 256));
            text += buf;
        }
        spit(dir_ / name, text);
        std::vector<std::string> args{name, "-r", c.rate, "--plot", "plot.svg"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string what = c.rate + " " + c.y_title;
        ASSERT_EQ(spectrum(args).status, 0) << what;
        const std::string svg = slurp(dir_ / "plot.svg");
        EXPECT_NE(svg.find(">" + c.x_title + "<"), std::string::npos) << what;
        EXPECT_NE(svg.find(">" + c.y_title + "<"), std::string::npos) << what;

        const Outcome render = run_program("rsvg-convert", {"plot.svg", "-o", "plot.png"}, dir_);
        ASSERT_EQ(render.status, 0) << "rsvg-convert (librsvg2-bin) failed: " << render.err;
        const Picture p = read_png(dir_ / "plot.png");
        ASSERT_EQ(p.width, 800u);
        ASSERT_EQ(p.height, 480u);
        // Nothing reaches the picture's edges, where it would be cut off.
        for (std::size_t x = 0; x < p.width; ++x)
            for (const std::size_t y : {0ul, 1ul, 478ul, 479ul}) ASSERT_FALSE(ink(p, x, y)) << what;
        for (std::size_t y = 0; y < p.height; ++y)
            for (const std::size_t x : {0ul, 1ul, 798ul, 799ul}) ASSERT_FALSE(ink(p, x, y)) << what;

        // The frame's left edge, from the plot area's clip rectangle.
        const auto at = svg.find("<clipPath id=\"area\"><rect x=\"");
        ASSERT_NE(at, std::string::npos);
        const auto left = static_cast<std::size_t>(std::stod(svg.substr(at + 29)));
        // One run of ink for each x label, below the frame (ticks end at 429)...
        EXPECT_EQ(runs(p, 0, 800, 431, 448, true, 6), occurrences(svg, "class=\"x\"")) << what;
        // ... and for each y label, between the axis title and the ticks.
        EXPECT_EQ(runs(p, 36, left - 6, 30, 430, false, 3), occurrences(svg, "class=\"y\""))
            << what;
        // The y axis title stays clear of the labels.
        EXPECT_EQ(runs(p, 29, 36, 30, 430, true, 1), 0u) << what;
    }
}

}  // namespace

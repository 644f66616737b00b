// The analysis options against tones of known frequency and amplitude that
// fall between bins: windows with their amplitude correction, peaks refined
// between bins, Welch's average and the density per hertz.
#include <random>

#include "cli_support.h"

namespace {

using namespace cli;

// 0.7 at 50.3 Hz and 0.2 at 211.77 Hz, both between bins, plus Gaussian
// noise of the given deviation; at 1000 samples a second.
std::string two_tones(std::size_t n, double noise) {
    std::mt19937 gen(3);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 1000;
        const double v = 0.7 * std::cos(2 * M_PI * 50.3 * t + 0.4) +
                         0.2 * std::cos(2 * M_PI * 211.77 * t) + noise * normal(gen);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g\n", v);
        s += buf;
    }
    return s;
}

// The rows of the table of peaks: frequency, amplitude and any further columns.
std::vector<std::vector<double>> table(const std::string& out) {
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::vector<std::vector<double>> rows;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        rows.emplace_back();
        for (double v; fields >> v;) rows.back().push_back(v);
    }
    return rows;
}

TEST_F(Cli, TonesBetweenBinsReadTheirFrequencyAndAmplitude) {
    spit(dir_ / "tones.txt", two_tones(1000, 0.0));
    // Tolerances a little above what each window's leakage leaves: the
    // rectangle leaks most, from the other tone and each tone's mirror image.
    struct Case {
        std::string window;
        double hz, relative;
    };
    const Case cases[] = {
        {"rectangular", 0.005, 2e-3},    {"hann", 1e-3, 1e-4},     {"hamming", 2e-3, 5e-4},
        {"blackman-harris", 1e-3, 1e-4}, {"flat-top", 1e-3, 1e-4},
    };
    for (const Case& c : cases) {
        const Outcome r = spectrum({"tones.txt", "-r", "1000", "--window", c.window, "--top", "2"});
        ASSERT_EQ(r.status, 0) << c.window << ": " << r.err;
        const auto rows = table(r.out);
        ASSERT_EQ(rows.size(), 2u) << r.out;
        EXPECT_NEAR(rows[0][0], 50.3, c.hz) << c.window;
        EXPECT_NEAR(rows[0][1], 0.7, 0.7 * c.relative) << c.window;
        EXPECT_NEAR(rows[1][0], 211.77, c.hz * 3) << c.window;  // the weaker tone leaks more
        EXPECT_NEAR(rows[1][1], 0.2, 0.2 * c.relative * 3) << c.window;
    }
}

TEST_F(Cli, WindowedBinsReadATonesAmplitude) {
    // On a bin, every window reads the tone's amplitude there; between bins
    // (0.3 of a bin off) the flat top still does, within 0.01 dB.
    std::string on_bin;
    for (int i = 0; i < 1000; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g\n", 0.7 * std::cos(2 * M_PI * 50 * i / 1000.0));
        on_bin += buf;
    }
    spit(dir_ / "on.txt", on_bin);
    spit(dir_ / "off.txt", two_tones(1000, 0.0));
    for (const std::string w : {"rectangular", "hann", "hamming", "blackman-harris", "flat-top"}) {
        ASSERT_EQ(spectrum({"on.txt", "-r", "1000", "-w", w, "--csv", "on.csv"}).status, 0) << w;
        std::string header;
        EXPECT_NEAR(read_csv(slurp(dir_ / "on.csv"), &header).at(50).second, 0.7, 1e-9) << w;
    }
    ASSERT_EQ(spectrum({"off.txt", "-r", "1000", "-w", "flat-top", "--csv", "off.csv"}).status, 0);
    std::string header;
    EXPECT_NEAR(read_csv(slurp(dir_ / "off.csv"), &header).at(50).second, 0.7, 0.7 * 1.2e-3);
}

TEST_F(Cli, WelchAverageFindsAToneAndTheDensityHoldsThePower) {
    // 64 seconds with noise of deviation 1: the average of 16 segments.
    spit(dir_ / "noisy.txt", two_tones(64000, 1.0));
    const std::vector<std::string> base{"noisy.txt", "-r", "1000", "-w", "hann", "--average", "16"};
    Outcome r = spectrum(base);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("64000 samples at 1000 Hz in 16 segments of 7528"), std::string::npos)
        << r.out;
    auto rows = table(r.out);
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows[0][0], 50.3, 0.01) << r.out;
    EXPECT_NEAR(rows[0][1], 0.7, 0.7 * 0.03) << r.out;

    std::vector<std::string> psd = base;
    psd.insert(psd.end(), {"--psd", "--csv", "psd.csv", "--top", "1"});
    r = spectrum(psd);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string header;
    const auto bins = read_csv(slurp(dir_ / "psd.csv"), &header);
    EXPECT_EQ(header, "frequency_hz,density_per_hz");
    // Parseval: the density over 0 .. 500 Hz sums to the signal's power,
    // 1 from the noise and 0.7^2/2 + 0.2^2/2 from the tones.
    const double width = bins[1].first;
    double power = 0;
    std::vector<double> noise;
    for (const auto& [f, d] : bins) {
        power += d * width;
        if (f > 300) noise.push_back(d);
    }
    EXPECT_NEAR(power, 1.265, 1.265 * 0.03);
    // White noise of variance 1 spreads it evenly: 2 / 1000 per hertz, one-sided.
    std::nth_element(noise.begin(), noise.begin() + noise.size() / 2, noise.end());
    EXPECT_NEAR(noise[noise.size() / 2], 0.002, 0.0002);
}

}  // namespace

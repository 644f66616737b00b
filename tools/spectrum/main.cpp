// tarvex-spectrum: the spectrum of a signal from the command line.
//
// Reads samples from a text file, standard input or an audio file, asks tarvex
// for the spectrum, prints the strongest bins and optionally writes every bin
// as CSV and a plot as SVG. Exit status: 0 done, 2 bad usage or bad input,
// 1 any other failure (an output that cannot be written).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "output_file.h"
#include "samples.h"
#include "svg_plot.h"
#include "tarvex.h"

namespace {

const char kUsage[] =
    "usage: tarvex-spectrum [options] [FILE]\n"
    "\n"
    "The spectrum of the samples in FILE: text with one number a line (or one\n"
    "column of CSV), or audio that libsndfile reads (WAV, FLAC, ...). Without\n"
    "FILE, or with '-', text is read from standard input. Lines that are blank\n"
    "or start with '#' are skipped.\n"
    "\n"
    "  -r, --rate HZ       sampling rate; required for text, audio files carry theirs\n"
    "  -d, --drop N        leave out the first N samples (default 0)\n"
    "  -k, --kind KIND     amplitude (default) or phase, in degrees\n"
    "  -c, --column COL    read CSV column COL: a number from 1 or a header name\n"
    "      --channel CH    audio: read channel CH from 1 (default: the mean of all)\n"
    "      --two-sided     every bin up to the rate (default: 0 to half the rate)\n"
    "  -t, --top K         print the K strongest bins (default 5, 0 for none)\n"
    "      --csv FILE      write frequency and value of every bin shown\n"
    "      --plot FILE     write an SVG plot of the amplitude against frequency\n"
    "      --db            plot the amplitude in decibels (20 log10)\n"
    "  -h, --help          show this help\n"
    "\n"
    "Exit status: 0 done, 2 bad usage or input, 1 an output could not be written.\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string input = "-";
    std::optional<double> rate;
    std::uint64_t drop = 0;
    bool phase = false;
    spectrum::Column column;
    unsigned channel = 0;
    bool two_sided = false;
    std::uint64_t top = 5;
    std::string csv, plot;
    bool decibels = false;
};

std::uint64_t parse_count(const std::string& option, const std::string& s) {
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw UsageError(option + ": not a whole number: '" + s + "'");
    return v;
}

double parse_rate(const std::string& s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || !(v > 0))
        throw UsageError("--rate: not a positive number: '" + s + "'");
    return v;
}

Options parse_options(int argc, char** argv) {
    Options o;
    bool have_input = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inline_value;
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            inline_value = arg.substr(arg.find('=') + 1);
            arg.resize(arg.find('='));
        }
        const auto value = [&]() -> std::string {
            if (inline_value) return *inline_value;
            if (i + 1 >= argc) throw UsageError(arg + ": needs a value");
            return argv[++i];
        };
        const auto flag = [&] {
            if (inline_value) throw UsageError(arg + ": takes no value");
        };
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "-r" || arg == "--rate") {
            o.rate = parse_rate(value());
        } else if (arg == "-d" || arg == "--drop") {
            o.drop = parse_count(arg, value());
        } else if (arg == "-k" || arg == "--kind") {
            const std::string kind = value();
            if (kind != "amplitude" && kind != "phase")
                throw UsageError(arg + ": amplitude or phase, not '" + kind + "'");
            o.phase = kind == "phase";
        } else if (arg == "-c" || arg == "--column") {
            o.column.selector = value();
            if (o.column.selector.empty() || o.column.selector == "0") throw UsageError(arg + ": columns count from 1");
        } else if (arg == "--channel") {
            const auto c = parse_count(arg, value());
            if (c == 0 || c > 1024) throw UsageError(arg + ": channels count from 1");
            o.channel = static_cast<unsigned>(c);
        } else if (arg == "--two-sided") {
            flag();
            o.two_sided = true;
        } else if (arg == "-t" || arg == "--top") {
            o.top = parse_count(arg, value());
        } else if (arg == "--csv") {
            o.csv = value();
        } else if (arg == "--plot") {
            o.plot = value();
        } else if (arg == "--db") {
            flag();
            o.decibels = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + arg);
        } else {
            if (have_input) throw UsageError("more than one input file: '" + arg + "'");
            o.input = arg;
            have_input = true;
        }
    }
    if (!o.csv.empty() && o.csv == o.plot) throw UsageError("--csv and --plot name the same file");
    return o;
}

// The samples and their rate, from the input the options name.
spectrum::Samples read_input(const Options& o) {
    spectrum::Samples s;
    std::string name = o.input;
    if (o.input == "-") {
        name = "stdin";
        s = spectrum::read_text(std::cin, name, o.column);
    } else if (std::error_code ec; std::filesystem::is_directory(o.input, ec)) {
        throw spectrum::InputError(o.input + ": is a directory");
    } else if (auto audio = spectrum::read_audio(o.input, o.channel)) {
        if (!o.column.selector.empty()) throw UsageError("--column is for text input; " + o.input + " is audio");
        s = std::move(*audio);
    } else {
        std::ifstream in(o.input);
        if (!in) throw spectrum::InputError(o.input + ": cannot open: " + std::strerror(errno));
        s = spectrum::read_text(in, name, o.column);
    }
    if (o.channel != 0 && !s.rate) throw UsageError("--channel is for audio input");
    if (o.rate) s.rate = o.rate;
    if (!s.rate) throw UsageError(name + ": no sampling rate; give one with --rate");
    if (!(*s.rate > 0)) throw spectrum::InputError(name + ": the file's sampling rate is not positive");
    if (o.drop >= s.values.size())
        throw spectrum::InputError(name + ": cannot drop " + std::to_string(o.drop) + " of " +
                                   std::to_string(s.values.size()) + " samples");
    return s;
}

// v in the shortest form that reads back as the same double.
std::string exact(double v) {
    char buf[32];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// v as a person reads it.
std::string readable(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

int run(const Options& o) {
    const spectrum::Samples s = read_input(o);
    const auto count = static_cast<std::uint32_t>(s.values.size());
    const auto drop = static_cast<std::uint32_t>(o.drop);
    const std::uint32_t nos = count - drop;
    const double rate = *s.rate;

    std::vector<double> amplitude(nos), frequency(nos), phase;
    if (ComputeSpectrum(s.values.data(), count, drop, rate, 0, amplitude.data(), frequency.data()) < 0)
        throw std::runtime_error("the library refused " + std::to_string(nos) + " samples");
    if (o.phase) {
        phase.resize(nos);
        // The frequencies come out the same again.
        if (ComputeSpectrum(s.values.data(), count, drop, rate, 1, phase.data(), frequency.data()) < 0)
            throw std::runtime_error("the library refused " + std::to_string(nos) + " samples");
    }
    const std::size_t shown = o.two_sided ? nos : nos / 2 + 1;
    const std::vector<double>& values = o.phase ? phase : amplitude;
    const std::string name = o.input == "-" ? "stdin" : o.input;

    // Build both outputs before either file is replaced.
    std::optional<spectrum::StagedFile> csv, plot;
    if (!o.csv.empty()) {
        std::string text = o.phase ? "frequency_hz,phase_deg\n" : "frequency_hz,amplitude\n";
        for (std::size_t k = 0; k < shown; ++k) text += exact(frequency[k]) + "," + exact(values[k]) + "\n";
        csv.emplace(o.csv, text);
    }
    if (!o.plot.empty()) {
        spectrum::Plot p;
        p.frequency = std::span<const double>(frequency).first(shown);
        p.amplitude = std::span<const double>(amplitude).first(shown);
        p.decibels = o.decibels;
        p.title = name + ": " + std::to_string(nos) + (nos == 1 ? " sample at " : " samples at ") +
                  readable(rate) + " Hz";
        plot.emplace(o.plot, spectrum::render_svg(p));
    }
    if (csv) csv->commit();
    if (plot) plot->commit();

    std::printf("%s: %u sample%s at %g Hz, bins %g Hz apart; %zu bin%s shown, %g to %g Hz\n",
                name.c_str(), nos, nos == 1 ? "" : "s", rate, rate / nos, shown, shown == 1 ? "" : "s",
                frequency[0], frequency[shown - 1]);
    // The strongest bins by amplitude, the lower bin first among equals.
    std::vector<std::size_t> order(shown);
    std::iota(order.begin(), order.end(), std::size_t{0});
    const std::size_t top = static_cast<std::size_t>(std::min<std::uint64_t>(o.top, shown));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(top), order.end(),
                      [&](std::size_t a, std::size_t b) {
                          return amplitude[a] > amplitude[b] || (amplitude[a] == amplitude[b] && a < b);
                      });
    if (top > 0) std::printf(o.phase ? "%16s %14s %12s\n" : "%16s %14s\n", "frequency_hz", "amplitude", "phase_deg");
    for (std::size_t r = 0; r < top; ++r) {
        const std::size_t k = order[r];
        if (o.phase)
            std::printf("%16.6f %14.6g %12.3f\n", frequency[k], amplitude[k], phase[k]);
        else
            std::printf("%16.6f %14.6g\n", frequency[k], amplitude[k]);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(parse_options(argc, argv));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "tarvex-spectrum: %s (see --help)\n", e.what());
        return 2;
    } catch (const spectrum::InputError& e) {
        std::fprintf(stderr, "tarvex-spectrum: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvex-spectrum: %s\n", e.what());
        return 1;
    }
}

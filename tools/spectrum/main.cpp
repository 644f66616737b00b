// tarvex-spectrum: the spectrum of a signal from the command line.
//
// Reads samples from a text file, standard input or an audio file, asks tarvex
// for the spectrum (optionally windowed, or averaged over segments), prints
// the strongest peaks refined between bins, and optionally writes every bin
// as CSV and a plot as SVG. Exit status: 0 done, 2 bad usage, bad input or
// memory that cannot be had, 1 an output that cannot be written.
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "analysis.h"
#include "compute.h"
#include "messages.h"
#include "output_file.h"
#include "samples.h"
#include "svg_plot.h"

namespace {

using spectrum::InputError;

const char kDescription[] =
    "The spectrum of the samples in FILE: text with one number a line (or one\n"
    "column of CSV), or audio that libsndfile reads (WAV, FLAC, Ogg, MP3, ...).\n"
    "Without FILE, or with '-', text is read from standard input. Lines that are\n"
    "blank or start with '#' are skipped. Output files named '-' go to standard\n"
    "output (the summary then goes to standard error).";

const char kFooter[] =
    "Exit status: 0 done, 2 bad usage, input or memory, 1 an output could not be written.";

// A mistake in how the tool was called. main catches this type on its own to add "(see --help)",
// which an InputError does not get.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The command line after parse_options has checked it. run relies on the combinations refused
// there, such as phase with a density or with several segments, and does not test them again.
struct Options {
    std::string input = "-";
    std::optional<double> rate;
    std::uint64_t drop = 0;
    bool phase = false;
    spectrum::Column column;
    // 0 means that no channel was chosen. parse_options refuses a 0 from the user, so the value is
    // free to serve as this mark, and read_input tests it.
    unsigned channel = 0;
    bool two_sided = false;
    std::uint64_t top = 5;
    std::string csv, plot;
    bool decibels = false;
    bool density = false;
    spectrum::Analysis analysis;
};

// Reads a whole number that must fill the entire string. from_chars takes no sign and no leading
// space for an unsigned type, so "-5", "+5" and " 5" fail at once; "12x" stops at the x, short of
// the end; 2^64 and above sets ec.
std::uint64_t parse_count(const std::string& option, const std::string& s) {
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw UsageError(option + ": not a whole number: " + spectrum::quoted(s));
    return v;
}

double parse_positive(const std::string& option, const std::string& s) {
    std::string why;
    const auto v = spectrum::parse_number(s, why);
    // Written as !(v > 0) rather than v <= 0 so that a NaN would be refused as well.
    if (!v || !(*v > 0))
        throw UsageError(option + ": not a positive number: " + spectrum::quoted(s));
    return *v;
}

// The options as given; values are checked after parsing, so that each
// error names its option in the tool's own words.
Options parse_options(int argc, char** argv) {
    CLI::App app(kDescription, "tarvex-spectrum");
    app.footer(kFooter);
    app.get_formatter()->column_width(26);
    app.allow_extras();  // reported below, in the tool's words
    // As before CLI11: an option given twice takes its last value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    // Values arrive as plain text, so that CLI11 does no number conversion with messages of its
    // own. kind and window start at their defaults because their checks below run whether or not
    // the option was given.
    std::string input, rate, drop, kind = "amplitude", column, channel, top, window = "rectangular",
                                   average, overlap;
    Options o;
    app.add_option("FILE", input, "the input (default: standard input)");
    app.add_option("-r,--rate", rate, "sampling rate; required for text, audio files carry theirs")
        ->type_name("HZ");
    app.add_option("-d,--drop", drop, "leave out the first N samples (default 0)")->type_name("N");
    app.add_option("-k,--kind", kind, "amplitude (default) or phase, in degrees")
        ->type_name("KIND");
    app.add_option("-c,--column", column, "read CSV column COL: a number from 1 or a header name")
        ->type_name("COL");
    app.add_option("--channel", channel, "audio: read channel CH from 1 (default: the mean of all)")
        ->type_name("CH");
    // Without disable_flag_override, CLI11 would accept --two-sided=false and quietly turn the
    // flag off; the other flags are guarded the same way.
    app.add_flag("--two-sided", o.two_sided,
                 "every bin up to the rate (default: 0 to half the rate)")
        ->disable_flag_override();
    app.add_option("-t,--top", top, "print the K strongest peaks (default 5, 0 for none)")
        ->type_name("K");
    app.add_option("-w,--window", window,
                   "rectangular (default), hann, hamming, blackman-harris or flat-top")
        ->type_name("NAME");
    app.add_option("--average", average,
                   "cut the samples into N overlapping segments and average their power")
        ->type_name("N");
    app.add_option("--overlap", overlap,
                   "the fraction of its samples a segment shares (default 0.5)")
        ->type_name("F");
    app.add_flag("--psd", o.density, "the power spectral density per hertz, not the amplitude")
        ->disable_flag_override();
    app.add_option("--csv", o.csv, "write frequency and value of every bin shown")
        ->type_name("FILE");
    app.add_option("--plot", o.plot, "write an SVG plot of the amplitude (or density)")
        ->type_name("FILE");
    app.add_flag("--db", o.decibels, "plot in decibels (20 log10; 10 log10 for a density)")
        ->disable_flag_override();

    try {
        // CallForHelp derives from ParseError, so its handler has to stand first; otherwise --help
        // would end as a usage error with status 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        std::exit(0);
    } catch (const CLI::ParseError& e) {
        throw UsageError(spectrum::printable(e.what()));
    }
    bool options_ended = false;
    // Goes through what CLI11 could not place. After the first "--" a leading dash no longer marks
    // an option: of the extras "--" and "-x", the second counts as a file name. A lone "-" is a
    // file name too, by the size test. Either is still refused when an input is already set.
    for (const std::string& extra : app.remaining()) {
        if (!options_ended && extra == "--") {
            options_ended = true;
            continue;
        }
        if (!options_ended && extra.size() > 1 && extra[0] == '-')
            throw UsageError("unknown option " + spectrum::printable(extra));
        if (!input.empty())
            throw UsageError("more than one input file: " + spectrum::quoted(extra));
        input = extra;
    }

    if (!input.empty()) o.input = input;
    if (app.count("--rate")) o.rate = parse_positive("--rate", rate);
    // Asking count() instead of testing the string for emptiness lets an empty value reach
    // parse_count and be refused, rather than pass for the default.
    if (app.count("--drop")) o.drop = parse_count("--drop", drop);
    if (kind != "amplitude" && kind != "phase")
        throw UsageError("--kind: amplitude or phase, not " + spectrum::quoted(kind));
    o.phase = kind == "phase";
    o.analysis.phase = o.phase;
    if (app.count("--column")) {
        if (column.empty() || column == "0") throw UsageError("--column: columns count from 1");
        // Kept as text because it may be a number or a header name, which only the reader of the
        // file can resolve.
        o.column.selector = column;
    }
    if (app.count("--channel")) {
        const auto c = parse_count("--channel", channel);
        // The range is checked on the 64-bit value, before the cast to unsigned could cut it down
        // to a small number that looks valid.
        if (c == 0 || c > 1024) throw UsageError("--channel: channels count from 1");
        o.channel = static_cast<unsigned>(c);
    }
    if (app.count("--top")) o.top = parse_count("--top", top);
    const auto w = spectrum::window_named(window);
    if (!w)
        throw UsageError("--window: rectangular, hann, hamming, blackman-harris or flat-top, not " +
                         spectrum::quoted(window));
    o.analysis.window = *w;
    if (app.count("--average")) {
        const auto n = parse_count("--average", average);
        if (n == 0) throw UsageError("--average: at least 1 segment");
        // The cap keeps the cast from wrapping where size_t has 32 bits: 2^32 + 1 would become 1
        // segment. A capped count is still turned down by layout_segments unless there are at
        // least 2^32 samples, since each segment needs two samples and starts at least one after
        // the last.
        o.analysis.segments = static_cast<std::size_t>(std::min<std::uint64_t>(n, UINT32_MAX));
    }
    if (app.count("--overlap")) {
        std::string why;
        const auto f = spectrum::parse_number(overlap, why);
        // Segments advance by 1 - overlap of their length, so at 1 they would not advance at all.
        // The negated form refuses a NaN too.
        if (!f || !(*f >= 0 && *f < 1))
            throw UsageError("--overlap: a fraction from 0 up to but not including 1, not " +
                             spectrum::quoted(overlap));
        o.analysis.overlap = *f;
    }
    // compute fills the phases only when there is a single segment, and run reads them without
    // checking, so this combination must not get through. --average 1 is allowed.
    if (o.phase && o.analysis.segments > 1)
        throw UsageError("--kind phase: phases cannot be averaged over segments");
    if (o.phase && o.density) throw UsageError("--kind phase and --psd: choose one");
    // Compares the names as typed, which also catches "-" given for both. Two spellings of one
    // file are found in run, once the outputs are open.
    if (!o.csv.empty() && o.csv == o.plot) throw UsageError("--csv and --plot name the same file");
    // Phases alone take one library call; the table and the plot need the amplitudes too.
    o.analysis.amplitude = !o.phase || o.top > 0 || !o.plot.empty();
    return o;
}

using Closer = int (*)(std::FILE*);

// The samples and their rate, from the input the options name.
spectrum::Samples read_input(const Options& o, const std::string& name) {
    spectrum::Samples s;
    struct stat st {};
    // The order matters: a directory is ruled out before any reader sees it, audio is tried next,
    // and whatever is not audio is read as text. When stat fails nothing is reported here; the
    // later branches deal with the path.
    if (o.input == "-") {
        s = spectrum::read_text(stdin, name, o.column);
    } else if (stat(o.input.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        throw InputError(name + ": is a directory");
    } else if (auto audio = spectrum::read_audio(o.input, o.channel)) {
        if (!o.column.selector.empty())
            throw UsageError("--column is for text input; " + name + " is audio");
        s = std::move(*audio);
    } else {
        // The unique_ptr closes the file when read_text throws as well, and does not call fclose
        // on a null pointer.
        const std::unique_ptr<std::FILE, Closer> in(std::fopen(o.input.c_str(), "rb"), std::fclose);
        if (!in) throw InputError(name + ": cannot open: " + std::strerror(errno));
        s = spectrum::read_text(in.get(), name, o.column);
    }
    // Must run before --rate is stored in s.rate. At this point a rate can only have come from the
    // input itself; afterwards a text file read with --rate would look like audio and --channel
    // would be ignored silently.
    if (o.channel != 0 && !s.rate) throw UsageError("--channel is for audio input");
    if (o.rate) s.rate = o.rate;
    if (!s.rate) throw UsageError(name + ": no sampling rate; give one with --rate");
    if (!(*s.rate > 0)) throw InputError(name + ": the file's sampling rate is not positive");
    // Using >= leaves at least one sample and also refuses empty input, where 0 >= 0. The unsigned
    // subtractions count - o.drop in run and samples.size() - drop in compute depend on this.
    if (o.drop >= s.values.size())
        throw InputError(name + ": cannot drop " + std::to_string(o.drop) + " of " +
                         std::to_string(s.values.size()) + " samples");
    return s;
}

// v in the shortest form that reads back as the same double.
std::string exact(double v) {
    char buf[32];
    // to_chars writes no terminator, so the string is built from the end pointer it returns. The
    // shortest form of a double has at most 24 characters, so buf always has room.
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// v to `digits` significant digits, as a person reads it.
std::string readable(double v, int digits = 6) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

// Computes everything, prepares the outputs, commits them and only then prints the summary, so a
// failure on the way leaves no report that suggests success. Failures leave as exceptions, which
// main turns into the exit status.
int run(const Options& o) {
    const std::string name = o.input == "-" ? "stdin" : spectrum::printable(o.input);
    spectrum::Samples input = read_input(o, name);
    for (const std::string& note : input.notes)
        std::fprintf(stderr, "tarvex-spectrum: %s: decoder: %s\n", name.c_str(), note.c_str());
    // Taken now because input.values is moved into compute below and its size cannot be relied on
    // afterwards.
    const std::size_t count = input.values.size();
    const double rate = *input.rate;
    // compute makes the same test, but its message cannot name the input; this one can.
    if (!spectrum::layout_segments(count - o.drop, o.analysis.segments, o.analysis.overlap))
        throw InputError(name + ": " + std::to_string(count - o.drop) +
                         " samples are too few for " + std::to_string(o.analysis.segments) +
                         " segments");
    const spectrum::Spectrum s = spectrum::compute(
        std::move(input.values), static_cast<std::size_t>(o.drop), rate, o.analysis);
    const std::size_t n = s.n;
    // One-sided output runs from bin 0 up to half the rate: n = 8 shows bins 0 to 4, the last
    // exactly at half the rate, and n = 7 shows bins 0 to 3, the last just below it.
    const std::size_t shown = o.two_sided ? n : n / 2 + 1;
    // The amplitudes are empty when only phases were asked for, and first(shown) on an empty span
    // would be out of range. An empty view then simply yields no peaks.
    const auto amplitude =
        std::span<const double>(s.amplitude).first(s.amplitude.empty() ? 0 : shown);

    // The peaks are refined from the amplitudes before anything else is made of them.
    struct Row {
        // The whole bin looks up the phase and density, while tone.bin may lie between two bins.
        std::size_t bin;
        spectrum::Refined tone;
    };
    std::vector<Row> rows;
    for (const std::size_t k : spectrum::strongest_peaks(amplitude, o.top))
        rows.push_back({k, spectrum::refine_peak(amplitude, k, o.analysis.window, n)});

    // The values of every bin shown: the phase, the density or the amplitude.
    std::vector<double> density;
    // parse_options refuses --psd with phase, so the amplitudes are present whenever this runs.
    if (o.density) {
        try {
            density.resize(shown);
        } catch (const std::bad_alloc&) {
            throw spectrum::OutOfMemory("cannot get " +
                                        spectrum::byte_size(8.0 * static_cast<double>(shown)) +
                                        " for the densities of " + std::to_string(shown) + " bins");
        }
        for (std::size_t k = 0; k < shown; ++k)
            density[k] = spectrum::density(amplitude[k], k, n, rate, s.sums, o.two_sided);
    }
    const std::span<const double> values = o.phase ? std::span<const double>(s.phase).first(shown)
                                           : o.density ? density
                                                       : amplitude;
    const auto frequency = std::span<const double>(s.frequency).first(shown);

    // Every output is made before any is committed.
    std::vector<std::unique_ptr<spectrum::OutputFile>> outputs;
    if (!o.csv.empty()) {
        const char* header = o.phase     ? "frequency_hz,phase_deg\n"
                             : o.density ? "frequency_hz,density_per_hz\n"
                                         : "frequency_hz,amplitude\n";
        outputs.push_back(std::make_unique<spectrum::OutputFile>(o.csv, [&](std::FILE* out) {
            std::fputs(header, out);
            for (std::size_t k = 0; k < shown; ++k)
                std::fprintf(out, "%s,%s\n", exact(frequency[k]).c_str(), exact(values[k]).c_str());
        }));
    }
    if (!o.plot.empty()) {
        spectrum::Plot p;
        p.frequency = frequency;
        // A plot in phase mode shows the amplitudes, which is why parse_options asks for them
        // whenever a plot is wanted.
        p.value = o.density ? values : amplitude;
        p.density = o.density;
        p.decibels = o.decibels;
        p.title = name + ": " + std::to_string(count - o.drop) +
                  (count - o.drop == 1 ? " sample at " : " samples at ") + readable(rate) + " Hz";
        if (o.analysis.window != spectrum::Window::rectangular)
            p.title += ", " + std::string(spectrum::window_name(o.analysis.window)) + " window";
        if (s.segments.count > 1) p.title += ", " + std::to_string(s.segments.count) + " segments";
        const std::string svg = spectrum::render_svg(p);
        outputs.push_back(std::make_unique<spectrum::OutputFile>(
            o.plot, [svg](std::FILE* out) { std::fwrite(svg.data(), 1, svg.size(), out); }));
    }
    bool report_to_stdout = true;
    // Compares each pair of outputs before the first commit, so that two names for one file are
    // refused while nothing has been committed.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i]->to_stdout()) report_to_stdout = false;
        for (std::size_t j = 0; j < i; ++j)
            if (outputs[i]->same_as(*outputs[j]))
                throw UsageError("--csv and --plot name the same file");
    }
    // Outputs written in place go first: they are the ones whose writing can
    // fail, and then no file has been replaced yet.
    for (const auto& out : outputs)
        if (out->in_place()) out->commit();
    for (const auto& out : outputs)
        if (!out->in_place()) out->commit();

    // The summary and the table of peaks; to standard error when an output took standard output.
    std::FILE* report = report_to_stdout ? stdout : stderr;
    std::fprintf(report, "%s: %zu sample%s at %s Hz", name.c_str(), count - o.drop,
                 count - o.drop == 1 ? "" : "s", readable(rate).c_str());
    // Prints the overlap obtained, not the one asked for, as the step is a whole number of
    // samples. For 8 samples in 2 segments at 0.5, the length is 5 and the step 2.5 rounds to 3,
    // so it reads 0.4.
    if (s.segments.count > 1)
        std::fprintf(
            report, " in %zu segments of %zu, %s overlap", s.segments.count, n,
            readable(1.0 - static_cast<double>(s.segments.step) / static_cast<double>(n), 3)
                .c_str());
    if (o.analysis.window != spectrum::Window::rectangular)
        std::fprintf(report, ", %s window", spectrum::window_name(o.analysis.window));
    std::fprintf(report, "; bins %s Hz apart; %zu bin%s shown, %s to %s Hz\n",
                 readable(rate / static_cast<double>(n)).c_str(), shown, shown == 1 ? "" : "s",
                 readable(frequency.front()).c_str(), readable(frequency.back()).c_str());
    // No table with --top 0, or when the amplitudes were not computed.
    if (rows.empty()) return 0;
    // Enough digits to tell neighbouring bins apart, and a few to place a tone between them.
    const double bin_width = rate / static_cast<double>(n);
    // With bins 1 Hz apart up to 24000 Hz, log10 gives 4.38, rounded up to 5, plus 4 makes 9
    // digits. The max keeps the ratio from falling below 1 when only bin 0 is shown, where the
    // logarithm of 0 would be infinite. 17 digits are enough to tell any two doubles apart.
    const int digits = std::clamp(
        static_cast<int>(std::ceil(std::log10(std::max(frequency.back(), bin_width) / bin_width))) +
            4,
        6, 17);
    std::fprintf(report, "%16s %14s", "frequency_hz", "amplitude");
    if (o.phase) std::fprintf(report, " %12s", "phase_deg");
    if (o.density) std::fprintf(report, " %14s", "density_per_hz");
    std::fputc('\n', report);
    for (const Row& r : rows) {
        // Frequency and amplitude are those of the refined tone: bin 10.3 at 0.5 Hz a bin prints
        // 5.15. The phase and density that follow belong to the whole peak bin and are not
        // interpolated.
        std::fprintf(report, "%16s %14s", readable(bin_width * r.tone.bin, digits).c_str(),
                     readable(r.tone.amplitude).c_str());
        if (o.phase) std::fprintf(report, " %12.3f", s.phase[r.bin]);
        if (o.density) std::fprintf(report, " %14s", readable(density[r.bin]).c_str());
        std::fputc('\n', report);
    }
    return 0;
}

}  // namespace

// The handlers run from the specific to the general. std::exception would also match a UsageError
// or a bad_alloc, so it must stay last, or those would end with status 1 instead of 2.
int main(int argc, char** argv) {
    try {
        return run(parse_options(argc, argv));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "tarvex-spectrum: %s (see --help)\n", e.what());
        return 2;
    } catch (const InputError& e) {
        std::fprintf(stderr, "tarvex-spectrum: %s\n", e.what());
        return 2;
    } catch (const spectrum::OutOfMemory& e) {
        std::fprintf(stderr, "tarvex-spectrum: out of memory: %s\n", e.what());
        return 2;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tarvex-spectrum: out of memory\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvex-spectrum: %s\n", e.what());
        return 1;
    }
}

// The sweep (sweep.h). Every length is timed as the main table times one:
// tarvex and FFTW's measured plan doing the same job, in alternating
// batches, the ratio being the median of the per-batch ratios. Batches are
// short (a millisecond, or one call where a call takes longer) and few, so
// that a thousand lengths take a few minutes; a single ratio moves by a few
// percent between runs, the summary much less.
#include "sweep.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "accuracy.h"
#include "alternate.h"
#include "arguments.h"
#include "fftw_jobs.h"
#include "lengths.h"
#include "tarvex.h"

namespace bench {

namespace {

constexpr double kRate = 48000.0;
constexpr double kTargets[2] = {1.0, 0.5};  // amplitude, phase
constexpr const char* kModeNames[2] = {"amplitude", "phase"};

// The defaults of --sweep; parse lays the --sweep-quick presets over them before it reads the
// options. max bounds the family and random lengths but not the range. After a successful parse, 1
// <= from <= to and at least one mode is on, so the list of lengths is never empty.
struct Options {
    bool quick = false;
    uint32_t from = 16, to = 1024, step = 1;
    bool families = true;
    bool accuracy = true;
    int random = 64;
    uint32_t max = 1u << 22;
    uint64_t seed = 20261224;
    int batches = 9;
    double batch_seconds = 1e-3;
    bool modes[2] = {true, true};
    const char* csv = nullptr;
    double plan_seconds = 2.0;
};

void usage(std::FILE* to) {
    std::fputs(
        "usage: tarvex_bench --sweep|--sweep-quick [--range A-B] [--step S] [--random K]\n"
        "                    [--max N] [--seed S] [--no-families] [--modes amplitude,phase]\n"
        "                    [--batches B] [--batch-us T] [--plan-seconds S] [--csv FILE]\n"
        "                    [--no-accuracy]\n"
        "  --sweep        every length of 16-1024, the hard families, 64 random lengths\n"
        "                 up to 2^22; 9 batches of 1 ms (a few minutes)\n"
        "  --sweep-quick  every 8th length of 16-1024, the families up to 2^17,\n"
        "                 8 random lengths up to 2^17; 5 batches of 0.3 ms (under a minute)\n"
        "  --range A-B    the lengths swept one by one (default 16-1024)\n"
        "  --step S       every S-th length of the range (default 1)\n"
        "  --random K     random lengths, log-uniform above the range up to --max\n"
        "  --max N        no family or random length above N (default 4194304)\n"
        "  --seed S       seed of the random lengths and of the samples\n"
        "  --no-families  leave out the families\n"
        "  --batch-us     target length of one side's batch, in microseconds\n"
        "  --plan-seconds FFTW's time limit for planning one length (default 2); a\n"
        "                 length whose planning took that long is marked ~\n"
        "  --csv FILE     also write one line per length to FILE\n"
        "  --no-accuracy  leave out the accuracy columns (tarvex's error over FFTW's,\n"
        "                 both against FFTW in long double, as --accuracy-only has them)\n"
        "Nothing is pinned to a core; run it under taskset to pin it.\n",
        to);
}

// Expects argv[1] to be one of the two words that is_sweep accepts. The quick presets go in first,
// so explicit options override them: --sweep-quick --step 4 sweeps every 4th length and keeps 5
// batches. An option whose value fails its check matches no later branch and ends in the final
// else, which returns false as for an unknown word.
bool parse(int argc, char** argv, Options& o) {
    o.quick = std::strcmp(argv[1], "--sweep-quick") == 0;
    if (o.quick) {
        o.step = 8;
        o.random = 8;
        o.max = 1u << 17;
        o.batches = 5;
        o.batch_seconds = 3e-4;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long long v = 0, w = 0;
        if (arg == "--no-families" || arg == "--no-accuracy") {
            (arg == "--no-families" ? o.families : o.accuracy) = false;
            continue;
        }
        if (value == nullptr) return false;
        ++i;
        if (arg == "--range") {
            // The value splits at its first dash: 16-1024 gives 16 and 1024. A range of 1024-16 is
            // refused, as is a start of 0, while 16-16 is a range of one length.
            const char* dash = std::strchr(value, '-');
            if (dash == nullptr) return false;
            const std::string a(value, dash);
            if (!parse_count(a.c_str(), INT32_MAX, v) || !parse_count(dash + 1, INT32_MAX, w) ||
                v == 0 || w < v)
                return false;
            o.from = static_cast<uint32_t>(v);
            o.to = static_cast<uint32_t>(w);
        } else if (arg == "--step" && parse_count(value, INT32_MAX, v) && v > 0) {
            o.step = static_cast<uint32_t>(v);
        } else if (arg == "--random" && parse_count(value, 100000, v)) {
            o.random = static_cast<int>(v);
        } else if (arg == "--max" && parse_count(value, INT32_MAX, v) && v > 0) {
            o.max = static_cast<uint32_t>(v);
        } else if (arg == "--seed" && parse_count(value, UINT64_MAX, v)) {
            o.seed = v;
        } else if (arg == "--batches" && parse_count(value, 100000, v) && v > 0) {
            o.batches = static_cast<int>(v);
        } else if (arg == "--batch-us" && parse_count(value, 100000000, v) && v > 0) {
            o.batch_seconds = static_cast<double>(v) * 1e-6;
        } else if (arg == "--plan-seconds" && parse_count(value, 3600, v) && v > 0) {
            o.plan_seconds = static_cast<double>(v);
        } else if (arg == "--csv") {
            o.csv = value;
        } else if (arg == "--modes") {
            o.modes[0] = std::strstr(value, "amplitude") != nullptr;
            o.modes[1] = std::strstr(value, "phase") != nullptr;
            if (!o.modes[0] && !o.modes[1]) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Joins the range, the families and the random lengths into one ascending list without duplicates.
// sweep_main relies on that order when it takes front() as the shortest length and back() as the
// longest.
std::vector<uint32_t> lengths(const Options& o) {
    std::vector<uint32_t> out;
    for (uint64_t n = o.from; n <= o.to; n += o.step) out.push_back(static_cast<uint32_t>(n));
    if (o.families)
        for (const uint32_t n : kHardLengths)
            if (n <= o.max) out.push_back(n);
    // Log-uniform above the range, so that every decade gets its share.
    std::mt19937_64 rng(o.seed);
    // With the defaults the logarithms run from ln 1025, about 6.93, to ln 4194304, about 15.25,
    // so each doubling in between gets about a twelfth of the draws. If the range already reaches
    // max, hi is not above lo and no random length is drawn.
    const double lo = std::log(static_cast<double>(o.to) + 1.0);
    const double hi = std::log(static_cast<double>(o.max));
    for (int i = 0; i < o.random && hi > lo; ++i) {
        const double t = std::uniform_real_distribution<double>(lo, hi)(rng);
        // exp(log(max)) may round to just above max, hence the min. The cast rounds down, so
        // 2000.9 becomes 2000.
        out.push_back(static_cast<uint32_t>(std::min(std::exp(t), static_cast<double>(o.max))));
    }
    // unique compares neighbours, so the list must be sorted first. Family lengths inside the
    // range and repeated draws drop out here, and a sweep can thus have fewer random lengths than
    // were asked for.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// n as a product of prime powers, "2^4*3*13".
std::string factors(uint32_t n) {
    std::string text;
    // Each p is divided out fully before the next, so a composite p never divides and what remains
    // above 1 is prime. For 624, p = 2 leaves 39 and p = 3 leaves 13; then 4 * 4 exceeds 13, the
    // loop ends and 13 is appended, giving 2^4*3*13. A length of 1 gives an empty text. Lengths
    // stay within INT32_MAX, so p * p fits a uint32_t.
    for (uint32_t p = 2; p * p <= n; ++p) {
        int e = 0;
        for (; n % p == 0; n /= p) ++e;
        if (e == 0) continue;
        if (!text.empty()) text += '*';
        text += std::to_string(p);
        if (e > 1) text += '^' + std::to_string(e);
    }
    if (n > 1) {
        if (!text.empty()) text += '*';
        text += std::to_string(n);
    }
    return text;
}

// Whether tarvex's spectrum of one mode agrees with FFTW's: amplitudes to
// 1e-9 of the largest, phases to 1e-6 degrees on bins above rounding noise.
bool agrees(int mode, const std::vector<double>& got, const std::vector<double>& want,
            const std::vector<double>& amplitude) {
    const double peak = *std::max_element(amplitude.begin(), amplitude.end());
    for (std::size_t k = 0; k < want.size(); ++k) {
        double e = std::fabs(got[k] - want[k]);
        if (mode == 1) {
            if (!(amplitude[k] >= 1e-6 * peak)) continue;
            e = std::fabs(std::remainder(got[k] - want[k], 360.0));
        }
        // Negated so that a NaN difference counts as a disagreement. With a peak of 200, an
        // amplitude may be off by 2e-7.
        if (!(e <= (mode == 0 ? 1e-9 * peak : 1e-6))) return false;
    }
    return true;
}

struct Row {
    uint32_t n;
    bool capped = false;           // FFTW's planning ran into the time limit
    // NaN marks a mode that was not chosen or whose output was wrong. It fails every > test, so
    // such an entry gets no mark, prints as - among the times, and is left out by summarise.
    double ratio[2] = {NAN, NAN};  // tarvex / FFTW, per mode
    double time[2] = {NAN, NAN};   // tarvex, seconds per call
    double peer[2] = {NAN, NAN};   // FFTW
    // tarvex's error over FFTW double's, [input][amplitude, phase]: zero-mean
    // and offset input, the L2 amplitude error and the worst phase error.
    double error[2][2] = {{NAN, NAN}, {NAN, NAN}};
};

// The accuracy columns of one length, into row and summary; false when a
// call failed.
bool measure_errors(uint32_t n, Row& row, AccuracySummary& summary) {
    bool ok = true;
    for (const Input input : {Input::zero_mean, Input::offset}) {
        const AccuracyRow a = measure_accuracy(n, input, ComputeSpectrum, nullptr);
        // An amplitude error that is not finite is the sign of a failed call. The second input is
        // still measured and added to the summary when the first one fails.
        ok = ok && std::isfinite(a.tarvex.amplitude);
        summary.add(a);
        const int i = input == Input::offset ? 1 : 0;
        row.error[i][0] = error_ratio(a.tarvex.amplitude, a.fftw.amplitude);
        row.error[i][1] = error_ratio(a.tarvex.phase, a.fftw.phase);
    }
    return ok;
}

// The larger of a row's two inputs' error ratios of one kind (0 amplitude,
// 1 phase).
double worse_error(const Row& row, int kind) {
    return std::max(row.error[0][kind], row.error[1][kind]);
}

// How many rows have an error ratio of that kind above 1 for either input.
int error_misses(const std::vector<Row>& rows, int kind) {
    int over = 0;
    // A row counts once even when both of its inputs are above 1: ratios of 1.2 and 1.1 add one
    // miss.
    for (const Row& r : rows) over += worse_error(r, kind) > 1.0 ? 1 : 0;
    return over;
}

// Times one length in the chosen modes; false when an output is wrong.
bool measure(uint32_t n, const Options& o, std::mt19937_64& rng, Row& row) {
    std::vector<double> x(n);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (double& s : x) s = uniform(rng);
    const auto planning = std::chrono::steady_clock::now();
    const FftwMeasuredJob measured(n);
    // sweep_main gives FFTW this same limit beforehand, so planning that took at least as long is
    // taken to have been cut short by it.
    row.capped =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - planning).count() >=
        o.plan_seconds;
    std::vector<double> mine(n), mine_f(n), peer(n), peer_f(n), amplitude(n), amplitude_f(n);
    // This run supplies the amplitudes that scale the amplitude check and select the bins of the
    // phase check, so it happens whichever modes are chosen.
    measured.run(x.data(), 0, kRate, 0, amplitude.data(), amplitude_f.data());
    bool ok = true;
    for (int mode = 0; mode < 2; ++mode) {
        if (!o.modes[mode]) continue;
        std::vector<Side> sides;
        sides.emplace_back("tarvex", [&, mode] {
            ComputeSpectrum(x.data(), n, 0, kRate, mode, mine.data(), mine_f.data());
        });
        sides.emplace_back("fftw-meas", [&, mode] {
            measured.run(x.data(), 0, kRate, mode, peer.data(), peer_f.data());
        });
        // Called directly and not through sides[0], whose lambda drops the return value that is
        // needed here. Together with sides[1].call() it fills both outputs for the check before
        // any timing.
        const int32_t bins =
            ComputeSpectrum(x.data(), n, 0, kRate, mode, mine.data(), mine_f.data());
        sides[1].call();
        if (bins != static_cast<int32_t>(n) || !agrees(mode, mine, peer, amplitude)) {
            std::fprintf(stderr, "WRONG: tarvex, N=%u %s\n", n, kModeNames[mode]);
            ok = false;
            continue;
        }
        time_alternating(sides, o.batches, o.batch_seconds);
        row.ratio[mode] = median_ratio(sides[0], sides[1]);
        row.time[mode] = median_time(sides[0]);
        row.peer[mode] = median_time(sides[1]);
    }
    return ok;
}

// Geomean, misses and the worst ten of one mode over the rows with n in [lo, hi].
void summarise(const std::vector<Row>& rows, int mode, uint32_t lo, uint32_t hi) {
    // Pointers are sorted instead of rows, so the caller's rows keep their order by length. Ratios
    // that are NaN must stay out: one would turn the sum of logarithms into NaN and break the
    // ordering that std::sort requires.
    std::vector<const Row*> in;
    for (const Row& r : rows)
        if (r.n >= lo && r.n <= hi && std::isfinite(r.ratio[mode])) in.push_back(&r);
    if (in.empty()) return;
    double logs = 0.0;
    int over = 0;
    for (const Row* r : in) {
        // The mean of the logarithms leads to the geometric mean: ratios 0.5 and 2 average to
        // 1.00, where an arithmetic mean would say 1.25.
        logs += std::log(r->ratio[mode]);
        over += r->ratio[mode] > kTargets[mode] ? 1 : 0;
    }
    std::sort(in.begin(), in.end(),
              [mode](const Row* a, const Row* b) { return a->ratio[mode] > b->ratio[mode]; });
    char range[32] = "all lengths";
    if (lo > 0 || hi < UINT32_MAX)
        std::snprintf(range, sizeof range, hi < UINT32_MAX ? "N %u-%u" : "N %u and up", lo, hi);
    std::printf("%-9s %s: %zu lengths, geomean %.3f, %d over %.1f, worst:", kModeNames[mode], range,
                in.size(), std::exp(logs / static_cast<double>(in.size())), over, kTargets[mode]);
    for (std::size_t i = 0; i < in.size() && i < 10; ++i)
        std::printf(" %u:%.2f", in[i]->n, in[i]->ratio[mode]);
    std::printf("\n");
}

std::string format_time(double seconds) {
    char text[32];
    // Tested first, because NaN fails the < below and would otherwise be printed as milliseconds.
    if (!std::isfinite(seconds)) return "-";
    if (seconds < 1e-3)
        std::snprintf(text, sizeof text, "%.3g us", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
    return text;
}

}  // namespace

bool is_sweep(const char* arg) {
    return std::strcmp(arg, "--sweep") == 0 || std::strcmp(arg, "--sweep-quick") == 0;
}

// Reads the options, opens the CSV file, lists the lengths and warms up, then takes one length at
// a time and prints its row as soon as it is measured; the kept rows feed the summary. Returns 2
// for bad arguments or a CSV file that cannot be opened, 1 when an output was wrong or an accuracy
// call failed, and 0 otherwise. Missed targets do not change the status.
int sweep_main(int argc, char** argv) {
    Options o;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return 0;
        }
    }
    if (!parse(argc, argv, o)) {
        usage(stderr);
        return 2;
    }
    std::FILE* csv = nullptr;
    if (o.csv != nullptr) {
        // Opened before any measuring, so a path that cannot be written fails at once and not
        // after minutes of work. Mode w empties an existing file.
        csv = std::fopen(o.csv, "w");
        if (csv == nullptr) {
            std::fprintf(stderr, "cannot write %s\n", o.csv);
            return 2;
        }
        std::fprintf(csv,
                     "n,amplitude_ratio,phase_ratio,tarvex_amplitude_s,fftw_amplitude_s,"
                     "tarvex_phase_s,fftw_phase_s,amplitude_error_zero_mean,amplitude_error_offset,"
                     "phase_error_zero_mean,phase_error_offset\n");
    }
    const std::vector<uint32_t> ns = lengths(o);
    std::printf(
        "Sweep of %zu lengths against %s's measured plan (planning limited to %.0f s);\n"
        "%d batches of about %.0f us per side; ratio = tarvex / FFTW (targets: amplitude %.1f,\n"
        "phase %.1f; * marks a miss)\n",
        ns.size(), fftw_version, o.plan_seconds, o.batches, o.batch_seconds * 1e6, kTargets[0],
        kTargets[1]);
    if (o.accuracy)
        std::printf(
            "err-a, err-p: tarvex's amplitude (L2) and worst phase error over FFTW double's,\n"
            "both against FFTW in long double, the worse of zero-mean and offset input\n"
            "(target at most 1.0)\n");
    std::printf("\n%8s %-22s %10s %10s %8s %10s %10s %8s%s\n", "N", "factors", "amplitude", "fftw",
                "ratio", "phase", "fftw", "ratio", o.accuracy ? "  err-a  err-p" : "");
    std::fflush(stdout);

    // FFTW_MEASURE explores for minutes at some long lengths with large
    // prime factors; a time limit keeps the best plan found by then.
    fftw_set_timelimit(o.plan_seconds);
    // A processor that has idled runs its first milliseconds slowly; the
    // first length should not pay for that.
    {
        // The figures in warm are thrown away. spare is a generator of its own, so the warm-up
        // does not advance rng, and the samples behind the table do not depend on how many warm-up
        // calls there are.
        Row warm;
        warm.n = ns.front();
        std::mt19937_64 spare(o.seed);
        for (int i = 0; i < 3; ++i) measure(ns.front(), o, spare, warm);
    }
    std::mt19937_64 rng(o.seed);
    std::vector<Row> rows;
    AccuracySummary errors;
    bool ok = true;
    for (const uint32_t n : ns) {
        Row row;
        row.n = n;
        // measure stands left of && so that later lengths are still measured after one has failed.
        ok = measure(n, o, rng, row) && ok;
        if (o.accuracy) ok = measure_errors(n, row, errors) && ok;
        rows.push_back(row);
        std::printf("%8u%s %-22s", n, row.capped ? "~" : " ", factors(n).c_str());
        for (int mode = 0; mode < 2; ++mode) {
            const bool miss = row.ratio[mode] > kTargets[mode];
            std::printf(" %10s %10s %7.3f%s", format_time(row.time[mode]).c_str(),
                        format_time(row.peer[mode]).c_str(), row.ratio[mode], miss ? "*" : " ");
        }
        for (int kind = 0; o.accuracy && kind < 2; ++kind) {
            const double e = worse_error(row, kind);
            std::printf(" %5.2f%s", e, e > 1.0 ? "*" : " ");
        }
        std::printf("\n");
        std::fflush(stdout);
        if (csv != nullptr) {
            // The error indices go through amplitude first and then phase, each with zero-mean
            // before offset input, to match the header line.
            std::fprintf(csv, "%u,%.4f,%.4f,%.4g,%.4g,%.4g,%.4g,%.3f,%.3f,%.3f,%.3f\n", n,
                         row.ratio[0], row.ratio[1], row.time[0], row.peer[0], row.time[1],
                         row.peer[1], row.error[0][0], row.error[1][0], row.error[0][1],
                         row.error[1][1]);
            // Flushed per length, so that an interrupted run leaves the finished lengths in the
            // file.
            std::fflush(csv);
        }
    }
    if (csv != nullptr) std::fclose(csv);
    // The limit is global to FFTW's planner, so it is lifted again once the sweep has made its
    // last plan.
    fftw_set_timelimit(FFTW_NO_TIMELIMIT);

    std::printf("\nSummary\n");
    for (int mode = 0; mode < 2; ++mode) {
        if (!o.modes[mode]) continue;
        summarise(rows, mode, 0, UINT32_MAX);
        // The split lines appear when some length lies above the range. A default sweep then
        // prints three lines per mode: all lengths, 16-1024, and 1025 and up. A family length
        // below the start of the range counts in the first line alone.
        if (o.from > 0 && ns.back() > o.to) summarise(rows, mode, o.from, o.to);
        if (ns.back() > o.to) summarise(rows, mode, o.to + 1, UINT32_MAX);
    }
    if (o.accuracy) {
        std::printf("\n");
        errors.print(stdout);
        std::printf("  lengths over 1.00 (either input): amplitude %d, phase %d of %zu\n",
                    error_misses(rows, 0), error_misses(rows, 1), rows.size());
    }
    if (!ok) std::printf("\nSome outputs were wrong: see the messages above.\n");
    return ok ? 0 : 1;
}

}  // namespace bench

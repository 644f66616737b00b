// tarvex_bench: ComputeSpectrum against FFTW doing the same job, side by side
// in one run, and the peak heap that one call holds.
//
//   tarvex_bench [--quick] [--sizes N,N,...] [--modes amplitude,phase]
//                [--batches B] [--batch-ms T] [--removed R] [--no-baseline]
//                [--cold-planner] [--no-accuracy] [--accuracy-only]
//   tarvex_bench --sweep|--sweep-quick [sweep options]   (sweep.h; --sweep --help)
//
// Sides: tarvex (the shipped library, on the widest kernel set the processor
// runs), one build per other kernel set it runs, FFTW with a measured plan
// made up front, and FFTW used statelessly. Every side's output
// is checked against the measured-plan job before anything is timed; the exit
// status is 1 when a check fails or the library rejects a call, never because
// of a time. Each length also gets its accuracy against FFTW (accuracy.h).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "accuracy.h"
#include "alternate.h"
#include "arguments.h"
#include "fftw_jobs.h"
#include "heap_meter.h"
#include "kernel_sets.h"
#include "sweep.h"
#include "tarvex.h"

namespace {

using bench::SpectrumFn;

// Both tarvex and the FFTW jobs get this same rate, so their frequency arrays can be compared bin
// by bin.
constexpr double kRate = 48000.0;
constexpr double kAmplitudeTolerance = 1e-9;   // max |error| over the largest amplitude
constexpr double kPhaseTolerance = 1e-6;       // degrees, on bins that are not noise
constexpr double kFrequencyTolerance = 1e-15;  // relative

const std::vector<uint32_t> kFullSizes = {512,   1000,  1024,   4096,     4099,
                                          65536, 65537, 100000, 1u << 20, 1000003};
const std::vector<uint32_t> kQuickSizes = {512, 1000, 4099, 65537};

// These defaults describe a run without options, and parse overwrites them in place. The numbers
// in modes are passed straight to the library as its mode argument. After a successful parse,
// sizes and modes are not empty and no length is 0, which the checks further down depend on.
struct Options {
    std::vector<uint32_t> sizes = kFullSizes;
    std::vector<int32_t> modes = {0, 1};
    int batches = 21;
    double batch_seconds = 0.025;
    uint32_t removed = 0;
    bool baseline = true;
    bool cold_planner = false;
    bool accuracy = true;
    bool accuracy_only = false;
};

void usage(std::FILE* to) {
    std::fputs(
        "usage: tarvex_bench [--quick] [--sizes N,N,...] [--modes amplitude,phase]\n"
        "                    [--batches B] [--batch-ms T] [--removed R] [--no-baseline]\n"
        "                    [--cold-planner] [--no-accuracy] [--accuracy-only]\n"
        "  --quick        a smoke run of a few seconds: 512 1000 4099 65537, 3 batches of 2 ms\n"
        "  --sizes        lengths nos to run (default: 512 1000 1024 4096 4099 65536\n"
        "                 65537 100000 1048576 1000003)\n"
        "  --modes        amplitude, phase or both (default both)\n"
        "  --batches      rounds of alternating batches per measurement (default 21)\n"
        "  --batch-ms     target length of one side's batch (default 25)\n"
        "  --removed      leading samples each call drops (default 0)\n"
        "  --no-baseline  leave out the baseline kernel set's column\n"
        "  --cold-planner stateless FFTW also forgets its planner's memory (wisdom)\n"
        "                 in every call, as a fresh process would; by default it\n"
        "                 keeps it, which favours FFTW\n"
        "  --no-accuracy  leave out the accuracy columns\n"
        "  --accuracy-only  accuracy alone, for each of --sizes: quick for a sweep\n"
        "  --sweep, --sweep-quick  many lengths against FFTW's measured plan, with a\n"
        "                 summary (tarvex_bench --sweep --help for its options)\n"
        "Nothing is pinned to a core; run it under taskset to pin it.\n",
        to);
}

// Reads the arguments once from left to right, so a later option overrides an earlier one: --quick
// --batches 9 runs the quick lengths with 9 batches, while --batches 9 --quick ends with 3.
// Returns false on an unknown word, a bad value or an absent one. The options may then be half
// changed, and main exits without using them.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null when the option is the last word. Each option that takes a value tests for this in
        // its own condition, so it then falls through to the final else and is rejected.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long long v = 0;
        if (arg == "--quick") {
            o.sizes = kQuickSizes;
            o.batches = 3;
            o.batch_seconds = 0.002;
        } else if (arg == "--no-baseline") {
            o.baseline = false;
        } else if (arg == "--no-accuracy") {
            o.accuracy = false;
        } else if (arg == "--accuracy-only") {
            o.accuracy_only = true;
        } else if (arg == "--cold-planner") {
            o.cold_planner = true;
        } else if (arg == "--sizes" && value != nullptr) {
            o.sizes.clear();
            for (const std::string& s : bench::split(value)) {
                // Zero is refused because phase_error dereferences the largest element of an
                // N-long array. The upper limit lets N be compared with the int32_t count that
                // ComputeSpectrum returns.
                if (!bench::parse_count(s.c_str(), INT32_MAX, v) || v == 0) return false;
                o.sizes.push_back(static_cast<uint32_t>(v));
            }
            if (o.sizes.empty()) return false;
            ++i;
        } else if (arg == "--modes" && value != nullptr) {
            o.modes.clear();
            for (const std::string& s : bench::split(value)) {
                if (s == "amplitude")
                    o.modes.push_back(0);
                else if (s == "phase")
                    o.modes.push_back(1);
                else
                    return false;
            }
            if (o.modes.empty()) return false;
            ++i;
        } else if (arg == "--batches" && value != nullptr) {
            if (!bench::parse_count(value, 100000, v) || v == 0) return false;
            o.batches = static_cast<int>(v);
            ++i;
        } else if (arg == "--batch-ms" && value != nullptr) {
            if (!bench::parse_count(value, 100000, v) || v == 0) return false;
            o.batch_seconds = static_cast<double>(v) / 1000.0;
            ++i;
        } else if (arg == "--removed" && value != nullptr) {
            // Zero is allowed here, unlike in the other counts. With N at most 2147483647 and this
            // at most 1048576, their sum in main is at most 2148532223, which fits a uint32_t.
            if (!bench::parse_count(value, 1u << 20, v)) return false;
            o.removed = static_cast<uint32_t>(v);
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// Scans Linux's processor listing for the first line that starts with "model name" and returns
// what follows the colon and one space. Where the file cannot be opened, the first getline fails
// and the result is "unknown", so the heading still prints.
std::string cpu_model() {
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) return line.substr(colon + 2);
        }
    }
    return "unknown";
}

// Three significant digits in a unit chosen by size: 0.00045 gives "450 us", 0.025 gives "25 ms"
// and 1.5 gives "1.5 s".
std::string format_time(double seconds) {
    char text[32];
    if (seconds < 1e-3)
        std::snprintf(text, sizeof text, "%.3g us", seconds * 1e6);
    else if (seconds < 1.0)
        std::snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.3g s", seconds);
    return text;
}

std::string format_bytes(double bytes) {
    char text[32];
    if (bytes < 1024.0 * 1024.0)
        std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.2f MiB", bytes / (1024.0 * 1024.0));
    return text;
}

// The largest amplitude error relative to the largest amplitude: per-bin
// relative errors mean nothing on bins that are nearly zero.
double amplitude_error(const std::vector<double>& got, const std::vector<double>& want) {
    double err = 0.0, peak = 0.0;
    for (std::size_t k = 0; k < want.size(); ++k) {
        const double e = std::fabs(got[k] - want[k]);
        // std::max(err, e) would keep err when e is NaN and so hide a broken bin. Infinity in its
        // place stays the maximum for the rest of the loop and exceeds every finite tolerance.
        err = std::isnan(e) ? INFINITY : std::max(err, e);
        peak = std::max(peak, std::fabs(want[k]));
    }
    // A reference that is zero in every bin leaves nothing to scale by, so the absolute error is
    // returned and held against the tolerance instead.
    return peak > 0.0 ? err / peak : err;
}

// The largest phase difference in degrees, wrapped into [-180, 180], over the
// bins whose amplitude stands above rounding noise.
double phase_error(const std::vector<double>& got, const std::vector<double>& want,
                   const std::vector<double>& amplitude) {
    // amplitude must hold at least one bin, since the iterator is dereferenced. It comes from the
    // measured-plan job and not from the side under test, so every side is judged on the same
    // bins.
    const double peak = *std::max_element(amplitude.begin(), amplitude.end());
    double err = 0.0;
    for (std::size_t k = 0; k < want.size(); ++k) {
        // With a peak of 500, bins under 0.0005 are passed over. The negated comparison also skips
        // a bin whose reference amplitude is NaN.
        if (!(amplitude[k] >= 1e-6 * peak)) continue;
        // Angles of 179.9 and -179.9 differ by 359.8, which remainder turns into -0.2, so the
        // error is 0.2 degrees and not nearly a full turn.
        const double e = std::fabs(std::remainder(got[k] - want[k], 360.0));
        err = std::isnan(e) ? INFINITY : std::max(err, e);
    }
    return err;
}

// Finds the largest relative difference over the bins. The floor under the divisor keeps a wanted
// frequency of 0 from giving 0/0: a matching 0 yields an error of 0, while a difference of 1e-12
// becomes 1e288 and fails.
double frequency_error(const std::vector<double>& got, const std::vector<double>& want) {
    double err = 0.0;
    for (std::size_t k = 0; k < want.size(); ++k) {
        const double e = std::fabs(got[k] - want[k]) / std::max(std::fabs(want[k]), 1e-300);
        err = std::isnan(e) ? INFINITY : std::max(err, e);
    }
    return err;
}

// One side's own output arrays.
struct Output {
    std::vector<double> spectrum, frequency;
    explicit Output(uint32_t n) : spectrum(n, 0.0), frequency(n, 0.0) {}
};

// Checks one side's output of mode against the measured-plan job's; prints
// and returns false when it disagrees.
bool agrees(const char* who, uint32_t n, int32_t mode, const Output& got, const Output& want,
            const std::vector<double>& amplitude, double& err) {
    // err is also a result for the caller: main prints the one for tarvex in the check column.
    // amplitude matters in phase mode alone, where it selects the bins to compare.
    err = mode == 0 ? amplitude_error(got.spectrum, want.spectrum)
                    : phase_error(got.spectrum, want.spectrum, amplitude);
    const double tolerance = mode == 0 ? kAmplitudeTolerance : kPhaseTolerance;
    const double ferr = frequency_error(got.frequency, want.frequency);
    // Written as a test for success, so that a NaN error fails it.
    if (err <= tolerance && ferr <= kFrequencyTolerance) return true;
    std::fprintf(stderr,
                 "WRONG: %s, N=%u %s: spectrum error %.3g (tolerance %.3g), frequency error %.3g\n",
                 who, n, mode == 0 ? "amplitude" : "phase", err, tolerance, ferr);
    return false;
}

struct HeapRow {
    uint32_t n;
    std::size_t tarvex, stateless;
};

}  // namespace

// Control goes from the options through loading the kernel sets to one loop over the lengths,
// which plans, meters the heap, checks and then times, and it ends with the heap and accuracy
// tables. In this normal run the exit status is 2 for bad arguments, 1 for a wrong output and 0
// otherwise; the sweep and --accuracy-only return their own.
int main(int argc, char** argv) {
    Options o;
    // The sweep is recognised as the first argument alone. Anywhere later, parse refuses the word
    // and the run ends with the usage text.
    if (argc >= 2 && bench::is_sweep(argv[1])) return bench::sweep_main(argc, argv);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    if (!parse(argc, argv, o)) {
        usage(stderr);
        return 2;
    }

    SpectrumFn shipped = &ComputeSpectrum;
    const bench::KernelSets sets = bench::load_kernel_sets(o.baseline);
    // The baseline set's library, when it runs apart from the shipped one, also
    // gets its accuracy measured.
    SpectrumFn baseline = nullptr;
    // baseline stays null with --no-baseline, when that set does not run here, or when it is the
    // shipped library's own set, as load_kernel_sets leaves it out of others in all three cases.
    for (const bench::KernelSetLibrary& set : sets.others)
        if (set.name == "baseline") baseline = set.call;

    if (o.accuracy_only) return bench::run_accuracy_only(o.sizes, shipped, baseline);

    std::printf("CPU: %s (tarvex runs its %s kernels)\n", cpu_model().c_str(),
                sets.shipped.c_str());
    std::printf(
        "FFTW: %s; %d batches per measurement, about %.0f ms per side per batch; "
        "%u samples removed; no core pinning\n"
        "Stateless FFTW: an estimate plan per call; planner memory %s between calls\n",
        fftw_version, o.batches, o.batch_seconds * 1e3, o.removed,
        o.cold_planner ? "forgotten" : "kept");
    std::printf(
        "Times are medians per call; ratios are medians of per-batch ratios.\n"
        "Targets: tarvex/meas <= 1.0 amplitude, <= 0.5 phase; stateless/tarvex >= 4 "
        "(* marks a miss).\n\n");
    if (o.accuracy)
        std::printf(
            "Accuracy: errors against FFTW in long double on the same input, tarvex's\n"
            "and FFTW double's (its stateless job), and their ratio, for zero-mean (0)\n"
            "and offset (dc) input: amplitude rows the L2 relative error of bins\n"
            "0..N/2, phase rows the worst error in degrees on bins above %g of the\n"
            "peak (* marks a ratio above 1).\n\n",
            bench::kPhaseFloor);
    std::printf("%8s %-9s %10s %10s %10s %9s %11s %10s", "N", "mode", "tarvex", "fftw-meas",
                "stateless", "t/meas", "state/t", "check");
    for (const bench::KernelSetLibrary& set : sets.others)
        std::printf(" %10s %9s", set.name.c_str(), (set.name.substr(0, 4) + "/meas").c_str());
    if (o.accuracy)
        std::printf(" %8s %8s %5s  %8s %8s %5s", "err0-t", "err0-f", "t/f", "errdc-t", "errdc-f",
                    "t/f");
    std::printf("\n");
    std::fflush(stdout);

    bool ok = true;
    std::vector<HeapRow> heap;
    bench::AccuracySummary accuracy;
    // One generator with a fixed seed feeds all lengths in turn, so repeating a command repeats
    // its samples, but a length gets other samples when the list before it changes.
    std::mt19937_64 rng(20261222);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);

    for (const uint32_t n : o.sizes) {
        const uint32_t total = n + o.removed;
        std::vector<double> samples(total);
        for (double& s : samples) s = uniform(rng);
        const double* x = samples.data();

        const auto planning = std::chrono::steady_clock::now();
        // Built before the heap meter is reset, so that the memory of the plan counts as already
        // held and not as part of a call's peak.
        const bench::FftwMeasuredJob measured(n);
        const double planned =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - planning).count();
        if (planned > 1.0) std::fprintf(stderr, "(FFTW measured N=%u in %.0f s)\n", n, planned);
        Output mine(n), peer(n), stateless(n), amplitude(n);
        std::vector<Output> other(sets.others.size(), Output(n));
        // This amplitude spectrum selects the bins for the phase checks, so it is needed even when
        // phase is the only mode.
        measured.run(x, o.removed, kRate, 0, amplitude.spectrum.data(), amplitude.frequency.data());

        // The reset starts the peak from the bytes held now, so the peak minus before is what this
        // one call added at its highest point: 10 MiB held and a peak of 12 MiB record 2 MiB. The
        // output arrays must exist by now, or allocating them would count too.
        heap_meter_reset();
        std::size_t before = heap_meter_live();
        const int32_t bins =
            shipped(x, total, o.removed, kRate, 0, mine.spectrum.data(), mine.frequency.data());
        const std::size_t tarvex_peak = heap_meter_peak() - before;
        // Without a second reset, the stateless figure could still carry a higher peak left by
        // tarvex.
        heap_meter_reset();
        before = heap_meter_live();
        bench::fftw_stateless_job(x, total, o.removed, kRate, 0, stateless.spectrum.data(),
                                  stateless.frequency.data(), o.cold_planner);
        // Stored before the return value is checked, so a rejected length still appears in the
        // heap table.
        heap.push_back({n, tarvex_peak, heap_meter_peak() - before});
        if (bins != static_cast<int32_t>(n)) {
            std::fprintf(stderr, "WRONG: ComputeSpectrum returned %d for N=%u\n", bins, n);
            ok = false;
            continue;
        }

        // Filled with accuracy on and read under the same condition. Each entry carries amplitude
        // and phase errors together, so one measurement per input serves both modes.
        bench::AccuracyRow acc[2];
        if (o.accuracy) {
            acc[0] = bench::measure_accuracy(n, bench::Input::zero_mean, shipped, baseline);
            acc[1] = bench::measure_accuracy(n, bench::Input::offset, shipped, baseline);
            accuracy.add(acc[0]);
            accuracy.add(acc[1]);
        }

        for (const int32_t mode : o.modes) {
            const char* mode_name = mode == 0 ? "amplitude" : "phase";
            // The positions matter below: tarvex is first, the other kernel sets follow from index
            // 1, and the measured-plan and stateless jobs are the last two.
            std::vector<bench::Side> sides;
            sides.emplace_back("tarvex", [&, mode] {
                shipped(x, total, o.removed, kRate, mode, mine.spectrum.data(),
                        mine.frequency.data());
            });
            // i is captured by value because the lambda runs after this loop has ended, when a
            // reference to it would dangle.
            for (std::size_t i = 0; i < sets.others.size(); ++i)
                sides.emplace_back(sets.others[i].name, [&, mode, i] {
                    sets.others[i].call(x, total, o.removed, kRate, mode, other[i].spectrum.data(),
                                        other[i].frequency.data());
                });
            sides.emplace_back("fftw-meas", [&, mode] {
                measured.run(x, o.removed, kRate, mode, peer.spectrum.data(),
                             peer.frequency.data());
            });
            sides.emplace_back("stateless", [&, mode] {
                bench::fftw_stateless_job(x, total, o.removed, kRate, mode,
                                          stateless.spectrum.data(), stateless.frequency.data(),
                                          o.cold_planner);
            });
            // One untimed call per side fills its own output arrays, which the checks below
            // compare.
            for (bench::Side& side : sides) side.call();

            double err = 0.0, ignored = 0.0;
            bool right = agrees("tarvex", n, mode, mine, peer, amplitude.spectrum, err);
            // agrees stands left of && so that it runs, and prints its message, even when an
            // earlier side was already wrong.
            for (std::size_t i = 0; i < sets.others.size(); ++i)
                right = agrees(sets.others[i].name.c_str(), n, mode, other[i], peer,
                               amplitude.spectrum, ignored) &&
                        right;
            right =
                agrees("fftw stateless", n, mode, stateless, peer, amplitude.spectrum, ignored) &&
                right;
            if (!right) {
                ok = false;
                std::printf("%8u %-9s %s\n", n, mode_name, "wrong output, not timed");
                std::fflush(stdout);
                continue;
            }

            bench::time_alternating(sides, o.batches, o.batch_seconds);
            const bench::Side& t = sides.front();
            const bench::Side& m = sides[sides.size() - 2];
            const bench::Side& s = sides.back();
            // These are not quotients of the printed median times, so a row's ratio may differ a
            // little from the one worked out from its columns. The two point in opposite
            // directions: t_over_m is better when smaller and s_over_t when larger, hence the <=
            // and >= in the marks.
            const double t_over_m = bench::median_ratio(t, m);
            const double s_over_t = bench::median_ratio(s, t);
            const double target = mode == 0 ? 1.0 : 0.5;
            char check[24];
            std::snprintf(check, sizeof check, mode == 0 ? "%.1e" : "%.1e deg", err);
            std::printf("%8u %-9s %10s %10s %10s %8.3f%s %10.1f%s %10s", n, mode_name,
                        format_time(bench::median_time(t)).c_str(),
                        format_time(bench::median_time(m)).c_str(),
                        format_time(bench::median_time(s)).c_str(), t_over_m,
                        t_over_m <= target ? " " : "*", s_over_t, s_over_t >= 4.0 ? " " : "*",
                        check);
            for (std::size_t i = 0; i < sets.others.size(); ++i)
                std::printf(" %10s %9.3f", format_time(bench::median_time(sides[1 + i])).c_str(),
                            bench::median_ratio(sides[1 + i], m));
            if (o.accuracy) {
                for (const bench::AccuracyRow& a : acc) {
                    const double tv = mode == 0 ? a.tarvex.amplitude : a.tarvex.phase;
                    const double fv = mode == 0 ? a.fftw.amplitude : a.fftw.phase;
                    const double r = bench::error_ratio(tv, fv);
                    std::printf(" %8.2e %8.2e %4.2f%s", tv, fv, r, r <= 1.0 ? " " : "*");
                }
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }

    std::printf(
        "\nPeak heap held during one call (amplitude). Budgets: 32 N + 1 MiB for lengths\n"
        "the transform does not pad, 96 N for padded ones (! marks a budget exceeded).\n\n");
    std::printf("%8s %12s %8s %13s %13s %-15s %14s\n", "N", "tarvex", "bytes/N", "32N+1MiB", "96N",
                "verdict", "fftw-stateless");
    for (const HeapRow& r : heap) {
        // The two budgets meet at N = 16384, where both are 1.5 MiB. Below that 96 N is the
        // tighter one: N = 512 gets 48 KiB against 1040 KiB. Above it, 32 N + 1 MiB is.
        const double unpadded = 32.0 * r.n + 1024.0 * 1024.0;
        const double padded = 96.0 * r.n;
        const double peak = static_cast<double>(r.tarvex);
        const bool in_unpadded = peak <= unpadded, in_padded = peak <= padded;
        // Nothing here tells which lengths are padded, so the verdict names the case in which the
        // peak stays within budget. OVER means that both budgets are exceeded; it is printed but
        // does not change the exit status.
        const char* verdict = in_unpadded && in_padded ? "ok either way"
                              : in_unpadded            ? "ok if unpadded"
                              : in_padded              ? "ok if padded"
                                                       : "OVER";
        std::printf("%8u %12s %8.1f %12s%s %12s%s %-15s %14s\n", r.n, format_bytes(peak).c_str(),
                    peak / r.n, format_bytes(unpadded).c_str(), in_unpadded ? " " : "!",
                    format_bytes(padded).c_str(), in_padded ? " " : "!", verdict,
                    format_bytes(static_cast<double>(r.stateless)).c_str());
    }
    if (o.accuracy) {
        std::printf("\n");
        accuracy.print(stdout);
    }
    if (!ok) std::printf("\nSome outputs were wrong: see the messages above.\n");
    return ok ? 0 : 1;
}

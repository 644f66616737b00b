// tarvex_calibrate: fits the cost model's constants (src/cost_model.h) to the
// machine it runs on, one table per kernel set, and checks the choices the
// model makes with them against the fastest method timed.
//
//   tarvex_calibrate [--sets avx512,avx2,baseline] [--quick] [--max N]
//                    [--random K] [--seed S] [--batches B] [--batch-us T]
//                    [--write FILE]
//
// For every length of a training set it times each method that can serve the
// length (real_spectrum_by, the library's own paths run as they run in a
// call), in alternating batches, and takes each estimate apart into what its
// constants count: the estimate is linear in them, so the count of constant j
// is the change of the estimate when j grows by one. The constants then
// follow by least squares on the relative error of every timed call, with
// two terms that every method pays alike (a per-sample and a per-call cost)
// fitted beside them and left out of the table, and a weak pull towards the
// table the set has now, scaled to the machine, for constants that the
// lengths barely measure. On another set of lengths (the other residues of
// the range, the hard lengths, other random ones) it then reports how often
// the model's choice is the fastest method, before and after, and what the
// misses cost. --write writes every kernel set's table in the form the
// library includes (src/cost_tables.inc); sets not calibrated in the run keep
// the table they have.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "alternate.h"
#include "arguments.h"
#include "cost_model.h"
#include "cpu.h"
#include "fit.h"
#include "kernels.h"
#include "lengths.h"
#include "mixed_radix.h"
#include "real_dft.h"

namespace {

using tarvex::Costs;
using tarvex::Kernels;
using tarvex::Method;

// One name for each Method, in its order.
constexpr const char* kMethodNames[] = {
    "packed",      "packed_padded", "complex",     "odd_real",    "real_padded", "prime",
    "prime_group", "packed_rader",  "short_prime", "short_group", "straight",    "short_pair"};
static_assert(std::size(kMethodNames) == tarvex::kMethodCount);

struct Field {
    const char* name;
    double Costs::*member;
};
#define TARVEX_FIELD(name, value) {#name, &Costs::name},
constexpr Field kFields[] = {TARVEX_COSTS(TARVEX_FIELD)};
#undef TARVEX_FIELD
constexpr std::size_t kFieldCount = std::size(kFields);
// Beside the table's constants, the fit's two common terms: per sample, per call.
constexpr std::size_t kColumns = kFieldCount + 2;

struct Options {
    std::vector<std::string> sets;  // empty: every set that runs here
    uint32_t from = 16, to = 1024, step = 1;
    int random = 48;
    uint32_t max = 1u << 21;
    uint64_t seed = 20261224;
    int batches = 5;
    double batch_seconds = 3e-4;
    const char* write = nullptr;
    std::vector<uint32_t> show;  // lengths to show, in place of a calibration
};

void usage(std::FILE* to) {
    std::fputs(
        "usage: tarvex_calibrate [--sets avx512,avx2,baseline] [--quick] [--max N]\n"
        "                        [--random K] [--seed S] [--batches B] [--batch-us T]\n"
        "                        [--write FILE] [--show N,N,...]\n"
        "  --sets       the kernel sets to calibrate (default: every set that runs here)\n"
        "  --quick      every 7th length of 16-1024, 8 random lengths up to 2^17, 3 batches\n"
        "  --max N      no random or hard length above N (default 2097152)\n"
        "  --random K   random lengths above 1024, log-uniform, for each of the two sets\n"
        "  --write FILE every kernel set's table, as src/cost_tables.inc holds them\n"
        "  --show N,... no calibration: each method's time and estimate at these lengths\n"
        "Nothing is pinned to a core; run it under taskset to pin it.\n",
        to);
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            o.step = 7;  // odd, so that both parities are in both halves
            o.random = 8;
            o.max = 1u << 17;
            o.batches = 3;
            o.batch_seconds = 1e-4;
            continue;
        }
        const char* value = i + 1 < argc ? argv[++i] : nullptr;
        unsigned long long v = 0;
        if (value == nullptr) return false;
        if (arg == "--sets") {
            o.sets = bench::split(value);
        } else if (arg == "--max" && bench::parse_count(value, INT32_MAX, v) && v >= 1025) {
            o.max = static_cast<uint32_t>(v);
        } else if (arg == "--random" && bench::parse_count(value, 10000, v)) {
            o.random = static_cast<int>(v);
        } else if (arg == "--seed" && bench::parse_count(value, UINT64_MAX, v)) {
            o.seed = v;
        } else if (arg == "--batches" && bench::parse_count(value, 1000, v) && v > 0) {
            o.batches = static_cast<int>(v);
        } else if (arg == "--batch-us" && bench::parse_count(value, 100000000, v) && v > 0) {
            o.batch_seconds = static_cast<double>(v) * 1e-6;
        } else if (arg == "--write") {
            o.write = value;
        } else if (arg == "--show") {
            for (const std::string& s : bench::split(value)) {
                if (!bench::parse_count(s.c_str(), INT32_MAX, v) || v == 0) return false;
                o.show.push_back(static_cast<uint32_t>(v));
            }
        } else {
            return false;
        }
    }
    return true;
}

// The training lengths (part 0) or the checking ones (part 1): the range's
// lengths by their index mod 4 (0 and 1, or 2 and 3, so both have both
// parities), random lengths above it with seeds of their own, and for the
// check the hard lengths too.
std::vector<uint32_t> lengths(const Options& o, int part) {
    std::vector<uint32_t> out;
    for (uint64_t n = o.from; n <= o.to; n += o.step)
        if (static_cast<int>((n - o.from) / o.step % 4 / 2) == part)
            out.push_back(static_cast<uint32_t>(n));
    if (part == 1)
        for (const uint32_t n : bench::kHardLengths)
            if (n <= o.max) out.push_back(n);
    std::mt19937_64 rng(o.seed + static_cast<uint64_t>(part));
    const double lo = std::log(static_cast<double>(o.to) + 1.0);
    const double hi = std::log(static_cast<double>(o.max));
    for (int i = 0; i < o.random; ++i) {
        const double t = std::uniform_real_distribution<double>(lo, hi)(rng);
        out.push_back(static_cast<uint32_t>(std::min(std::exp(t), static_cast<double>(o.max))));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The methods that can serve n. Past 2^16 samples those whose estimate is
// over four times the least are left out, as they would take seconds to
// time and no model would choose them; the methods in keep are timed anyway.
std::vector<Method> candidates(const Kernels& k, uint32_t n, const std::vector<Method>& keep) {
    std::vector<Method> out;
    double least = tarvex::kUnaffordable;
    for (int m = 0; m < tarvex::kMethodCount; ++m)
        least = std::min(least, tarvex::method_cost(k, n, static_cast<Method>(m)));
    for (int m = 0; m < tarvex::kMethodCount; ++m) {
        const Method method = static_cast<Method>(m);
        const double cost = tarvex::method_cost(k, n, method);
        const bool kept = std::find(keep.begin(), keep.end(), method) != keep.end();
        if (cost < tarvex::kUnaffordable && (n <= 65536 || cost <= 4.0 * least || kept))
            out.push_back(method);
    }
    return out;
}

struct Timed {
    uint32_t n;
    std::vector<Method> methods;
    std::vector<double> seconds;  // per call, the median of the batches

    double time_of(Method m) const {
        for (std::size_t i = 0; i < methods.size(); ++i)
            if (methods[i] == m) return seconds[i];
        return NAN;
    }
    Method fastest() const {
        return methods[std::min_element(seconds.begin(), seconds.end()) - seconds.begin()];
    }
};

// Times every method of n against the others; false when one fails or its
// amplitudes disagree with the first's.
bool time_length(const Kernels& k, uint32_t n, const std::vector<Method>& methods, const Options& o,
                 std::mt19937_64& rng, Timed& out) {
    std::vector<double> x(n);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (double& s : x) s = uniform(rng);
    const std::size_t count = methods.size();
    std::vector<std::vector<double>> spectrum(count, std::vector<double>(n)),
        frequency(count, std::vector<double>(n));
    std::vector<bench::Side> sides;
    for (std::size_t i = 0; i < count; ++i) {
        if (!tarvex::real_spectrum_by(k, methods[i], x.data(), n, 48000.0,
                                      tarvex::SpectrumKind::amplitude, spectrum[i].data(),
                                      frequency[i].data())) {
            std::fprintf(stderr, "FAILED: %s, N=%u %s\n", k.name, n, kMethodNames[int(methods[i])]);
            return false;
        }
        const double peak = *std::max_element(spectrum[0].begin(), spectrum[0].end());
        for (uint32_t b = 0; b < n; ++b)
            if (!(std::fabs(spectrum[i][b] - spectrum[0][b]) <= 1e-9 * peak)) {
                std::fprintf(stderr, "WRONG: %s, N=%u %s, bin %u\n", k.name, n,
                             kMethodNames[int(methods[i])], b);
                return false;
            }
        sides.emplace_back(kMethodNames[int(methods[i])], [&k, &x, &spectrum, &frequency, i, n,
                                                           m = methods[i]] {
            tarvex::real_spectrum_by(k, m, x.data(), n, 48000.0, tarvex::SpectrumKind::amplitude,
                                     spectrum[i].data(), frequency[i].data());
        });
    }
    bench::time_alternating(sides, o.batches, o.batch_seconds);
    out.n = n;
    out.methods = methods;
    out.seconds.clear();
    for (const bench::Side& side : sides) out.seconds.push_back(bench::median_time(side));
    return true;
}

// What each constant of the table counts in the estimate of n by m, then the
// common terms' counts.
std::vector<double> counts(const Kernels& k, const Costs& table, uint32_t n, Method m) {
    Kernels probe = k;
    Costs moved = table;
    probe.costs = &table;
    const double base = tarvex::method_cost(probe, n, m);
    std::vector<double> row(kColumns);
    probe.costs = &moved;
    for (std::size_t j = 0; j < kFieldCount; ++j) {
        moved.*kFields[j].member += 1.0;
        row[j] = tarvex::method_cost(probe, n, m) - base;
        moved.*kFields[j].member = table.*kFields[j].member;
    }
    row[kFieldCount] = n;
    row[kFieldCount + 1] = 1.0;
    return row;
}

Costs with_values(const std::vector<double>& c) {
    Costs table;
    for (std::size_t j = 0; j < kFieldCount; ++j) table.*kFields[j].member = c[j];
    return table;
}

// The set's constants fitted to the timed lengths, in nanoseconds.
Costs fit(const Kernels& k, const std::vector<Timed>& timed) {
    const Costs& now = *k.costs;
    // The table now, scaled to the machine: the median of time over estimate.
    std::vector<double> scales;
    for (const Timed& t : timed)
        for (std::size_t i = 0; i < t.methods.size(); ++i)
            scales.push_back(t.seconds[i] * 1e9 / tarvex::method_cost(k, t.n, t.methods[i]));
    std::nth_element(scales.begin(), scales.begin() + scales.size() / 2, scales.end());
    const double scale = scales[scales.size() / 2];
    std::vector<double> prior(kColumns, 0.0), ridge(kColumns, 0.0);
    for (std::size_t j = 0; j < kFieldCount; ++j) {
        prior[j] = now.*kFields[j].member * scale;
        // Moving a constant by its whole prior weighs as much as a 10%
        // misfit on one length.
        if (prior[j] > 0.0) ridge[j] = 0.01 / (prior[j] * prior[j]);
    }
    std::vector<std::vector<double>> rows;
    std::vector<double> target;
    for (const Timed& t : timed)
        for (std::size_t i = 0; i < t.methods.size(); ++i) {
            const double ns = t.seconds[i] * 1e9;
            std::vector<double> row = counts(k, now, t.n, t.methods[i]);
            for (double& v : row) v /= ns;
            rows.push_back(row);
            target.push_back(1.0);
        }
    const std::vector<double> c = bench::fit_nonnegative(rows, target, ridge, prior);
    std::printf("  common terms: %.3g ns a sample, %.3g ns a call\n", c[kFieldCount],
                c[kFieldCount + 1]);
    // The fit's error by method and by length: the root mean square of
    // log(estimate / time), below and from 2^14 samples.
    double sums[tarvex::kMethodCount][2] = {}, calls[tarvex::kMethodCount][2] = {};
    std::size_t r = 0;
    for (const Timed& t : timed)
        for (std::size_t i = 0; i < t.methods.size(); ++i, ++r) {
            double estimate = 0.0;
            for (std::size_t j = 0; j < kColumns; ++j) estimate += rows[r][j] * c[j];
            const int m = static_cast<int>(t.methods[i]), long_one = t.n >= 16384 ? 1 : 0;
            sums[m][long_one] += std::log(estimate) * std::log(estimate);
            calls[m][long_one] += 1.0;
        }
    std::printf("  fit, rms of log(estimate/time), below/from 2^14:");
    for (int m = 0; m < tarvex::kMethodCount; ++m) {
        std::printf(" %s", kMethodNames[m]);
        for (int part = 0; part < 2; ++part) {
            std::printf("%s", part == 0 ? " " : "/");
            if (calls[m][part] > 0)
                std::printf("%.2f", std::sqrt(sums[m][part] / calls[m][part]));
            else
                std::printf("-");
        }
    }
    std::printf("\n");
    return with_values(c);
}

// How often the table's choice is the fastest method, and the geomean and
// worst of chosen over fastest: over the lengths with more than one method
// (padding can serve any), and over those of them whose choice weighs more
// than the passes (all but the even lengths of dedicated radices).
void check(const Kernels& k, const Costs& table, const char* label,
           const std::vector<Timed>& timed) {
    Kernels probe = k;
    probe.costs = &table;
    for (const bool weighed : {false, true}) {
        int lengths = 0, hits = 0;
        double logs = 0.0, worst = 1.0;
        uint32_t worst_n = 0;
        std::string misses;
        for (const Timed& t : timed) {
            if (t.methods.size() < 2) continue;
            if (weighed && t.n % 2 == 0 && tarvex::mixed_dedicated(t.n / 2)) continue;
            const Method chosen = tarvex::chosen_method(probe, t.n);
            const double ratio = t.time_of(chosen) / t.time_of(t.fastest());
            ++lengths;
            hits += chosen == t.fastest() ? 1 : 0;
            logs += std::log(ratio);
            if (ratio > worst) {
                worst = ratio;
                worst_n = t.n;
            }
            char miss[96];
            std::snprintf(miss, sizeof miss, " %u:%s/%s=%.2f", t.n, kMethodNames[int(chosen)],
                          kMethodNames[int(t.fastest())], ratio);
            if (!weighed && ratio > 1.05) misses += miss;
        }
        std::printf(
            "  %-6s %-8s %3d lengths: fastest taken at %3d, chosen/fastest geomean %.3f, "
            "worst %.2f (N=%u)\n",
            label, weighed ? "weighed" : "all", lengths, hits,
            std::exp(logs / std::max(lengths, 1)), worst, worst_n);
        if (!misses.empty()) std::printf("         misses over 5%%:%s\n", misses.c_str());
    }
}

// The table name of a kernel set in src/cost_tables.inc.
std::string table_name(const char* set) {
    std::string name = set;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return "k" + name + "Costs";
}

// The processor's name, family and model, and whether it has AVX-512.
std::string cpu_model() {
    std::ifstream info("/proc/cpuinfo");
    std::string line, name = "unknown processor", family, model;
    bool avx512 = false;
    while (std::getline(info, line) && line.find_first_not_of(" \t") != std::string::npos) {
        const std::string value = line.substr(line.find(':') + 1);
        if (line.rfind("model name", 0) == 0) name = value.substr(1);
        if (line.rfind("cpu family", 0) == 0) family = value;
        if (line.rfind("model\t", 0) == 0) model = value;
        if (line.rfind("flags", 0) == 0) avx512 = value.find(" avx512f") != std::string::npos;
    }
    return name + " (family" + family + ", model" + model + (avx512 ? ", AVX-512)" : ")");
}

void print_table(std::FILE* to, const char* set, const Costs& table) {
    std::fprintf(to, "inline constexpr Costs %s{\n", table_name(set).c_str());
    for (const Field& f : kFields) std::fprintf(to, "    .%s = %.4g,\n", f.name, table.*f.member);
    std::fprintf(to, "};\n");
}

bool write_tables(const char* path, const std::vector<const Kernels*>& sets,
                  const std::vector<Costs>& tables, const std::string& calibrated) {
    std::FILE* to = std::fopen(path, "w");
    if (to == nullptr) return false;
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
    std::fprintf(to,
                 "// The kernel sets' costs (cost_model.h), in nanoseconds, as\n"
                 "// bench/calibrate.sh (tarvex_calibrate --write) fitted them.\n"
                 "// Calibrated: %s, on %s, %s.\n"
                 "// Not edited by hand: run it again (bench/README.md).\n"
                 "#ifndef TARVEX_COST_TABLES_INC\n#define TARVEX_COST_TABLES_INC\n\n"
                 "#include \"cost_model.h\"\n\nnamespace tarvex {\n\n",
                 calibrated.c_str(), cpu_model().c_str(), date);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        print_table(to, sets[i]->name, tables[i]);
        std::fprintf(to, "\n");
    }
    std::fprintf(to, "}  // namespace tarvex\n\n#endif\n");
    return std::fclose(to) == 0;
}

// Times the lengths with the kernels k: each length's candidates, with the
// choices of the set's table and of the others always among them.
bool time_all(const Kernels& k, const std::vector<uint32_t>& ns,
              const std::vector<const Costs*>& others, const Options& o, std::vector<Timed>& out) {
    std::mt19937_64 rng(o.seed);
    for (const uint32_t n : ns) {
        std::vector<Method> keep = {tarvex::chosen_method(k, n)};
        for (const Costs* other : others) {
            Kernels probe = k;
            probe.costs = other;
            keep.push_back(tarvex::chosen_method(probe, n));
        }
        Timed t;
        if (!time_length(k, n, candidates(k, n, keep), o, rng, t)) return false;
        out.push_back(t);
    }
    return true;
}

// Each method's time and estimate at the lengths, with the kernels k.
bool show(const Kernels& k, const std::vector<uint32_t>& ns, const Options& o) {
    std::vector<Timed> timed;
    if (!time_all(k, ns, {}, o, timed)) return false;
    std::printf("%s: N, then method: us per call (estimate in us), the chosen one marked *\n",
                k.name);
    for (const Timed& t : timed) {
        std::printf("%9u", t.n);
        const Method chosen = tarvex::chosen_method(k, t.n);
        for (std::size_t i = 0; i < t.methods.size(); ++i)
            std::printf("  %s%s: %.3g (%.3g)", kMethodNames[int(t.methods[i])],
                        t.methods[i] == chosen ? "*" : "", t.seconds[i] * 1e6,
                        tarvex::method_cost(k, t.n, t.methods[i]) * 1e-3);
        std::printf("\n");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return 0;
        }
    if (!parse(argc, argv, o)) {
        usage(stderr);
        return 2;
    }
    std::printf("Calibrating on %s\n", cpu_model().c_str());
    const std::vector<uint32_t> train = lengths(o, 0), held = lengths(o, 1);
    std::vector<const Kernels*> sets;
    std::vector<Costs> tables;
    std::string calibrated;
    bool ok = true;
    struct Run {
        const Kernels* k;
        Costs fitted;
        std::vector<Timed> checked;
    };
    std::vector<Run> runs;
    for (const Kernels* k : tarvex::kernel_sets()) {
        sets.push_back(k);
        tables.push_back(*k->costs);
        const bool wanted =
            o.sets.empty() || std::find(o.sets.begin(), o.sets.end(), k->name) != o.sets.end();
        if (!wanted) continue;
        if (!tarvex::runs_here(*k)) {
            std::printf("\n%s: does not run here; its table stays as it is\n", k->name);
            continue;
        }
        if (!o.show.empty()) {
            ok = show(*k, o.show, o) && ok;
            continue;
        }
        std::printf("\n%s: timing %zu training lengths\n", k->name, train.size());
        std::fflush(stdout);
        std::vector<Timed> trained, checked;
        if (!time_all(*k, train, {}, o, trained)) {
            ok = false;
            continue;
        }
        const Costs fitted = fit(*k, trained);
        std::printf("  checking on %zu other lengths\n", held.size());
        std::fflush(stdout);
        if (!time_all(*k, held, {&fitted}, o, checked)) {
            ok = false;
            continue;
        }
        check(*k, *k->costs, "before", checked);
        check(*k, fitted, "after", checked);
        print_table(stdout, k->name, fitted);
        std::fflush(stdout);
        tables.back() = fitted;
        runs.push_back({k, fitted, checked});
        calibrated += (calibrated.empty() ? "" : ", ") + std::string(k->name);
    }
    // Whether the sets need tables of their own: each set's choices by the
    // tables fitted to the others.
    if (runs.size() > 1) std::printf("\nEach set's lengths chosen by another set's table:\n");
    for (const Run& run : runs)
        for (const Run& other : runs) {
            if (&other == &run) continue;
            std::printf(" %s by %s's table:\n", run.k->name, other.k->name);
            check(*run.k, other.fitted, "other", run.checked);
        }
    if (o.write != nullptr && !calibrated.empty()) {
        if (!write_tables(o.write, sets, tables, calibrated)) {
            std::fprintf(stderr, "cannot write %s\n", o.write);
            return 2;
        }
        std::printf("\nwrote %s\n", o.write);
    }
    return ok ? 0 : 1;
}

// tarvex_ab: two builds of the library against each other, side by side in
// one run, for an A/B of a change.
//
//   tarvex_ab LIB_A LIB_B [--sizes N,N,...] [--modes amplitude,phase]
//             [--batches B] [--batch-ms T]
//
// Prints, per length and mode, the median per-batch ratio of B's time to A's
// (below 1.0: B is faster) and whether their outputs are bit-identical.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "alternate.h"
#include "arguments.h"
#include "tarvex.h"

namespace {

using SpectrumFn = int32_t(TARVEX_CALL*)(const double*, uint32_t, uint32_t, double, int32_t,
                                         double*, double*);

// RTLD_NOW resolves the library's symbols here, so no lazy binding falls inside a timed call, and
// RTLD_LOCAL keeps one build's exports from serving the other's lookups. The handle is never
// closed, because the returned pointer must stay callable until the program exits.
SpectrumFn load(const char* path) {
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        std::fprintf(stderr, "tarvex_ab: %s\n", dlerror());
        std::exit(2);
    }
    return reinterpret_cast<SpectrumFn>(dlsym(lib, "ComputeSpectrum"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs(
            "usage: tarvex_ab LIB_A LIB_B [--sizes N,N,...] [--modes amplitude,phase]\n"
            "                 [--batches B] [--batch-ms T]\n",
            stderr);
        return 2;
    }
    const SpectrumFn a = load(argv[1]), b = load(argv[2]);
    std::vector<uint32_t> sizes = {512,   1000,  1024,   4096,     4099,
                                   65536, 65537, 100000, 1u << 20, 1000003};
    std::vector<int32_t> modes = {0, 1};
    int batches = 15;
    double batch_seconds = 0.02;
    // Options are read in pairs after the two library paths, the name at i and its value at i + 1.
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--sizes") {
            sizes.clear();
            for (const std::string& s : bench::split(argv[i + 1]))
                sizes.push_back(static_cast<uint32_t>(std::strtoul(s.c_str(), nullptr, 10)));
        } else if (arg == "--modes") {
            modes.clear();
            for (const std::string& s : bench::split(argv[i + 1]))
                modes.push_back(s == "phase" ? 1 : 0);
        } else if (arg == "--batches") {
            batches = std::atoi(argv[i + 1]);
        } else if (arg == "--batch-ms") {
            batch_seconds = std::atof(argv[i + 1]) / 1000.0;
        } else {
            std::fprintf(stderr, "tarvex_ab: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("%10s %10s %10s %10s %12s\n", "N", "mode", "A us", "B/A", "same bits");
    // The seed is fixed, so the same size list gives the same samples in every run. The generator
    // runs on from length to length, so a length's samples also depend on the sizes listed before
    // it.
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    for (const uint32_t n : sizes) {
        std::vector<double> x(n), sa(n), fa(n), sb(n), fb(n);
        for (double& v : x) v = u(rng);
        for (const int32_t mode : modes) {
            // The two sides read the same x but write to arrays of their own, so both results
            // survive for the comparison below. The lambdas capture by reference and must not
            // outlive this iteration.
            std::vector<bench::Side> sides;
            sides.emplace_back("A",
                               [&] { a(x.data(), n, 0, 48000.0, mode, sa.data(), fa.data()); });
            sides.emplace_back("B",
                               [&] { b(x.data(), n, 0, 48000.0, mode, sb.data(), fb.data()); });
            bench::time_alternating(sides, batches, batch_seconds);
            // The arrays hold what each side's last timed call wrote. memcmp compares
            // representations, not values: 0.0 and -0.0 count as different, and NaNs with equal
            // bits as the same.
            const bool same = std::memcmp(sa.data(), sb.data(), n * sizeof(double)) == 0 &&
                              std::memcmp(fa.data(), fb.data(), n * sizeof(double)) == 0;
            // The B/A column is the median of the ratios taken batch by batch, so it can differ
            // from the quotient of the two median times.
            std::printf("%10u %10s %10.2f %10.3f %12s\n", n, mode == 0 ? "amplitude" : "phase",
                        bench::median_time(sides[0]) * 1e6, bench::median_ratio(sides[1], sides[0]),
                        same ? "yes" : "no");
        }
    }
}

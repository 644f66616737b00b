// A timing host with no dependency beyond the library it loads: it loads one
// or more builds of the library at run time, times ComputeSpectrum on each,
// length by length, with the builds alternating batch by batch, and prints
// for every length the best per-call time of each build, in microseconds:
//
//   tarvex_timing [--quick] [--sizes N,N,...] [--batches B] [--batch-ms T]
//                 [--mode 0|1] [--offset B] LIBRARY...
//
// The samples and each build's outputs start B bytes (a multiple of 8, default
// 0) past a 64-byte boundary on both platforms alike: the allocators of the
// two differ (Wine's 32-bit heap gives 8 mod 16, glibc's 16 mod 64), and
// where the arrays start moves the time of every vector access.
//
// It builds for Linux and for Windows alike, so that the DLL under Wine and
// the Linux library are timed by the same code (bench/dll_speed.sh).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../alternate.h"
#include "tarvex.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using ComputeSpectrumFn = decltype(&ComputeSpectrum);

// The export of the library at path, or null with a message.
ComputeSpectrumFn load(const char* path) {
#if defined(_WIN32)
    HMODULE lib = LoadLibraryA(path);
    void (*symbol)() = lib != nullptr
                           ? reinterpret_cast<void (*)()>(GetProcAddress(lib, "ComputeSpectrum"))
                           : nullptr;
    const ComputeSpectrumFn fn = reinterpret_cast<ComputeSpectrumFn>(symbol);
#else
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    const ComputeSpectrumFn fn =
        lib != nullptr ? reinterpret_cast<ComputeSpectrumFn>(dlsym(lib, "ComputeSpectrum"))
                       : nullptr;
#endif
    if (fn == nullptr) std::fprintf(stderr, "tarvex_timing: cannot load %s\n", path);
    return fn;
}

std::vector<std::uint32_t> parse_sizes(const char* list) {
    std::vector<std::uint32_t> sizes;
    for (const char* p = list; *p != '\0';) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(p, &end, 10);
        if (end == p || v == 0 || v > 0x7fffffffUL) return {};
        sizes.push_back(static_cast<std::uint32_t>(v));
        p = *end == ',' ? end + 1 : end;
        if (*end != ',' && *end != '\0') return {};
    }
    return sizes;
}

// count doubles from offset bytes past a 64-byte boundary, inside store.
double* placed(std::vector<double>& store, std::size_t count, unsigned offset) {
    store.assign(count + 16, 0.0);
    const auto at = reinterpret_cast<std::uintptr_t>(store.data());
    const std::uintptr_t skip = (64 + offset - at % 64) % 64;
    return store.data() + skip / sizeof(double);
}

int usage() {
    std::fprintf(stderr,
                 "usage: tarvex_timing [--quick] [--sizes N,N,...] [--batches B] [--batch-ms T]\n"
                 "                     [--mode 0|1] [--offset B] LIBRARY...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::uint32_t> sizes = {512,    2048,   4096,    8192, 16384, 32768,  65536,
                                        100000, 262144, 1048576, 4099, 65537, 1000003};
    int batches = 7;
    double batch_seconds = 0.05;
    std::int32_t mode = 0;
    unsigned offset = 0;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--quick") {
            sizes = {512, 8192, 65536, 4099};
            batches = 3;
            batch_seconds = 0.01;
        } else if (arg == "--sizes" && value != nullptr) {
            sizes = parse_sizes(value);
            if (sizes.empty()) return usage();
            ++i;
        } else if (arg == "--batches" && value != nullptr) {
            batches = std::atoi(value);
            ++i;
        } else if (arg == "--batch-ms" && value != nullptr) {
            batch_seconds = std::atof(value) / 1000.0;
            ++i;
        } else if (arg == "--mode" && value != nullptr) {
            mode = std::atoi(value);
            ++i;
        } else if (arg == "--offset" && value != nullptr) {
            offset = static_cast<unsigned>(std::atoi(value));
            if (offset % 8 != 0 || offset >= 64) return usage();
            ++i;
        } else if (arg.rfind("--", 0) == 0) {
            return usage();
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (paths.empty() || batches < 1 || batch_seconds <= 0.0) return usage();
    std::vector<ComputeSpectrumFn> libs;
    for (const char* path : paths) {
        libs.push_back(load(path));
        if (libs.back() == nullptr) return 1;
    }

    for (const std::uint32_t n : sizes) {
        std::vector<double> sample_store;
        double* const samples = placed(sample_store, n, offset);
        std::uint32_t s = 12345;
        for (std::uint32_t i = 0; i < n; ++i) {
            s = s * 1664525u + 1013904223u;
            samples[i] = static_cast<double>(s >> 8) / 8388608.0 - 1.0;
        }
        // Every build writes its own outputs, as a host's would be: allocated
        // once and reused.
        std::vector<std::vector<double>> outputs(libs.size());
        std::vector<bench::Side> sides;
        for (std::size_t b = 0; b < libs.size(); ++b) {
            const ComputeSpectrumFn fn = libs[b];
            double* out = placed(outputs[b], 2 * std::size_t{n}, offset);
            if (fn(samples, n, 0, 1000.0, mode, out, out + n) != static_cast<std::int32_t>(n)) {
                std::fprintf(stderr, "tarvex_timing: %s failed at %u\n", paths[b], n);
                return 1;
            }
            sides.emplace_back(paths[b], [fn, samples, n, mode, out] {
                fn(samples, n, 0, 1000.0, mode, out, out + n);
            });
        }
        bench::time_alternating(sides, batches, batch_seconds);
        std::printf("%u", n);
        for (const bench::Side& side : sides) {
            double best = side.per_call.front();
            for (double t : side.per_call) best = t < best ? t : best;
            std::printf(" %.3f", best * 1e6);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}

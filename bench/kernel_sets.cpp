#include "kernel_sets.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace bench {

namespace {

// TARVEX_BENCH_KERNEL_SET_LIBS: "name=path|name=path|...", widest first, the
// baseline set last.
std::vector<std::pair<std::string, std::string>> built_sets() {
    std::vector<std::pair<std::string, std::string>> sets;
    const std::string all = TARVEX_BENCH_KERNEL_SET_LIBS;
    std::size_t at = 0;
    while (at < all.size()) {
        std::size_t end = all.find('|', at);
        if (end == std::string::npos) end = all.size();
        const std::string entry = all.substr(at, end - at);
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos) sets.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
        at = end + 1;
    }
    return sets;
}

// A set's library refuses its start-up where the processor cannot run the
// set; Linux loads it anyway, and then every call returns -1.
bool runs(SpectrumFn call) {
    double x = 1.0, spectrum = 0.0, frequency = 0.0;
    return call != nullptr && call(&x, 1, 0, 1.0, 0, &spectrum, &frequency) == 1;
}

}  // namespace

KernelSets load_kernel_sets(bool with_baseline) {
    KernelSets sets;
    for (const auto& [name, path] : built_sets()) {
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        const auto call =
            lib != nullptr ? reinterpret_cast<SpectrumFn>(dlsym(lib, "ComputeSpectrum")) : nullptr;
        if (!runs(call)) {
            std::fprintf(stderr, "note: kernel set %s left out: it does not run here\n",
                         name.c_str());
        } else if (sets.shipped.empty()) {
            sets.shipped = name;
        } else if (with_baseline || name != "baseline") {
            sets.others.push_back({name, call});
        }
    }
    return sets;
}

}  // namespace bench

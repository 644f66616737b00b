// The processor's instruction sets, read with the compiler's CPUID built-ins
// (which also check that the operating system saves the wider registers).
#include "cpu.h"

#include "kernels.h"

namespace tarvex {

namespace {

const Kernels* const kByPreference[] = {
#if defined(__x86_64__) || defined(__i386__)
    &avx2_kernels,
#endif
    &baseline_kernels,
};

}  // namespace

std::span<const Kernels* const> kernel_sets() noexcept { return kByPreference; }

bool runs_here(const Kernels& k) noexcept {
    if (&k == &baseline_kernels) return true;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    if (&k == &avx2_kernels) return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#endif
    return false;
}

const Kernels* choose_kernels() noexcept {
    for (const Kernels* k : kernel_sets()) {
        if (runs_here(*k)) return k;
    }
    return &baseline_kernels;
}

}  // namespace tarvex

// The processor's instruction sets: on x86 read with the compiler's CPUID
// built-ins (which also check that the operating system saves the wider
// registers); on AArch64 NEON is part of the architecture.
#include "cpu.h"

#include "kernels.h"

namespace tarvex {

namespace {

const Kernels* const kByPreference[] = {
#if defined(__x86_64__) || defined(__i386__)
    &avx2_kernels,
#elif defined(__aarch64__)
    &neon_kernels,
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
#elif defined(__aarch64__)
    // The AArch64 Linux and Windows ABIs require Advanced SIMD and FP.
    if (&k == &neon_kernels) return true;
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

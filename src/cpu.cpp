// The processor's instruction sets: AVX2 and FMA through the compiler's CPUID
// built-ins (which also check that the operating system saves the ymm
// registers), AVX-512 through CPUID and XGETBV directly; on AArch64 NEON is
// part of the architecture.
#include "cpu.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#endif

#include "kernels.h"

namespace tarvex {

namespace {

const Kernels* const kByPreference[] = {
#if defined(__x86_64__) || defined(__i386__)
    &avx512_kernels,
    &avx2_kernels,
#elif defined(__aarch64__)
    &neon_kernels,
#endif
    &baseline_kernels,
};

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
bool has_avx2_fma() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

// AVX-512 F, DQ and VL, and an operating system that saves the whole vector
// state on a context switch: XCR0 enables the SSE, AVX, opmask and both
// upper-zmm components (bits 1, 2, 5, 6 and 7). Without the second check the
// first zmm instruction would fault, or lose its registers to another thread.
bool has_avx512() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid(1, a, b, c, d);
    if ((c & bit_OSXSAVE) == 0) return false;
    __cpuid_count(7, 0, a, b, c, d);
    const unsigned wanted = bit_AVX512F | bit_AVX512DQ | bit_AVX512VL;
    if ((b & wanted) != wanted) return false;
    unsigned lo = 0, hi = 0;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 0xE6) == 0xE6;
}
#endif

}  // namespace

std::span<const Kernels* const> kernel_sets() noexcept { return kByPreference; }

bool runs_here(const Kernels& k) noexcept {
    if (&k == &baseline_kernels) return true;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    if (&k == &avx2_kernels) return has_avx2_fma();
    if (&k == &avx512_kernels) return has_avx2_fma() && has_avx512();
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

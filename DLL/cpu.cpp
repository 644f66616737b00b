// The processor's instruction sets, read once at start-up. The choice is
// written before the first call and only read afterwards, so calls on any
// thread see the same kernels.
#include "cpu.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#endif

namespace tarvex {

namespace {
Isa chosen = Isa::baseline;

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Whether the processor has AVX-512 F, DQ and VL and the operating system
// saves the whole vector state on a context switch: XCR0 must enable the
// SSE, AVX, opmask and both upper-zmm components (bits 1, 2, 5, 6, 7).
// Without the second check the first zmm instruction would fault.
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

void choose_isa() noexcept {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        chosen = has_avx512() ? Isa::avx512 : Isa::avx2_fma;
        return;
    }
#endif
    chosen = Isa::baseline;
}

Isa active_isa() noexcept { return chosen; }

}  // namespace tarvex

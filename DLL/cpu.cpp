// The processor's instruction sets, read once at start-up. The choice is
// written before the first call and only read afterwards, so calls on any
// thread see the same kernels.
#include "cpu.h"

namespace tarvex {

namespace {
Isa chosen = Isa::baseline;
}

void choose_isa() noexcept {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        chosen = Isa::avx2_fma;
        return;
    }
#endif
    chosen = Isa::baseline;
}

Isa active_isa() noexcept { return chosen; }

}  // namespace tarvex

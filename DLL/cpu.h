// The instruction set that the kernels use, chosen once at start-up.
#ifndef TARVEX_CPU_H
#define TARVEX_CPU_H

namespace tarvex {

enum class Isa {
    baseline,  // x86-64 baseline, or SSE2 on 32-bit x86
    avx2_fma,
    avx512,    // AVX-512 F, DQ and VL, with AVX2 and FMA
};

// Chooses the widest instruction set that this processor and its operating
// system support. Called by library_start before the first call, and only there.
void choose_isa() noexcept;

// The instruction set chosen at start-up; baseline before that.
Isa active_isa() noexcept;

}  // namespace tarvex

#endif

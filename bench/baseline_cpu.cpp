// The instruction-set seam of the benchmark's baseline library: the baseline
// kernels whatever the processor has, so one run can time both paths.
#include "cpu.h"

namespace tarvex {

void choose_isa() noexcept {}

Isa active_isa() noexcept { return Isa::baseline; }

}  // namespace tarvex

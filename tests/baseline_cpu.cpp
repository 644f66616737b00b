// Test-only instruction-set seam: always the baseline kernels, so that the
// unit tests cover the path that processors without the wider sets take.
#include "cpu.h"

namespace tarvex {

void choose_isa() noexcept {}

Isa active_isa() noexcept { return Isa::baseline; }

}  // namespace tarvex

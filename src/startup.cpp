// Start-up chooses the kernels for this processor; there is nothing to release.
#include "startup.h"

#include "cpu.h"

namespace tarvex {

const Kernels* library_start() noexcept { return choose_kernels(); }

void library_stop() noexcept {}

}  // namespace tarvex

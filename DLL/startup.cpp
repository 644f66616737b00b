// Start-up chooses the kernels for this processor.
#include "startup.h"

#include "cpu.h"

namespace tarvex {

bool library_start() noexcept {
    choose_isa();
    return true;
}

void library_stop() noexcept {}

}  // namespace tarvex

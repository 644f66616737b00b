// Test-only start-up: the one kernel set TARVEX_ONE_KERNEL_SET (the name of
// its Kernels instance), and a refused load where this processor cannot run
// it, so that no call ever runs another set in its place. Lets tests, the
// fuzzer and the benchmark cover every set a processor has, not only the
// widest one that the shipped library takes.
#include "cpu.h"
#include "kernels.h"
#include "startup.h"

namespace tarvex {

const Kernels* library_start() noexcept {
    return runs_here(TARVEX_ONE_KERNEL_SET) ? &TARVEX_ONE_KERNEL_SET : nullptr;
}

void library_stop() noexcept {}

}  // namespace tarvex

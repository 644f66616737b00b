// Test-only start-up that chooses the kernels as the shipped one does and
// reports every start-up and release to the host, which counts them.
#include "cpu.h"
#include "report_to_host.h"
#include "startup.h"

namespace tarvex {

const Kernels* library_start() noexcept {
    tarvex_test::report_to_host("start");
    return choose_kernels();
}

void library_stop() noexcept { tarvex_test::report_to_host("stop"); }

}  // namespace tarvex

// Test-only start-up that always fails, to prove that a failed start-up
// refuses the load (Windows) or every call (Linux).
#include "report_to_host.h"
#include "startup.h"

namespace tarvex {

const Kernels* library_start() noexcept {
    tarvex_test::report_to_host("start");
    return nullptr;
}

void library_stop() noexcept { tarvex_test::report_to_host("stop"); }

}  // namespace tarvex

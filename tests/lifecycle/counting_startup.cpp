// Test-only start-up that chooses the instruction set as the shipped one does
// and reports every start-up and release to the host, which counts them.
#include "cpu.h"
#include "report_to_host.h"
#include "startup.h"

namespace tarvex {

bool library_start() noexcept {
    choose_isa();
    tarvex_test::report_to_host("start");
    return true;
}

void library_stop() noexcept { tarvex_test::report_to_host("stop"); }

}  // namespace tarvex

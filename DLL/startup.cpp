// Start-up has nothing to prepare yet.
#include "startup.h"

namespace tarvex {

bool library_start() noexcept { return true; }

void library_stop() noexcept {}

}  // namespace tarvex

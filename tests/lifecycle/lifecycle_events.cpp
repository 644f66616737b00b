#include "lifecycle_events.h"

#include <cstring>

#if defined(_WIN32)
#define TARVEX_TEST_EXPORT __declspec(dllexport)
#else
#define TARVEX_TEST_EXPORT __attribute__((visibility("default")))
#endif

namespace {
tarvex_test::LifecycleEvents seen;
}

// Found by the library under test in this program's own exports.
extern "C" TARVEX_TEST_EXPORT void tarvex_test_lifecycle(const char* event) {
    if (std::strcmp(event, "start") == 0) ++seen.starts;
    if (std::strcmp(event, "stop") == 0) ++seen.stops;
}

namespace tarvex_test {

LifecycleEvents events() { return seen; }
void reset_events() { seen = {}; }

}  // namespace tarvex_test

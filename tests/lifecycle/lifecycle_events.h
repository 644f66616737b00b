// The host's end of report_to_host.h: counts what the test seams report.
#ifndef TARVEX_TEST_LIFECYCLE_EVENTS_H
#define TARVEX_TEST_LIFECYCLE_EVENTS_H

namespace tarvex_test {

struct LifecycleEvents {
    int starts = 0;
    int stops = 0;
};

// What the seams reported since the last reset_events().
LifecycleEvents events();
void reset_events();

}  // namespace tarvex_test

#endif

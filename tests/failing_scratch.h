// Control of the test-only scratch seam in failing_scratch.cpp, exported from
// the tarvex_failing_alloc variant of the library and from nowhere else.
#ifndef TARVEX_TESTS_FAILING_SCRATCH_H
#define TARVEX_TESTS_FAILING_SCRATCH_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(TARVEX_BUILDING)
#define FAILING_SCRATCH_API __declspec(dllexport)
#else
#define FAILING_SCRATCH_API __declspec(dllimport)
#endif
#else
#define FAILING_SCRATCH_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Restarts the count of allocations. Allocation number k (from 1) fails, and
 * so does every later one when failLater is nonzero; k = 0 fails none. */
FAILING_SCRATCH_API void failing_scratch_arm(uint64_t k, int failLater);

/* Allocations asked for since the last failing_scratch_arm, failed or not. */
FAILING_SCRATCH_API uint64_t failing_scratch_requests(void);

/* Blocks handed out and not yet released. */
FAILING_SCRATCH_API int64_t failing_scratch_outstanding(void);

#ifdef __cplusplus
}
#endif

#endif

/* Heap metering for the benchmark: the executable interposes the C heap
 * (malloc, calloc, realloc, free and the aligned forms) for itself and every
 * shared library it loads, and counts the bytes held. Single-threaded use. */
#ifndef TARVEX_BENCH_HEAP_METER_H
#define TARVEX_BENCH_HEAP_METER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes held now, counted as the heap's usable size of each live block. */
size_t heap_meter_live(void);

/* The most bytes held at once since the last heap_meter_reset. */
size_t heap_meter_peak(void);

/* Starts a new peak from the bytes held now. */
void heap_meter_reset(void);

#ifdef __cplusplus
}
#endif

#endif

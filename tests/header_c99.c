/* Compiles the public header as C99 and takes the export's address with the
 * declared type, so a drift in the prototype fails the build. */
#include "tarvex.h"

typedef int32_t(TARVEX_CALL *compute_spectrum_fn)(const double *, uint32_t, uint32_t, double,
                                                  int32_t, double *, double *);
compute_spectrum_fn tarvex_header_check(void);
compute_spectrum_fn tarvex_header_check(void) { return &ComputeSpectrum; }

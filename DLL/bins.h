// The per-bin pass: the spectrum the caller chose and the frequency axis.
#ifndef TARVEX_BINS_H
#define TARVEX_BINS_H

#include <cstdint>

#include "real_dft.h"

namespace tarvex {

// Writes all nos bins of spectrum and frequency from x, the transform of nos
// real samples (either of its forms); bin k > nos/2 is the conjugate of bin
// nos - k. When spectrum and frequency are one array, it ends up holding the
// frequencies; no other overlap is supported.
void write_bins(const RealSpectrum& x, std::uint32_t nos, double samplingFrequency,
                std::int32_t typeOfSpectrum, double* spectrum, double* frequency);

}  // namespace tarvex

#endif

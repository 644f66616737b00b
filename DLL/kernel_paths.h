// Each kernel once per instruction set. unit_roots and write_bins choose
// between them by active_isa(); tests call each directly. The _avx2 ones may
// only run where active_isa() is Isa::avx2_fma or Isa::avx512, the _avx512
// ones only where it is Isa::avx512.
#ifndef TARVEX_KERNEL_PATHS_H
#define TARVEX_KERNEL_PATHS_H

#include <cstddef>
#include <cstdint>

#include "real_dft.h"

namespace tarvex {

void unit_roots_baseline(std::size_t n, std::size_t count, Complex* w);
void unit_roots_avx2(std::size_t n, std::size_t count, Complex* w);
void unit_roots_avx512(std::size_t n, std::size_t count, Complex* w);

void write_bins_baseline(const Complex* half, std::uint32_t nos, double samplingFrequency,
                         std::int32_t typeOfSpectrum, double* spectrum, double* frequency);
void write_bins_avx2(const Complex* half, std::uint32_t nos, double samplingFrequency,
                     std::int32_t typeOfSpectrum, double* spectrum, double* frequency);
void write_bins_avx512(const Complex* half, std::uint32_t nos, double samplingFrequency,
                       std::int32_t typeOfSpectrum, double* spectrum, double* frequency);

// The same from the packed form of an even nos (RealSpectrum, real_dft.h).
void write_packed_bins_baseline(const Complex* z, const Complex* roots, std::uint32_t nos,
                                double samplingFrequency, std::int32_t typeOfSpectrum,
                                double* spectrum, double* frequency);
void write_packed_bins_avx2(const Complex* z, const Complex* roots, std::uint32_t nos,
                            double samplingFrequency, std::int32_t typeOfSpectrum,
                            double* spectrum, double* frequency);
void write_packed_bins_avx512(const Complex* z, const Complex* roots, std::uint32_t nos,
                              double samplingFrequency, std::int32_t typeOfSpectrum,
                              double* spectrum, double* frequency);

}  // namespace tarvex

#endif

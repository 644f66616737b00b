// The per-bin pass with AVX-512.
#include "bins_kernel.h"
#include "kernel_paths.h"
#include "lanes_avx512.h"

namespace tarvex {

void write_bins_avx512(const Complex* half, std::uint32_t nos, double samplingFrequency,
                       std::int32_t typeOfSpectrum, double* spectrum, double* frequency) {
    BinKernel<Avx512Lanes>::write_bins(half, nos, samplingFrequency, typeOfSpectrum, spectrum,
                                       frequency);
}

void write_packed_bins_avx512(const Complex* z, const Complex* roots, std::uint32_t nos,
                              double samplingFrequency, std::int32_t typeOfSpectrum,
                              double* spectrum, double* frequency) {
    BinKernel<Avx512Lanes>::write_packed_bins(z, roots, nos, samplingFrequency, typeOfSpectrum,
                                              spectrum, frequency);
}

}  // namespace tarvex

// The per-bin pass with AVX-512. Below kWideBinsMin bins the 256-bit form is
// faster: eight-lane blocks leave short spectra to the padded copies of the
// tails, and the AVX2 lanes give the same bits.
#include "bins_kernel.h"
#include "kernel_paths.h"
#include "lanes_avx2.h"
#include "lanes_avx512.h"

namespace tarvex {

namespace {
constexpr std::uint32_t kWideBinsMin = 128;
}

void write_bins_avx512(const Complex* half, std::uint32_t nos, double samplingFrequency,
                       std::int32_t typeOfSpectrum, double* spectrum, double* frequency) {
    if (nos < kWideBinsMin)
        return BinKernel<Avx2Lanes>::write_bins(half, nos, samplingFrequency, typeOfSpectrum,
                                                spectrum, frequency);
    BinKernel<Avx512Lanes>::write_bins(half, nos, samplingFrequency, typeOfSpectrum, spectrum,
                                       frequency);
}

void write_packed_bins_avx512(const Complex* z, const Complex* roots, std::uint32_t nos,
                              double samplingFrequency, std::int32_t typeOfSpectrum,
                              double* spectrum, double* frequency) {
    if (nos < kWideBinsMin)
        return BinKernel<Avx2Lanes>::write_packed_bins(z, roots, nos, samplingFrequency,
                                                       typeOfSpectrum, spectrum, frequency);
    BinKernel<Avx512Lanes>::write_packed_bins(z, roots, nos, samplingFrequency, typeOfSpectrum,
                                              spectrum, frequency);
}

}  // namespace tarvex

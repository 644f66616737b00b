// The per-bin pass: the baseline kernel and the choice of kernel.
#include "bins.h"

#include "bins_kernel.h"
#include "cpu.h"
#include "kernel_paths.h"
#include "lanes_sse2.h"

namespace tarvex {

void write_bins_baseline(const Complex* half, std::uint32_t nos, double samplingFrequency,
                         std::int32_t typeOfSpectrum, double* spectrum, double* frequency) {
    BinKernel<Sse2Lanes>::write_bins(half, nos, samplingFrequency, typeOfSpectrum, spectrum,
                                     frequency);
}

void write_bins(const Complex* half, std::uint32_t nos, double samplingFrequency,
                std::int32_t typeOfSpectrum, double* spectrum, double* frequency) {
    if (active_isa() == Isa::avx2_fma)
        write_bins_avx2(half, nos, samplingFrequency, typeOfSpectrum, spectrum, frequency);
    else
        write_bins_baseline(half, nos, samplingFrequency, typeOfSpectrum, spectrum, frequency);
}

}  // namespace tarvex

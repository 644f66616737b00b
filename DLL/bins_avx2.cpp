// The per-bin pass with AVX2 and FMA.
#include "bins_kernel.h"
#include "kernel_paths.h"
#include "lanes_avx2.h"

namespace tarvex {

// Fixes the shared kernel to four-double vectors with fused multiply-add, once for each form of
// the transform. write_bins picks these only when active_isa() is Isa::avx2_fma; on a processor
// without AVX2 their instructions would fault.
void write_bins_avx2(const Complex* half, std::uint32_t nos, double samplingFrequency,
                     std::int32_t typeOfSpectrum, double* spectrum, double* frequency) {
    BinKernel<Avx2Lanes>::write_bins(half, nos, samplingFrequency, typeOfSpectrum, spectrum,
                                     frequency);
}

// Expects an even nos; z and roots pass straight through, with no null check here.
void write_packed_bins_avx2(const Complex* z, const Complex* roots, std::uint32_t nos,
                            double samplingFrequency, std::int32_t typeOfSpectrum,
                            double* spectrum, double* frequency) {
    BinKernel<Avx2Lanes>::write_packed_bins(z, roots, nos, samplingFrequency, typeOfSpectrum,
                                            spectrum, frequency);
}

}  // namespace tarvex

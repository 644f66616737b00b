// The per-bin pass: the baseline kernel and the choice of kernel.
#include "bins.h"

#include "bins_kernel.h"
#include "cpu.h"
#include "kernel_paths.h"
#include "lanes_sse2.h"

namespace tarvex {

// Routes each call by two questions: which form the transform came in, told by whether x.roots is
// null, and which instruction set active_isa() reports. The two baseline wrappers run the shared
// kernel on two-double vectors, and are also what a call gets before choose_isa() has run.
void write_bins_baseline(const Complex* half, std::uint32_t nos, double samplingFrequency,
                         std::int32_t typeOfSpectrum, double* spectrum, double* frequency) {
    BinKernel<Sse2Lanes>::write_bins(half, nos, samplingFrequency, typeOfSpectrum, spectrum,
                                     frequency);
}

void write_packed_bins_baseline(const Complex* z, const Complex* roots, std::uint32_t nos,
                                double samplingFrequency, std::int32_t typeOfSpectrum,
                                double* spectrum, double* frequency) {
    BinKernel<Sse2Lanes>::write_packed_bins(z, roots, nos, samplingFrequency, typeOfSpectrum,
                                            spectrum, frequency);
}

void write_bins(const RealSpectrum& x, std::uint32_t nos, double samplingFrequency,
                std::int32_t typeOfSpectrum, double* spectrum, double* frequency) {
    const Isa isa = active_isa();
    // Non-null roots mark the packed form, whose kernels need the roots as well as x.bins;
    // otherwise x.bins goes in as half.
    if (x.roots != nullptr) {
        // The three candidates share one signature, so this yields a plain function pointer, and
        // no AVX instruction runs unless its kernel is called.
        const auto packed = isa == Isa::avx512     ? write_packed_bins_avx512
                            : isa == Isa::avx2_fma ? write_packed_bins_avx2
                                                   : write_packed_bins_baseline;
        packed(x.bins, x.roots, nos, samplingFrequency, typeOfSpectrum, spectrum, frequency);
    } else {
        // With Isa::avx512 and nos = 100 this picks write_bins_avx512, which itself drops to
        // four-lane vectors below 128 bins.
        const auto half = isa == Isa::avx512     ? write_bins_avx512
                          : isa == Isa::avx2_fma ? write_bins_avx2
                                                 : write_bins_baseline;
        half(x.bins, nos, samplingFrequency, typeOfSpectrum, spectrum, frequency);
    }
}

}  // namespace tarvex

// The AVX-512 kernel set (F, DQ and VL, with AVX2 and FMA). Only this source
// is compiled for AVX-512; start-up takes it only where the processor has
// those and the operating system saves the zmm and mask registers.
//
// The roots below kWideRootsMin, the per-bin pass below kWideBinsMin and the
// pair correlations of fewer than kWidePairMin outputs run on the AVX2 layer: eight-lane blocks
// leave so few values to so many lanes that the padded tails cost more than the width saves. Both
// layers do the same operations on each lane, so the results are the same bits.
#include "cost_tables.inc"
#include "kernels/kernel_set.h"
#include "kernels/vector_avx512.h"

namespace tarvex {

namespace {

constexpr std::size_t kWideRootsMin = 128;
constexpr std::uint32_t kWideBinsMin = 64;
constexpr std::size_t kWidePairMin = 32;

void unit_roots(std::size_t n, std::size_t count, Complex* w) {
    if (count < kWideRootsMin)
        RootKernel<Avx2>::unit_roots(n, count, w);
    else
        RootKernel<Avx512>::unit_roots(n, count, w);
}

void write_bins(const Complex* half, std::uint32_t nos, double samplingFrequency, SpectrumKind kind,
                double* spectrum, double* frequency) {
    if (nos < kWideBinsMin)
        BinKernel<Avx2>::write_bins(half, nos, samplingFrequency, kind, spectrum, frequency);
    else
        BinKernel<Avx512>::write_bins(half, nos, samplingFrequency, kind, spectrum, frequency);
}

void write_bins_over(Complex top, std::uint32_t nos, double samplingFrequency, SpectrumKind kind,
                     double* spectrum, double* frequency) {
    if (nos < kWideBinsMin)
        BinKernel<Avx2>::write_bins_over(top, nos, samplingFrequency, kind, spectrum, frequency);
    else
        BinKernel<Avx512>::write_bins_over(top, nos, samplingFrequency, kind, spectrum, frequency);
}

void write_packed_bins(const Complex* z, const Complex* roots, std::uint32_t nos,
                       double samplingFrequency, SpectrumKind kind, double* spectrum,
                       double* frequency) {
    if (nos < kWideBinsMin)
        BinKernel<Avx2>::write_packed_bins(z, roots, nos, samplingFrequency, kind, spectrum,
                                           frequency);
    else
        BinKernel<Avx512>::write_packed_bins(z, roots, nos, samplingFrequency, kind, spectrum,
                                             frequency);
}

void pair_correlation(const double* sd, const double* tc, const double* ts, std::size_t h,
                      const double* x0, double* out) {
    if (h < kWidePairMin)
        tarvex::pair_correlation<Avx2>(sd, tc, ts, h, x0, out);
    else
        tarvex::pair_correlation<Avx512>(sd, tc, ts, h, x0, out);
}

constexpr Kernels avx512_set() {
    Kernels k = kernel_set<Avx512>("avx512", kAvx512Costs);
    k.radix8 = true;
    k.unit_roots = unit_roots;
    k.write_bins = write_bins;
    k.write_bins_over = write_bins_over;
    k.write_packed_bins = write_packed_bins;
    k.pair_correlation = pair_correlation;
    return k;
}

}  // namespace

constinit const Kernels avx512_kernels = avx512_set();

}  // namespace tarvex

// Amplitude (bin 0 scaled by 1/nos, every other bin by 2/nos), phase in
// degrees, or zeros; and the frequency of every bin, rate / nos * k.
#include "bins.h"

#include <cmath>

namespace tarvex {

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;

// Bin k of the full spectrum, from the half spectrum of real input.
inline Complex bin(const Complex* half, std::uint32_t nos, std::uint32_t k) {
    if (k <= nos / 2) return half[k];
    Complex c = half[nos - k];
    return {c.re, -c.im};
}
}  // namespace

void write_bins(const Complex* half, std::uint32_t nos, double samplingFrequency,
                std::int32_t typeOfSpectrum, double* spectrum, double* frequency) {
    const double step = samplingFrequency / nos;
    const double dcScale = 1.0 / nos;
    const double scale = 2.0 / nos;
    for (std::uint32_t i = 0; i < nos; ++i) {
        Complex x = bin(half, nos, i);
        double value = 0.0;
        if (typeOfSpectrum == 0) {
            double magnitude = std::sqrt(x.re * x.re + x.im * x.im);
            // The squares overflow once |X| passes about 1e154, long before
            // the amplitude does; hypot then gives the finite magnitude.
            if (std::isinf(magnitude)) magnitude = std::hypot(x.re, x.im);
            value = (i == 0 ? dcScale : scale) * magnitude;
        } else if (typeOfSpectrum == 1) {
            value = std::atan2(x.im, x.re) * kDegreesPerRadian;
        }
        spectrum[i] = value;
        frequency[i] = step * i;
    }
}

}  // namespace tarvex

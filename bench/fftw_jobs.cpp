// The FFTW side of the benchmark. The copy, execute and per-bin pass are
// written plainly so that the compiler vectorises them (this file is built
// with -O3 -march=native -fno-math-errno, never -ffast-math); the phase uses
// libm's atan2 per kept bin, as a host would.
#include "fftw_jobs.h"

#include <cmath>
#include <cstring>
#include <new>

namespace bench {

namespace {

// Writes all n bins of spectrum and frequency from the n/2 + 1 bins of an r2c
// transform: bin k > n/2 mirrors bin n - k (equal amplitude, negated phase).
void finish(const fftw_complex* out, std::uint32_t n, double samplingFrequency,
            std::int32_t typeOfSpectrum, double* spectrum, double* frequency) {
    const std::uint32_t half = n / 2;
    const std::uint32_t mirrored = (n - 1) / 2;  // bins 1 .. mirrored have a twin above n/2
    if (typeOfSpectrum == 0) {
        const double scale = 2.0 / n;
        spectrum[0] = (1.0 / n) * std::sqrt(out[0][0] * out[0][0] + out[0][1] * out[0][1]);
        for (std::uint32_t k = 1; k <= half; ++k)
            spectrum[k] = scale * std::sqrt(out[k][0] * out[k][0] + out[k][1] * out[k][1]);
        for (std::uint32_t k = 1; k <= mirrored; ++k) spectrum[n - k] = spectrum[k];
    } else if (typeOfSpectrum == 1) {
        const double degrees = 57.29577951308232;
        for (std::uint32_t k = 0; k <= half; ++k)
            spectrum[k] = std::atan2(out[k][1], out[k][0]) * degrees;
        for (std::uint32_t k = 1; k <= mirrored; ++k) spectrum[n - k] = -spectrum[k];
    } else {
        std::memset(spectrum, 0, sizeof(double) * n);
    }
    const double step = samplingFrequency / n;
    for (std::uint32_t k = 0; k < n; ++k) frequency[k] = step * static_cast<double>(k);
}

}  // namespace

FftwMeasuredJob::FftwMeasuredJob(std::uint32_t n)
    : n_(n),
      in_(fftw_alloc_real(n)),
      out_(fftw_alloc_complex(n / 2 + 1)),
      plan_(nullptr) {
    if (in_ == nullptr || out_ == nullptr) {
        fftw_free(in_);
        fftw_free(out_);
        throw std::bad_alloc();
    }
    plan_ = fftw_plan_dft_r2c_1d(static_cast<int>(n), in_, out_, FFTW_MEASURE);
    // The planner remembers what it measured (its wisdom) and would hand it to
    // the stateless job's estimate plans of the same n; a stateless host never
    // made this plan, so the memory goes. The plan itself is unaffected.
    fftw_forget_wisdom();
}

FftwMeasuredJob::~FftwMeasuredJob() {
    fftw_destroy_plan(plan_);
    fftw_free(in_);
    fftw_free(out_);
}

void FftwMeasuredJob::run(const double* samples, std::uint32_t numberOfSamplesRemoved,
                          double samplingFrequency, std::int32_t typeOfSpectrum,
                          double* spectrum, double* frequency) const {
    std::memcpy(in_, samples + numberOfSamplesRemoved, sizeof(double) * n_);
    fftw_execute(plan_);
    finish(out_, n_, samplingFrequency, typeOfSpectrum, spectrum, frequency);
}

void fftw_stateless_job(const double* samples, std::uint32_t numberOfSamples,
                        std::uint32_t numberOfSamplesRemoved, double samplingFrequency,
                        std::int32_t typeOfSpectrum, double* spectrum, double* frequency) {
    const std::uint32_t n = numberOfSamples - numberOfSamplesRemoved;
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
    std::memcpy(in, samples + numberOfSamplesRemoved, sizeof(double) * n);
    fftw_execute(plan);
    finish(out, n, samplingFrequency, typeOfSpectrum, spectrum, frequency);
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

}  // namespace bench

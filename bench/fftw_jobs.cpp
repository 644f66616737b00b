// The FFTW side of the benchmark. The copy, execute and per-bin pass are
// written plainly so that the compiler vectorises them (this file is built
// with -O3 -march=native -fno-math-errno, never -ffast-math); the phase uses
// libm's atan2 per kept bin, as a host would.
#include "fftw_jobs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace bench {

namespace {

// Writes all n bins of spectrum and frequency from the n/2 + 1 bins of an r2c
// transform: bin k > n/2 mirrors bin n - k (equal amplitude, negated phase).
void finish(const fftw_complex* out, std::uint32_t length, double samplingFrequency,
            std::int32_t typeOfSpectrum, double* spectrum, double* frequency) {
    // Signed indices: the compiler vectorises int-to-double conversions and
    // reversed stores, not their unsigned forms.
    const int n = static_cast<int>(length);
    const int half = n / 2;
    const int mirrored = (n - 1) / 2;  // bins 1 .. mirrored have a twin above n/2
    if (typeOfSpectrum == 0) {
        const double scale = 2.0 / n;
        spectrum[0] = (1.0 / n) * std::sqrt(out[0][0] * out[0][0] + out[0][1] * out[0][1]);
        for (int k = 1; k <= half; ++k)
            spectrum[k] = scale * std::sqrt(out[k][0] * out[k][0] + out[k][1] * out[k][1]);
        for (int k = 1; k <= mirrored; ++k) spectrum[n - k] = spectrum[k];
    } else if (typeOfSpectrum == 1) {
        const double degrees = 57.29577951308232;
        for (int k = 0; k <= half; ++k) spectrum[k] = std::atan2(out[k][1], out[k][0]) * degrees;
        for (int k = 1; k <= mirrored; ++k) spectrum[n - k] = -spectrum[k];
    } else {
        std::memset(spectrum, 0, sizeof(double) * length);
    }
    const double step = samplingFrequency / n;
    for (int k = 0; k < n; ++k) frequency[k] = step * k;
}

// The fastest of a few short runs of one plan's execute, per call.
double execute_seconds(fftw_plan plan) {
    double best = INFINITY;
    for (int run = 0; run < 5; ++run) {
        unsigned reps = 0;
        const auto start = std::chrono::steady_clock::now();
        double elapsed = 0.0;
        do {
            fftw_execute(plan);
            ++reps;
            elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } while (elapsed < 2e-3);
        best = std::min(best, elapsed / reps);
    }
    return best;
}

}  // namespace

FftwMeasuredJob::FftwMeasuredJob(std::uint32_t n)
    : n_(n), in_(fftw_alloc_real(n)), out_(fftw_alloc_complex(n / 2 + 1)), plan_(nullptr) {
    if (in_ == nullptr || out_ == nullptr) {
        fftw_free(in_);
        fftw_free(out_);
        throw std::bad_alloc();
    }
    // FFTW_MEASURE times candidate plans once each, so on a busy machine it
    // sometimes keeps a slow one (seen here: 0.9 to 3.8 us a call at n = 512).
    // Where planning is quick, plan three times and keep the fastest, as a
    // careful user would; the bar should not drop by chance.
    //
    // The planner remembers what it has planned (its wisdom). Each attempt
    // starts from none, so that it measures afresh and owes nothing to earlier
    // sizes, and leaves none, so that the stateless job's estimate plans of
    // the same n do not inherit it. Plans made are unaffected.
    constexpr double kQuickPlanning = 1.0;  // seconds
    for (int attempt = 0; attempt < 3; ++attempt) {
        fftw_forget_wisdom();
        const auto start = std::chrono::steady_clock::now();
        fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in_, out_, FFTW_MEASURE);
        const double planning =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fftw_forget_wisdom();
        if (plan_ == nullptr || execute_seconds(plan) < execute_seconds(plan_)) {
            std::swap(plan, plan_);
        }
        if (plan != nullptr) fftw_destroy_plan(plan);
        if (planning > kQuickPlanning) break;
    }
}

FftwMeasuredJob::~FftwMeasuredJob() {
    fftw_destroy_plan(plan_);
    fftw_free(in_);
    fftw_free(out_);
}

void FftwMeasuredJob::run(const double* samples, std::uint32_t numberOfSamplesRemoved,
                          double samplingFrequency, std::int32_t typeOfSpectrum, double* spectrum,
                          double* frequency) const {
    std::memcpy(in_, samples + numberOfSamplesRemoved, sizeof(double) * n_);
    fftw_execute(plan_);
    finish(out_, n_, samplingFrequency, typeOfSpectrum, spectrum, frequency);
}

void fftw_stateless_job(const double* samples, std::uint32_t numberOfSamples,
                        std::uint32_t numberOfSamplesRemoved, double samplingFrequency,
                        std::int32_t typeOfSpectrum, double* spectrum, double* frequency,
                        bool cold_planner) {
    const std::uint32_t n = numberOfSamples - numberOfSamplesRemoved;
    if (cold_planner) fftw_forget_wisdom();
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

// The peer: the job of one spectrum call done with FFTW, the way its best
// user would do it. Benchmark-only; the library never links FFTW.
#ifndef TARVEX_BENCH_FFTW_JOBS_H
#define TARVEX_BENCH_FFTW_JOBS_H

#include <fftw3.h>

#include <cstdint>

namespace bench {

// A measured r2c plan for one length, made once (FFTW_MEASURE, outside any
// timing) and reused by every call: the fastest way FFTW can do the job.
class FftwMeasuredJob {
public:
    explicit FftwMeasuredJob(std::uint32_t n);
    ~FftwMeasuredJob();
    FftwMeasuredJob(const FftwMeasuredJob&) = delete;
    FftwMeasuredJob& operator=(const FftwMeasuredJob&) = delete;

    // Same arguments and outputs as ComputeSpectrum for typeOfSpectrum 0 and
    // 1, with numberOfSamples - numberOfSamplesRemoved equal to the plan's n.
    void run(const double* samples, std::uint32_t numberOfSamplesRemoved, double samplingFrequency,
             std::int32_t typeOfSpectrum, double* spectrum, double* frequency) const;

private:
    std::uint32_t n_;
    double* in_;
    fftw_complex* out_;
    fftw_plan plan_;
};

// The same job with FFTW used statelessly, as a host that keeps nothing
// between calls would: fftw_malloc'd buffers and an FFTW_ESTIMATE plan are
// made and destroyed inside the call. FFTW's planner still remembers its own
// earlier estimate plans (wisdom), which favours FFTW; with cold_planner the
// call forgets that memory first, as in a fresh process.
void fftw_stateless_job(const double* samples, std::uint32_t numberOfSamples,
                        std::uint32_t numberOfSamplesRemoved, double samplingFrequency,
                        std::int32_t typeOfSpectrum, double* spectrum, double* frequency,
                        bool cold_planner);

}  // namespace bench

#endif

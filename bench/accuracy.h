// Accuracy beside speed: tarvex's spectrum and FFTW's double one against
// FFTW's long-double transform of the same input.
//
// Amplitude: the L2 relative error of bins 0 .. n/2, ||a - ref|| / ||ref||.
// Phase: the worst error in degrees over bins 1 .. n/2 whose amplitude is at
// least kPhaseFloor of the largest among them (bin 0 is left out: its phase
// is 0 or 180, and with an offset it would set the floor for all the others).
// Short lengths pool several inputs, so that one lucky input does not decide.
#ifndef TARVEX_BENCH_ACCURACY_H
#define TARVEX_BENCH_ACCURACY_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tarvex.h"

namespace bench {

using SpectrumFn = std::int32_t(TARVEX_CALL*)(const double*, std::uint32_t, std::uint32_t, double,
                                              std::int32_t, double*, double*);

constexpr double kPhaseFloor = 1e-2;

// Zero-mean input is uniform in [-0.5, 0.5); offset input in [0, 1), as a
// measured signal with a DC level would be.
enum class Input { zero_mean, offset };

struct Errors {
    double amplitude = 0.0;  // L2 relative
    double phase = 0.0;      // worst, degrees
};

struct AccuracyRow {
    std::uint32_t n = 0;
    Input input = Input::zero_mean;
    Errors tarvex, baseline, fftw;  // baseline stays 0 without that library
};

// Measures one length for one kind of input. The FFTW side is the
// benchmark's stateless job (an estimate plan: its plan, unlike a measured
// one, and so its rounding, does not depend on the machine's timing).
AccuracyRow measure_accuracy(std::uint32_t n, Input input, SpectrumFn shipped, SpectrumFn baseline);

// a / b, with 0 / 0 = 1: both exact.
double error_ratio(double a, double b);

// The worst ratios to FFTW seen, and where.
class AccuracySummary {
public:
    void add(const AccuracyRow& row);
    void print(std::FILE* to) const;
    // Whether every ratio of the shipped library is at most 1.
    bool all_within() const;

private:
    struct Worst {
        double ratio = 0.0;
        std::uint32_t n = 0;
        Input input = Input::zero_mean;
    };
    static void note(Worst& w, double ratio, const AccuracyRow& row);
    Worst amplitude_, phase_, base_amplitude_, base_phase_;
    bool baseline_ = false;
};

const char* input_name(Input input);

// --accuracy-only: the table of every length and both inputs, and the summary.
// Returns 0, or 1 when a call failed.
int run_accuracy_only(const std::vector<std::uint32_t>& sizes, SpectrumFn shipped,
                      SpectrumFn baseline);

}  // namespace bench

#endif

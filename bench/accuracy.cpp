// The accuracy columns of the benchmark and its --accuracy-only mode.
#include "accuracy.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "fftw_jobs.h"

namespace bench {

namespace {

// Every side gets the same rate. Only amplitudes and phases are compared here, so the frequency
// output goes unchecked.
constexpr double kRate = 48000.0;
constexpr long double kDegrees = 57.295779513082320876798154814105170332L;

// Inputs pooled per length: about 2^17 samples in all, at most 32 inputs.
int trials(std::uint32_t n) {
    // Lengths up to 4096 get the full 32 inputs, 65536 gets 2, and above 2^17 the division gives
    // 0, which the clamp raises to 1.
    const std::uint32_t t = (1u << 17) / n;
    return static_cast<int>(std::clamp<std::uint32_t>(t, 1, 32));
}

// The reference bins 0 .. n/2 of one input, from FFTW in long double.
class Reference {
public:
    // The members are initialised in the order they are declared, so both buffers exist before the
    // plan that is bound to them. FFTW_ESTIMATE plans without timing trial transforms.
    explicit Reference(std::uint32_t n)
        : n_(n),
          in_(fftwl_alloc_real(n)),
          out_(fftwl_alloc_complex(n / 2 + 1)),
          plan_(fftwl_plan_dft_r2c_1d(static_cast<int>(n), in_, out_, FFTW_ESTIMATE)) {}
    ~Reference() {
        fftwl_destroy_plan(plan_);
        fftwl_free(in_);
        fftwl_free(out_);
    }
    // The object owns raw FFTW buffers and a plan, and a copy would free them twice.
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    // amplitude[k] and phase[k] (degrees) for k <= n/2, scaled as the spectrum is.
    void run(const std::vector<double>& x, std::vector<long double>& amplitude,
             std::vector<long double>& phase) {
        // x must hold at least n values, and both outputs n/2 + 1, since nothing is resized here.
        for (std::uint32_t j = 0; j < n_; ++j) in_[j] = x[j];
        fftwl_execute(plan_);
        for (std::uint32_t k = 0; k <= n_ / 2; ++k) {
            const long double re = out_[k][0], im = out_[k][1];
            // Bin 0 has no mirrored partner, so it takes 1/n where the others take 2/n. With n =
            // 8, a constant 1 sums to 8 in bin 0 and gives 1, and a unit cosine on bin 3 has
            // magnitude 4 there and also gives 1.
            const long double scale = (k == 0 ? 1.0L : 2.0L) / n_;
            amplitude[k] = scale * std::sqrt(re * re + im * im);
            phase[k] = std::atan2(im, re) * kDegrees;
        }
    }

private:
    std::uint32_t n_;
    long double* in_;
    fftwl_complex* out_;
    fftwl_plan plan_;
};

// Sums of one side's errors over the pooled inputs.
struct Tally {
    long double square_error = 0.0L;
    long double worst_phase = 0.0L;

    void add_amplitude(const std::vector<double>& got, const std::vector<long double>& want) {
        // The loop runs over want, which stops at bin n/2, while got has n entries. The upper half
        // of a library's output is therefore not judged.
        for (std::size_t k = 0; k < want.size(); ++k) {
            const long double e = got[k] - want[k];
            square_error += e * e;
        }
    }
    void add_phase(const std::vector<double>& got, const std::vector<long double>& want,
                   const std::vector<bool>& strong) {
        for (std::size_t k = 0; k < want.size(); ++k) {
            if (!strong[k]) continue;
            // Phases wrap at 360 degrees, so the plain difference would overstate errors near the
            // seam: 179.9 against -179.9 differs by 359.8, which remainder turns into -0.2, an
            // error of 0.2.
            const long double e = std::fabs(std::remainder(got[k] - want[k], 360.0L));
            // std::max(worst_phase, NaN) would return worst_phase and lose the NaN. Infinity takes
            // its place and stays, since no later error exceeds it.
            worst_phase = std::isnan(e) ? INFINITY : std::max(worst_phase, e);
        }
    }
    // square_norm must cover the same inputs as the tally, which makes this one pooled relative
    // error and not a mean of per-input ones. With an all-zero reference the absolute error is
    // returned instead, to avoid dividing by zero.
    Errors errors(long double square_norm) const {
        const long double rel =
            square_norm > 0 ? std::sqrt(square_error / square_norm) : std::sqrt(square_error);
        return {static_cast<double>(rel), static_cast<double>(worst_phase)};
    }
};

// One call of a library's spectrum into spectrum; false when it fails.
bool call(SpectrumFn fn, const std::vector<double>& x, std::int32_t mode,
          std::vector<double>& spectrum, std::vector<double>& frequency) {
    const auto n = static_cast<std::uint32_t>(x.size());
    // Success is a return value equal to the sample count, as no samples are removed.
    return fn(x.data(), n, 0, kRate, mode, spectrum.data(), frequency.data()) ==
           static_cast<std::int32_t>(n);
}

}  // namespace

const char* input_name(Input input) { return input == Input::zero_mean ? "zero-mean" : "offset"; }

// An error against an exact b gives infinity, so it ranks as the worst ratio.
double error_ratio(double a, double b) {
    if (a == 0.0 && b == 0.0) return 1.0;
    return a / b;
}

AccuracyRow measure_accuracy(std::uint32_t n, Input input, SpectrumFn shipped,
                             SpectrumFn baseline) {
    AccuracyRow row;
    row.n = n;
    row.input = input;
    const std::size_t half = n / 2 + 1;
    Reference reference(n);
    std::vector<double> x(n), spectrum(n), frequency(n);
    std::vector<long double> amplitude(half), phase(half);
    std::vector<bool> strong(half);
    Tally mine, base, peer;
    long double square_norm = 0.0L;
    bool failed = false;
    // The inputs depend on n and the kind alone, so runs compare alike.
    std::mt19937_64 rng(0x5eed0000ull + 2ull * n + (input == Input::offset ? 1 : 0));
    const double low = input == Input::offset ? 0.0 : -0.5;
    std::uniform_real_distribution<double> uniform(low, low + 1.0);
    for (int t = 0; t < trials(n); ++t) {
        for (double& v : x) v = uniform(rng);
        reference.run(x, amplitude, phase);
        long double peak = 0.0L;
        for (std::size_t k = 0; k < half; ++k) {
            // The norm is summed once per input, outside the side lambda, because all the tallies
            // are divided by the same total. Bin 0 counts here but not in the peak.
            square_norm += amplitude[k] * amplitude[k];
            if (k > 0) peak = std::max(peak, amplitude[k]);
        }
        for (std::size_t k = 0; k < half; ++k)
            strong[k] = k > 0 && amplitude[k] >= static_cast<long double>(kPhaseFloor) * peak;

        // All sides share the spectrum and frequency buffers, so each result has to be tallied
        // before the next call overwrites it. The call stands before "|| failed" so that an
        // earlier failure does not short-circuit it away.
        const auto side = [&](SpectrumFn fn, Tally& tally) {
            if (fn == nullptr) return;
            failed = !call(fn, x, 0, spectrum, frequency) || failed;
            tally.add_amplitude(spectrum, amplitude);
            failed = !call(fn, x, 1, spectrum, frequency) || failed;
            tally.add_phase(spectrum, phase, strong);
        };
        side(shipped, mine);
        side(baseline, base);
        fftw_stateless_job(x.data(), n, 0, kRate, 0, spectrum.data(), frequency.data(), false);
        peer.add_amplitude(spectrum, amplitude);
        fftw_stateless_job(x.data(), n, 0, kRate, 1, spectrum.data(), frequency.data(), false);
        peer.add_phase(spectrum, phase, strong);
    }
    row.tarvex = mine.errors(square_norm);
    if (baseline != nullptr) row.baseline = base.errors(square_norm);
    row.fftw = peer.errors(square_norm);
    // After a failed call the tallies may hold stale buffer contents, so the figures are dropped.
    // A failure in either library marks both as infinite, while the FFTW column keeps its values.
    if (failed) row.tarvex = row.baseline = {INFINITY, INFINITY};
    return row;
}

// A tie keeps the row noted first, so the length printed is the first one that reached the worst
// ratio.
void AccuracySummary::note(Worst& w, double ratio, const AccuracyRow& row) {
    if (!(ratio <= w.ratio)) w = {ratio, row.n, row.input};
}

void AccuracySummary::add(const AccuracyRow& row) {
    note(amplitude_, error_ratio(row.tarvex.amplitude, row.fftw.amplitude), row);
    note(phase_, error_ratio(row.tarvex.phase, row.fftw.phase), row);
    // A row measured without a baseline library carries zeros in both fields. Such rows must stay
    // out, or their zero errors would be noted as ratios and switch on the baseline lines in
    // print.
    if (row.baseline.amplitude != 0.0 || row.baseline.phase != 0.0) {
        baseline_ = true;
        note(base_amplitude_, error_ratio(row.baseline.amplitude, row.fftw.amplitude), row);
        note(base_phase_, error_ratio(row.baseline.phase, row.fftw.phase), row);
    }
}

// The baseline's ratios have no say here. Before any row is added the ratios are 0, so the answer
// is true.
bool AccuracySummary::all_within() const { return amplitude_.ratio <= 1.0 && phase_.ratio <= 1.0; }

void AccuracySummary::print(std::FILE* to) const {
    const auto line = [to](const char* what, const Worst& w) {
        std::fprintf(to, "  %-28s %6.2f at N=%u, %s input\n", what, w.ratio, w.n,
                     input_name(w.input));
    };
    std::fprintf(to, "Accuracy, worst ratio to FFTW (at most 1.00 wanted):\n");
    line("tarvex amplitude (L2):", amplitude_);
    line("tarvex phase (worst bin):", phase_);
    if (baseline_) {
        line("baseline amplitude (L2):", base_amplitude_);
        line("baseline phase (worst bin):", base_phase_);
    }
}

int run_accuracy_only(const std::vector<std::uint32_t>& sizes, SpectrumFn shipped,
                      SpectrumFn baseline) {
    std::printf(
        "Accuracy against FFTW in long double on the same input: amplitude L2 relative\n"
        "error of bins 0..N/2, worst phase error (degrees) on bins above %g of the\n"
        "peak; ratio = side / FFTW double (* marks a ratio above 1).\n\n",
        kPhaseFloor);
    std::printf("%9s %-9s %9s %9s %6s %6s  %9s %9s %6s %6s\n", "N", "input", "amp-t", "amp-fftw",
                "t/f", "base/f", "ph-t", "ph-fftw", "t/f", "base/f");
    AccuracySummary summary;
    bool ok = true;
    for (const std::uint32_t n : sizes) {
        for (const Input input : {Input::zero_mean, Input::offset}) {
            const AccuracyRow row = measure_accuracy(n, input, shipped, baseline);
            summary.add(row);
            // A failed call shows up as an infinite amplitude error, which is what clears ok. A
            // ratio above 1 only earns its star and leaves the return value at 0.
            ok = ok && std::isfinite(row.tarvex.amplitude);
            const double ra = error_ratio(row.tarvex.amplitude, row.fftw.amplitude);
            const double rp = error_ratio(row.tarvex.phase, row.fftw.phase);
            char ba[16] = "-", bp[16] = "-";
            if (baseline != nullptr) {
                std::snprintf(ba, sizeof ba, "%.2f",
                              error_ratio(row.baseline.amplitude, row.fftw.amplitude));
                std::snprintf(bp, sizeof bp, "%.2f",
                              error_ratio(row.baseline.phase, row.fftw.phase));
            }
            std::printf("%9u %-9s %9.2e %9.2e %5.2f%s %6s  %9.2e %9.2e %5.2f%s %6s\n", n,
                        input_name(input), row.tarvex.amplitude, row.fftw.amplitude, ra,
                        ra <= 1.0 ? " " : "*", ba, row.tarvex.phase, row.fftw.phase, rp,
                        rp <= 1.0 ? " " : "*", bp);
            // Long lengths take a while, so each row is pushed out at once even when stdout is a
            // pipe or a file.
            std::fflush(stdout);
        }
    }
    std::printf("\n");
    summary.print(stdout);
    return ok ? 0 : 1;
}

}  // namespace bench

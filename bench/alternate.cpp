/*
 * Times competing calls in interleaved batches and reduces the results to medians. Each side's
 * repeat count is calibrated first, then every round appends one time per side, so equal indices
 * in per_call belong to the same round, which the paired ratios rely on.
 */
#include "alternate.h"

#include <algorithm>
#include <chrono>

namespace bench {

namespace {

double seconds_for(const Side& side, unsigned reps) {
    const auto start = std::chrono::steady_clock::now();
    for (unsigned r = 0; r < reps; ++r) side.call();
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(stop - start).count();
}

// Doubles the count until a batch is long enough to time well, then scales it
// to the target.
unsigned calibrate(const Side& side, double batch_seconds) {
    // With a 20 ms target and a 1 ms call, reps doubles to 8, the first batch of at least 5 ms,
    // and 8 * 20 / 8 gives 20. The cap ends the loop even for a call too short to measure.
    constexpr unsigned kMaxReps = 1u << 24;
    unsigned reps = 1;
    for (;;) {
        const double t = seconds_for(side, reps);
        if (t >= batch_seconds / 4 || reps >= kMaxReps) {
            const double scaled = reps * batch_seconds / std::max(t, 1e-9);
            return static_cast<unsigned>(std::clamp(scaled, 1.0, double{kMaxReps}));
        }
        reps *= 2;
    }
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

void time_alternating(std::vector<Side>& sides, int batches, double batch_seconds) {
    for (Side& side : sides) {
        side.reps = calibrate(side, batch_seconds);
        side.per_call.clear();
    }
    const std::size_t count = sides.size();
    for (int b = 0; b < batches; ++b) {
        for (std::size_t i = 0; i < count; ++i) {
            Side& side = sides[(static_cast<std::size_t>(b) + i) % count];
            side.per_call.push_back(seconds_for(side, side.reps) / side.reps);
        }
    }
}

// Pairing by round cancels drift: times 1, 2, 9 against 2, 4, 3 give 0.5, 0.5, 3 and so 0.5.
double median_ratio(const Side& a, const Side& b) {
    std::vector<double> r;
    for (std::size_t i = 0; i < a.per_call.size() && i < b.per_call.size(); ++i)
        r.push_back(a.per_call[i] / b.per_call[i]);
    return median(r);
}

double median_time(const Side& side) { return median(side.per_call); }

}  // namespace bench

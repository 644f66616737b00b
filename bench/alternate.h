// Timing sides against each other in one run: every batch times each side in
// turn, so the machine's noise falls on all of them alike, and a comparison is
// the median of the per-batch ratios.
#ifndef TARVEX_BENCH_ALTERNATE_H
#define TARVEX_BENCH_ALTERNATE_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Side {
    Side(std::string side_name, std::function<void()> side_call)
        : name(std::move(side_name)), call(std::move(side_call)) {}

    std::string name;
    std::function<void()> call;
    unsigned reps = 1;             // calls per batch, set by time_alternating
    std::vector<double> per_call;  // seconds per call, one entry per batch
};

// Sizes each side's batch to about batch_seconds (at least one call), then
// runs batches rounds; round b starts at side b mod sides.size(), so no side
// always follows the same other one.
void time_alternating(std::vector<Side>& sides, int batches, double batch_seconds);

// The median of the per-batch ratios of a's time to b's.
double median_ratio(const Side& a, const Side& b);

// The median time per call of one side, in seconds.
double median_time(const Side& side);

}  // namespace bench

#endif

// Calls from several threads at once, each on outputs of its own, give the
// results of the same calls made one after another, bit for bit.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <thread>
#include <vector>

#include "spectrum_support.h"

namespace tarvex_test {
namespace {

struct Job {
    std::vector<double> x;
    std::int32_t type;
    Result serial;
};

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(ComputeSpectrum, ConcurrentCallsGiveTheSerialResultsBitForBit) {
    const std::size_t lengths[] = {1, 2, 7, 64, 97, 360, 1000, 1021, 3375, 4096, 4099, 10403};
    std::vector<Job> jobs;
    for (std::size_t n : lengths)
        for (std::int32_t type : {kAmplitude, kPhase})
            jobs.push_back({random_signal(n, 41 + n), type, {}});
    for (Job& job : jobs) job.serial = compute(job.x, job.type, 2.0);

    // Each thread runs every job several times, starting at a different one
    // so that different lengths overlap; odd threads round upward, which must
    // change nothing since each call works in the default environment.
    constexpr int kThreads = 8, kRounds = 3;
    std::vector<std::vector<int>> mismatches(kThreads, std::vector<int>(jobs.size(), 0));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            if (t % 2) std::fesetround(FE_UPWARD);
            for (int round = 0; round < kRounds; ++round) {
                for (std::size_t i = 0; i < jobs.size(); ++i) {
                    const std::size_t j = (i + static_cast<std::size_t>(t) * 3) % jobs.size();
                    const Result r = compute(jobs[j].x, jobs[j].type, 2.0);
                    if (r.bins != jobs[j].serial.bins ||
                        !same_bits(r.spectrum, jobs[j].serial.spectrum) ||
                        !same_bits(r.frequency, jobs[j].serial.frequency))
                        ++mismatches[static_cast<std::size_t>(t)][j];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < kThreads; ++t)
        for (std::size_t j = 0; j < jobs.size(); ++j)
            EXPECT_EQ(mismatches[static_cast<std::size_t>(t)][j], 0)
                << "thread " << t << ", n " << jobs[j].x.size() << ", type " << jobs[j].type;
}

}  // namespace
}  // namespace tarvex_test

// Hosts may call from threads with small stacks: the library keeps at most
// 16 KiB of its working memory on the stack, so calls of every kind of length run on a
// thread with 64 KiB of stack, or the least the C library allows where that
// is more (128 KiB on AArch64 Linux).
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "spectrum_support.h"

namespace tarvex_test {
namespace {

// AddressSanitizer pads every frame with red zones, which can triple a
// call's stack; the sanitizer lane runs with room for that.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStack = 256 * 1024;
#else
constexpr std::size_t kStack = 64 * 1024;
#endif

struct Work {
    const std::vector<std::vector<double>>* signals;
    std::vector<Result> results;
};

void* run(void* arg) {
    Work* work = static_cast<Work*>(arg);
    for (const std::vector<double>& x : *work->signals) work->results.push_back(compute(x, kPhase));
    return nullptr;
}

TEST(ComputeSpectrum, RunsOnAThreadWithASmallStack) {
    std::vector<std::vector<double>> signals;
    for (std::size_t n : {1u, 74u, 1000u, 4099u, 65536u, 177147u, 1u << 20, 1000003u})
        signals.push_back(random_signal(n, 61));
    Work work{&signals, {}};
    work.results.reserve(signals.size());

    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    const std::size_t stack = std::max<std::size_t>(kStack, PTHREAD_STACK_MIN);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, stack), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, run, &work), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attr);

    ASSERT_EQ(work.results.size(), signals.size());
    for (std::size_t i = 0; i < signals.size(); ++i) {
        const Result want = compute(signals[i], kPhase);
        EXPECT_EQ(std::memcmp(work.results[i].spectrum.data(), want.spectrum.data(),
                              signals[i].size() * sizeof(double)),
                  0)
            << "n " << signals[i].size();
    }
}

}  // namespace
}  // namespace tarvex_test

// Test-only scratch seam: the library's allocator, but one that fails the
// allocation the test picks and counts the blocks still out, so that a test
// can fail each allocation of a call in turn and see that nothing leaks.
#include "failing_scratch.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "scratch.h"

namespace {
std::atomic<std::uint64_t> requests{0};
std::atomic<std::uint64_t> failAt{0};
std::atomic<bool> failAfter{false};
std::atomic<std::int64_t> outstanding{0};

constexpr std::size_t kAlign = 64;
}  // namespace

extern "C" FAILING_SCRATCH_API void failing_scratch_arm(uint64_t k, int failLater) {
    failAt = k;
    failAfter = failLater != 0;
    requests = 0;
}

extern "C" FAILING_SCRATCH_API uint64_t failing_scratch_requests(void) { return requests; }

extern "C" FAILING_SCRATCH_API int64_t failing_scratch_outstanding(void) { return outstanding; }

namespace tarvex {

void* scratch_alloc(std::size_t bytes) noexcept {
    const std::uint64_t number = ++requests;
    const std::uint64_t k = failAt;
    if (k != 0 && (number == k || (failAfter && number > k))) return nullptr;
    if (bytes > SIZE_MAX - kAlign) return nullptr;
    void* raw = std::malloc(bytes + kAlign);
    if (raw == nullptr) return nullptr;
    // The block starts kAlign bytes in, rounded down to a multiple of kAlign;
    // the byte below it says how far back malloc's block begins.
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (base + kAlign) & ~std::uintptr_t{kAlign - 1};
    reinterpret_cast<unsigned char*>(aligned)[-1] = static_cast<unsigned char>(aligned - base);
    ++outstanding;
    return reinterpret_cast<void*>(aligned);
}

void scratch_free(void* block) noexcept {
    if (block == nullptr) return;
    --outstanding;
    unsigned char* p = static_cast<unsigned char*>(block);
    std::free(p - p[-1]);
}

}  // namespace tarvex

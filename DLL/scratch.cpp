// Scratch memory from the C heap, aligned by hand so that the same code serves
// every platform's malloc: the offset to the block malloc gave is stored just
// below the aligned address.
#include "scratch.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tarvex {

namespace {
constexpr std::size_t kAlign = 64;
}

void* scratch_alloc(std::size_t bytes) noexcept {
    if (bytes > SIZE_MAX - kAlign) return nullptr;
    void* raw = std::malloc(bytes + kAlign);
    if (raw == nullptr) return nullptr;
    auto base = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t aligned = (base + kAlign) & ~static_cast<std::uintptr_t>(kAlign - 1);
    unsigned char offset = static_cast<unsigned char>(aligned - base);  // 1 .. kAlign
    reinterpret_cast<unsigned char*>(aligned)[-1] = offset;
    return reinterpret_cast<void*>(aligned);
}

void scratch_free(void* block) noexcept {
    if (block == nullptr) return;
    unsigned char* p = static_cast<unsigned char*>(block);
    std::free(p - p[-1]);
}

}  // namespace tarvex

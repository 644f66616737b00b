// Scratch memory from the C heap, aligned by hand so that the same code serves
// every platform's malloc: the offset to the block malloc gave is stored just
// below the aligned address.
//
// On Linux, blocks of kHugeMin bytes and more come from a mapping of their own
// that asks for transparent huge pages. The C library maps blocks that large
// afresh on every call anyway, and faulting them in 4 KiB pages costs more
// than the transform: for 72 MB about 85 ms against 15 ms in 2 MiB pages.
// Such a block is marked by an offset byte of 0 and carries its mapping's
// length below it.
#include "scratch.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tarvex {

namespace {

constexpr std::size_t kAlign = 64;

#if defined(__linux__)
constexpr std::size_t kHugeMin = std::size_t{32} << 20;

void* map_block(std::size_t bytes) noexcept {
    const std::size_t length = bytes + kAlign;
    void* raw = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    // Only advice: without huge pages the block still works, in small pages.
    (void)madvise(raw, length, MADV_HUGEPAGE);
    unsigned char* block = static_cast<unsigned char*>(raw) + kAlign;
    std::memcpy(block - 2 * sizeof(std::size_t), &length, sizeof length);
    block[-1] = 0;
    return block;
}
#endif

}  // namespace

void* scratch_alloc(std::size_t bytes) noexcept {
    if (bytes > SIZE_MAX - kAlign) return nullptr;
#if defined(__linux__)
    if (bytes >= kHugeMin) return map_block(bytes);
#endif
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
#if defined(__linux__)
    if (p[-1] == 0) {
        std::size_t length;
        std::memcpy(&length, p - 2 * sizeof(std::size_t), sizeof length);
        munmap(p - kAlign, length);
        return;
    }
#endif
    std::free(p - p[-1]);
}

}  // namespace tarvex

// Scratch memory for one call. Every block the library uses comes from here,
// so that one file decides how memory is obtained.
#ifndef TARVEX_SCRATCH_H
#define TARVEX_SCRATCH_H

#include <cstddef>

namespace tarvex {

// Returns a block of at least bytes bytes aligned to 64, or nullptr when the
// memory cannot be had. Never throws.
void* scratch_alloc(std::size_t bytes) noexcept;

// Releases a block from scratch_alloc; nullptr is ignored.
void scratch_free(void* block) noexcept;

}  // namespace tarvex

#endif

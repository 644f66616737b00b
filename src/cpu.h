// The one place that decides which kernel set runs on this processor.
#ifndef TARVEX_CPU_H
#define TARVEX_CPU_H

#include <span>

namespace tarvex {

struct Kernels;

// Every kernel set built into the library, widest first; the baseline set last.
std::span<const Kernels* const> kernel_sets() noexcept;

// Whether this processor and its operating system can run the kernel set k.
bool runs_here(const Kernels& k) noexcept;

// The widest kernel set that runs here; the baseline set when no other does.
// Called by library_start, once, before the first call.
const Kernels* choose_kernels() noexcept;

}  // namespace tarvex

#endif

// The library's one-time start-up and release, run by the load and unload
// hooks and by nothing else.
#ifndef TARVEX_STARTUP_H
#define TARVEX_STARTUP_H

namespace tarvex {

struct Kernels;

// Prepares the library for its first call and returns the kernel set that
// calls use; null refuses the load.
const Kernels* library_start() noexcept;

// Releases what a successful library_start set up. Runs once, at unload.
void library_stop() noexcept;

}  // namespace tarvex

#endif

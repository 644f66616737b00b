// The library's one-time start-up and release, run by the load and unload
// hooks and by nothing else.
#ifndef TARVEX_STARTUP_H
#define TARVEX_STARTUP_H

namespace tarvex {

// Prepares the library for its first call. false refuses the load.
bool library_start() noexcept;

// Releases what library_start set up. Runs once, at unload.
void library_stop() noexcept;

}  // namespace tarvex

#endif

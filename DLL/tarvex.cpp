// The library's export: argument checks, one scratch block, the transform of
// the kept samples, and the per-bin pass. Below it, the load and unload hooks,
// which run the library's one-time start-up and release.
#include "tarvex.h"

#include <cstddef>

#include "bins.h"
#include "fp_env.h"
#include "real_dft.h"
#include "scratch.h"
#include "startup.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

// Whether start-up succeeded. Written only by the load and unload hooks, which
// the loader runs before the first call and after the last.
bool started = false;

// What the hooks do with the loader's notifications, the same on every
// platform: 1 (loaded) starts the library and refuses the load, with 0, when
// that fails; 0 (unloaded) releases what a successful start-up set up; any
// other code (a thread starting or ending) changes nothing.
int on_load_notification(unsigned long reason) noexcept {
    switch (reason) {
        case 1:
            started = tarvex::library_start();
            return started ? 1 : 0;
        case 0:
            // Windows delivers an unload after a refused load as well; there is
            // nothing to release then.
            if (started) {
                started = false;
                tarvex::library_stop();
            }
            return 1;
        default:
            return 1;
    }
}

}  // namespace

extern "C" TARVEX_API int32_t TARVEX_CALL ComputeSpectrum(const double* samples,
                                                          uint32_t numberOfSamples,
                                                          uint32_t numberOfSamplesRemoved,
                                                          double samplingFrequency,
                                                          int32_t typeOfSpectrum,
                                                          double* spectrum,
                                                          double* frequency) {
    if (!started) return -1;
    if (samples == nullptr || spectrum == nullptr || frequency == nullptr) return -1;
    if (numberOfSamplesRemoved >= numberOfSamples) return -1;
    const uint32_t nos = numberOfSamples - numberOfSamplesRemoved;
    if (nos > static_cast<uint32_t>(INT32_MAX)) return -1;

    void* scratch = nullptr;
    {
        tarvex::DefaultFpEnv env;
        const tarvex::RealSpectrum x =
            tarvex::real_dft(samples + numberOfSamplesRemoved, nos, &scratch);
        if (x.bins == nullptr) return -1;  // no scratch: nothing read, nothing written
        tarvex::write_bins(x, nos, samplingFrequency, typeOfSpectrum, spectrum, frequency);
    }
    tarvex::scratch_free(scratch);
    return static_cast<int32_t>(nos);
}

#if defined(_WIN32)
// The DLL's entry point, called by the C runtime's own entry point once that
// has run its start-up. Not exported.
extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved) {
    (void)hinstDLL;
    (void)lpvReserved;
    return on_load_notification(fdwReason) != 0 ? TRUE : FALSE;
}
#else
// An ELF loader cannot be told to refuse a load: when start-up fails, the
// library stays loaded and every call returns -1.
__attribute__((constructor)) static void tarvex_on_load() { on_load_notification(1); }
__attribute__((destructor)) static void tarvex_on_unload() { on_load_notification(0); }
#endif

// The library's export: argument checks, one scratch block, the transform of
// the kept samples, and the per-bin pass. Below it, the load and unload hooks,
// which run the library's one-time start-up and release.
#include "tarvex.h"

#include <cstddef>

#include "fp_env.h"
#include "kernels.h"
#include "real_dft.h"
#include "scratch.h"
#include "startup.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

// The kernel set of a successful start-up; null before it and after release,
// when calls are refused. Written only by the load and unload hooks, which the
// loader runs before the first call and after the last.
const tarvex::Kernels* started = nullptr;

// The loader's notification codes, the same on every platform.
enum : unsigned long {
    kUnloadedFromProcess = 0,
    kLoadedIntoProcess = 1,
};

// Loaded: start the library, refusing the load (0) when that fails.
// Unloaded: release what a successful start-up set up. Any other code (a
// thread starting or ending) changes nothing.
int on_load_notification(unsigned long reason) noexcept {
    switch (reason) {
        case kLoadedIntoProcess:
            started = tarvex::library_start();
            return started != nullptr ? 1 : 0;
        case kUnloadedFromProcess:
            // Windows delivers an unload after a refused load as well; there is
            // nothing to release then.
            if (started != nullptr) {
                started = nullptr;
                tarvex::library_stop();
            }
            return 1;
        default:
            return 1;
    }
}

tarvex::SpectrumKind spectrum_kind(int32_t typeOfSpectrum) {
    switch (typeOfSpectrum) {
        case 0:
            return tarvex::SpectrumKind::amplitude;
        case 1:
            return tarvex::SpectrumKind::phase;
        default:
            return tarvex::SpectrumKind::zeros;
    }
}

}  // namespace

extern "C" TARVEX_API int32_t TARVEX_CALL ComputeSpectrum(
    const double* samples, uint32_t numberOfSamples, uint32_t numberOfSamplesRemoved,
    double samplingFrequency, int32_t typeOfSpectrum, double* spectrum, double* frequency) {
    const tarvex::Kernels* k = started;
    if (k == nullptr) return -1;
    if (samples == nullptr || spectrum == nullptr || frequency == nullptr) return -1;
    if (numberOfSamplesRemoved >= numberOfSamples) return -1;
    const uint32_t nos = numberOfSamples - numberOfSamplesRemoved;
    if (nos > static_cast<uint32_t>(INT32_MAX)) return -1;
    const tarvex::SpectrumKind kind = spectrum_kind(typeOfSpectrum);

    void* scratch = nullptr;
    {
        tarvex::DefaultFpEnv env;
        const tarvex::RealTransform x =
            tarvex::real_dft(*k, samples + numberOfSamplesRemoved, nos, &scratch);
        if (x.values == nullptr) return -1;  // no scratch: nothing read, nothing written
        if (x.roots != nullptr)
            k->write_packed_bins(x.values, x.roots, nos, samplingFrequency, kind, spectrum,
                                 frequency);
        else
            k->write_bins(x.values, nos, samplingFrequency, kind, spectrum, frequency);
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
__attribute__((constructor)) static void tarvex_on_load() {
    on_load_notification(kLoadedIntoProcess);
}
__attribute__((destructor)) static void tarvex_on_unload() {
    on_load_notification(kUnloadedFromProcess);
}
#endif

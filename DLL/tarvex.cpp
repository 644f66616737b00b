// The library's export: argument checks, one scratch block, the transform of
// the kept samples, and the per-bin pass.
#include "tarvex.h"

#include <cstddef>

#include "bins.h"
#include "fp_env.h"
#include "real_dft.h"
#include "scratch.h"
#include "startup.h"

extern "C" TARVEX_API int32_t TARVEX_CALL ComputeSpectrum(const double* samples,
                                                          uint32_t numberOfSamples,
                                                          uint32_t numberOfSamplesRemoved,
                                                          double samplingFrequency,
                                                          int32_t typeOfSpectrum,
                                                          double* spectrum,
                                                          double* frequency) {
    if (samples == nullptr || spectrum == nullptr || frequency == nullptr) return -1;
    if (numberOfSamplesRemoved >= numberOfSamples) return -1;
    const uint32_t nos = numberOfSamples - numberOfSamplesRemoved;
    if (nos > static_cast<uint32_t>(INT32_MAX)) return -1;

    const std::size_t bytes = tarvex::real_dft_scratch_bytes(nos);
    if (bytes == 0) return -1;
    void* scratch = tarvex::scratch_alloc(bytes);
    if (scratch == nullptr) return -1;
    {
        tarvex::DefaultFpEnv env;
        const tarvex::Complex* half =
            tarvex::real_dft(samples + numberOfSamplesRemoved, nos, scratch);
        tarvex::write_bins(half, nos, samplingFrequency, typeOfSpectrum, spectrum, frequency);
    }
    tarvex::scratch_free(scratch);
    return static_cast<int32_t>(nos);
}

#if !defined(_WIN32)
// Load and unload hooks of the shared object.
__attribute__((constructor)) static void tarvex_on_load() { tarvex::library_start(); }
__attribute__((destructor)) static void tarvex_on_unload() { tarvex::library_stop(); }
#endif

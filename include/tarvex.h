/*
 * tarvex: the spectrum of a block of real samples.
 *
 * This header is the whole public contract. It compiles as C99 and as C++.
 */
#ifndef TARVEX_H
#define TARVEX_H

#include <stdint.h>

#define TARVEX_VERSION_MAJOR 1
#define TARVEX_VERSION_MINOR 0
#define TARVEX_VERSION_PATCH 0

/* TARVEX_CALL is the calling convention of the export: cdecl on 32-bit
 * Windows, the platform's C convention elsewhere. TARVEX_API marks the export;
 * the library's own build defines TARVEX_BUILDING. */
#if defined(_WIN32)
#define TARVEX_CALL __cdecl
#if defined(TARVEX_BUILDING)
#define TARVEX_API __declspec(dllexport)
#else
#define TARVEX_API __declspec(dllimport)
#endif
#else
#define TARVEX_CALL
#if defined(TARVEX_BUILDING)
#define TARVEX_API __attribute__((visibility("default")))
#else
#define TARVEX_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * ComputeSpectrum: drops the first numberOfSamplesRemoved of numberOfSamples
 * samples, takes the discrete Fourier transform X[k] = sum x[n] e^(-2 pi i k n / nos)
 * of the nos = numberOfSamples - numberOfSamplesRemoved samples that are left,
 * and writes nos bins, the full two-sided range, to each output:
 *
 *   typeOfSpectrum 0: spectrum[0] = |X[0]| / nos, spectrum[k] = 2 |X[k]| / nos for k >= 1
 *                     (the bin at half the rate and every bin above it included);
 *   typeOfSpectrum 1: spectrum[k] = atan2(Im X[k], Re X[k]) in degrees, in [-180, 180];
 *   any other value:  spectrum[k] = 0.
 *   Always:           frequency[k] = (samplingFrequency / nos) * k, in the unit of the rate.
 *
 * samples holds numberOfSamples values and is only read; spectrum and frequency
 * hold at least nos values each. samples may be the same array as spectrum or
 * frequency, since every sample is read before any output is written; spectrum
 * and frequency may be the same array, which then ends up holding the
 * frequencies. No other overlap is supported.
 *
 * Returns nos, or -1 with both outputs untouched when samples, spectrum or
 * frequency is null, when numberOfSamplesRemoved >= numberOfSamples, when nos
 * exceeds INT32_MAX, or when scratch memory for nos samples cannot be had.
 * Loading the library runs its start-up; when that fails, Windows refuses the
 * load, while on Linux, whose loader cannot refuse, every call returns -1.
 * The call keeps no state, is safe to make from several threads at once, and
 * leaves the caller's floating-point environment as it found it.
 */
TARVEX_API int32_t TARVEX_CALL ComputeSpectrum(const double* samples, uint32_t numberOfSamples,
                                               uint32_t numberOfSamplesRemoved,
                                               double samplingFrequency, int32_t typeOfSpectrum,
                                               double* spectrum, double* frequency);

#ifdef __cplusplus
}
#endif

#endif /* TARVEX_H */

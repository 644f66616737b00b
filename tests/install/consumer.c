/* A tiny host built against an installed tarvex: a cosine of amplitude 1.5 on
 * bin 3 of 16 samples must come back as 1.5 at 3 Hz. */
#include <math.h>
#include <stdio.h>
#include <tarvex.h>

int main(void) {
    double samples[16], spectrum[16], frequency[16];
    for (int n = 0; n < 16; ++n)
        samples[n] = 1.5 * cos(2.0 * 3.14159265358979323846 * 3.0 * n / 16.0);
    int32_t bins = ComputeSpectrum(samples, 16, 0, 16.0, 0, spectrum, frequency);
    if (bins != 16 || !(fabs(spectrum[3] - 1.5) <= 1e-12) || frequency[3] != 3.0) {
        fprintf(stderr, "consumer: unexpected result %d %g %g\n", (int)bins, spectrum[3],
                frequency[3]);
        return 1;
    }
    printf("consumer: ok, version %d.%d.%d\n", TARVEX_VERSION_MAJOR, TARVEX_VERSION_MINOR,
           TARVEX_VERSION_PATCH);
    return 0;
}

/* A small host: reads samples (one number a line, '#' starts a comment) from a
 * file, asks tarvex for the amplitude spectrum, and prints the strongest bins
 * of the one-sided half with their frequencies.
 *
 *   spectrum_host FILE RATE [TOP]
 */
#include <stdio.h>
#include <stdlib.h>

#include "tarvex.h"

static int read_samples(const char* path, double** out, uint32_t* count) {
    FILE* f = fopen(path, "r");
    if (f == NULL) return -1;
    size_t cap = 1024, n = 0;
    double* v = malloc(cap * sizeof *v);
    char line[256];
    while (v != NULL && fgets(line, sizeof line, f) != NULL) {
        char* end;
        double x = strtod(line, &end);
        if (end == line) continue; /* blank line or comment */
        if (n == cap) {
            double* grown = realloc(v, 2 * cap * sizeof *v);
            if (grown == NULL) {
                free(v);
                v = NULL;
                break;
            }
            v = grown;
            cap *= 2;
        }
        v[n++] = x;
    }
    fclose(f);
    if (v == NULL || n == 0 || n > UINT32_MAX) {
        free(v);
        return -1;
    }
    *out = v;
    *count = (uint32_t)n;
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s FILE RATE [TOP]\n", argv[0]);
        return 2;
    }
    double rate = strtod(argv[2], NULL);
    int top = argc > 3 ? atoi(argv[3]) : 5;
    double* samples;
    uint32_t count;
    if (read_samples(argv[1], &samples, &count) != 0) {
        fprintf(stderr, "%s: cannot read samples\n", argv[1]);
        return 2;
    }
    double* spectrum = malloc(count * sizeof *spectrum);
    double* frequency = malloc(count * sizeof *frequency);
    int32_t bins = spectrum && frequency
                       ? ComputeSpectrum(samples, count, 0, rate, 0, spectrum, frequency)
                       : -1;
    if (bins < 0) {
        fprintf(stderr, "ComputeSpectrum failed\n");
        return 1;
    }
    printf("%u samples at %g per second: %d bins, %g apart\n", count, rate, bins,
           bins > 1 ? frequency[1] : 0.0);
    /* The strongest bins of the one-sided half, by repeated selection. */
    int half = bins / 2 + 1;
    for (int t = 0; t < top && t < half; ++t) {
        int best = 0;
        for (int k = 1; k < half; ++k)
            if (spectrum[k] > spectrum[best]) best = k;
        printf("  %10.4f Hz  amplitude %.6f\n", frequency[best], spectrum[best]);
        spectrum[best] = -1.0;
    }
    free(samples);
    free(spectrum);
    free(frequency);
    return 0;
}

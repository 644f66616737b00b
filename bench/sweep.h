// The sweep: tarvex against FFTW's measured plan over many lengths (every
// length of a range, a set of hard families and a seeded spread of random
// ones), both modes, with a summary of where the targets are missed.
#ifndef TARVEX_BENCH_SWEEP_H
#define TARVEX_BENCH_SWEEP_H

namespace bench {

// Whether arg starts a sweep (--sweep or --sweep-quick).
bool is_sweep(const char* arg);

// Runs the sweep that argv asks for; returns the exit status (1 when an
// output disagrees with FFTW's or the library rejects a call, 2 for bad
// arguments, never because of a time).
int sweep_main(int argc, char** argv);

}  // namespace bench

#endif

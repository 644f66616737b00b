// The benchmark's column per kernel set: the library built once per kernel
// set (each runs that set alone), loaded beside the shipped one.
#ifndef TARVEX_BENCH_KERNEL_SETS_H
#define TARVEX_BENCH_KERNEL_SETS_H

#include <cstdint>
#include <string>
#include <vector>

#include "tarvex.h"

namespace bench {

using SpectrumFn = int32_t(TARVEX_CALL*)(const double*, uint32_t, uint32_t, double, int32_t,
                                         double*, double*);

struct KernelSetLibrary {
    std::string name;  // the kernel set's own name: avx512, avx2, baseline
    SpectrumFn call;
};

struct KernelSets {
    std::string shipped;                   // the set the shipped library runs here
    std::vector<KernelSetLibrary> others;  // every other set that runs here, widest first
};

// The kernel sets that this processor runs, each in its own library; the
// widest is the shipped library's, so it gets no library of its own. Sets
// the processor lacks are named on standard error. with_baseline false
// leaves the baseline set out.
KernelSets load_kernel_sets(bool with_baseline);

}  // namespace bench

#endif

// A kernel table (kernels.h) from the templates, for the vector layer S. Each
// kernel set's source includes its layer and then this header, and defines
// its instance from kernel_set<S>(), with its costs where it has its own.
#ifndef TARVEX_KERNELS_KERNEL_SET_H
#define TARVEX_KERNELS_KERNEL_SET_H

#include "cost_model.h"
#include "kernels.h"
#include "kernels/bin_kernel.h"
#include "kernels/blocked_passes.h"
#include "kernels/correlation_step.h"
#include "kernels/odd_combine.h"
#include "kernels/pair_correlation.h"
#include "kernels/power_kernel.h"
#include "kernels/radix_passes.h"
#include "kernels/root_kernel.h"
#include "kernels/short_correlation.h"
#include "kernels/short_kernel.h"

namespace tarvex {
namespace {

template <class S>
constexpr Kernels kernel_set(const char* name, const Costs& costs = kUncalibratedCosts) {
    return Kernels{
        name,
        S::kFused,
        false,
        run_mixed<S>,
        conj_product<S>,
        RootKernel<S>::unit_roots,
        RootKernel<S>::strided_roots,
        correlation_spectrum<S>,
        short_correlation<S>,
        group_sums<S>,
        generator_powers<S>,
        odd_real_combine<S>,
        BinKernel<S>::write_bins,
        BinKernel<S>::write_bins_over,
        BinKernel<S>::write_packed_bins,
        BinKernel<S>::write_packed_shared,
        &costs,
        ShortKernel<S>::write_short,
        pair_correlation<S>,
        S::complexes,
    };
}

}  // namespace
}  // namespace tarvex

#endif

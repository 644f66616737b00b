// Which method transforms a length: the one place that decides it, by the
// estimates of cost_model.h for the kernel set that runs.
#ifndef TARVEX_METHOD_CHOICE_H
#define TARVEX_METHOD_CHOICE_H

#include <cstddef>

#include "kernels.h"
#include "real_dft.h"

namespace tarvex {

// The method real_spectrum takes for n >= 1 samples with the kernels k.
Method choose(const Kernels& k, std::size_t n);

// The padded length of Bluestein's method for n (0 when it cannot be had).
std::size_t padded_length(std::size_t n);

// The padded method of n's parity.
Method padded_method(std::size_t n);

}  // namespace tarvex

#endif

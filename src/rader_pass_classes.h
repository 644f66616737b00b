// A large prime's first pass and the passes of its cofactor (rader_pass.h)
// without a second buffer of the transform's size: the passes before the
// last on each residue class mod R of the input apart (R the last pass's
// radix), in a buffer of one class, then the last pass in place. The first
// pass's columns of one class are the columns j = class + R j' of the whole,
// so it runs over all of them at once, each written where its class's
// transform goes. The passes after it choose their loops and twiddles as
// for the whole (Stage::share): the same bits as rader_pass_run.
#ifndef TARVEX_RADER_PASS_CLASSES_H
#define TARVEX_RADER_PASS_CLASSES_H

#include <cstddef>

#include "rader_pass.h"

namespace tarvex {

// Doubles of rader_pass_classes's work memory, or 0 when too large for a size_t.
std::size_t rader_pass_classes_doubles(const RaderPass& plan);

// The transform of the n complex values x (interleaved re, im) into out (2 n
// doubles, apart from x and work), with work of rader_pass_classes_doubles.
void rader_pass_classes(const Kernels& k, const RaderPass& plan, const double* x, double* work,
                        double* out);

}  // namespace tarvex

#endif

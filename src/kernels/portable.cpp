// The baseline kernel set on targets other than x86: the portable vector
// layer, plain C++ that any target compiles. Start-up prefers a wider set
// where the target has one (NEON on AArch64).
#include "kernels/kernel_set.h"
#include "kernels/vector_portable.h"

namespace tarvex {

constinit const Kernels baseline_kernels = kernel_set<Portable>("portable");

}  // namespace tarvex

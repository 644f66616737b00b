// Test-only kernel choice: always the baseline kernels, so that tests, the
// fuzzer and the benchmark cover the path that processors without the wider
// sets take.
#include "cpu.h"
#include "kernels.h"

namespace tarvex {

namespace {
const Kernels* const kOnlyBaseline[] = {&baseline_kernels};
}

std::span<const Kernels* const> kernel_sets() noexcept { return kOnlyBaseline; }

bool runs_here(const Kernels& k) noexcept { return &k == &baseline_kernels; }

const Kernels* choose_kernels() noexcept { return &baseline_kernels; }

}  // namespace tarvex

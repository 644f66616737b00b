// Runs a call in the default floating-point environment and gives the caller
// back exactly the environment it had: rounding, exception masks, flags, and
// on x86 the flush-to-zero and denormals-are-zero bits.
#ifndef TARVEX_FP_ENV_H
#define TARVEX_FP_ENV_H

#include <cfenv>

// The SSE control and status register is saved and set by hand as well:
// some C libraries' fegetenv/fesetenv cover only the x87 unit (MinGW-w64 on
// 32-bit x86), which would leave SSE arithmetic in the caller's rounding mode
// and leak its flags back to the caller.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#  include <xmmintrin.h>
#  define TARVEX_FP_ENV_MXCSR 1
#endif

namespace tarvex {

class DefaultFpEnv {
public:
    DefaultFpEnv() noexcept {
        std::fegetenv(&saved_);
#if defined(TARVEX_FP_ENV_MXCSR)
        savedCsr_ = _mm_getcsr();
#endif
        std::fesetenv(FE_DFL_ENV);
#if defined(TARVEX_FP_ENV_MXCSR)
        _mm_setcsr(kDefaultCsr);
#endif
    }
    ~DefaultFpEnv() {
        std::fesetenv(&saved_);
#if defined(TARVEX_FP_ENV_MXCSR)
        _mm_setcsr(savedCsr_);
#endif
    }
    DefaultFpEnv(const DefaultFpEnv&) = delete;
    DefaultFpEnv& operator=(const DefaultFpEnv&) = delete;

private:
    std::fenv_t saved_;
#if defined(TARVEX_FP_ENV_MXCSR)
    // Every exception masked, round to nearest, no flush to zero, flags clear.
    static constexpr unsigned kDefaultCsr = 0x1f80;
    unsigned savedCsr_;
#endif
};

}  // namespace tarvex

#endif

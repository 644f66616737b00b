// Runs a call in the default floating-point environment and gives the caller
// back exactly the environment it had: rounding, exception masks, flags, and
// on x86 the flush-to-zero and denormals-are-zero bits.
#ifndef TARVEX_FP_ENV_H
#define TARVEX_FP_ENV_H

#include <cfenv>

namespace tarvex {

class DefaultFpEnv {
public:
    DefaultFpEnv() noexcept {
        std::fegetenv(&saved_);
        std::fesetenv(FE_DFL_ENV);
    }
    ~DefaultFpEnv() { std::fesetenv(&saved_); }
    DefaultFpEnv(const DefaultFpEnv&) = delete;
    DefaultFpEnv& operator=(const DefaultFpEnv&) = delete;

private:
    std::fenv_t saved_;
};

}  // namespace tarvex

#endif

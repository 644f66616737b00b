// Runs a call in the default floating-point environment and gives the caller
// back exactly the environment it had: rounding, exception masks, flags, and
// on x86 the flush-to-zero and denormals-are-zero bits, on AArch64 flush to
// zero and default NaN.
//
// On x86 the SSE control register decides everything the library computes.
// At entry it is read, and written only when it differs from the default; at
// exit the caller's value is written back (which also takes back any flag the
// call raised) without reading it first: a read there waits for every
// operation of the call to finish, for its flags, and costs a short call more
// than the write does. The library's code does no x87 arithmetic, but on
// 32-bit x86 doubles pass through the x87 registers on their way out of a
// function, and its control word matters to any library code that does, so
// there the x87 control and status words are kept the same way.
//
// On AArch64 the control register FPCR (rounding, flush to zero, default NaN,
// trap enables) and the status register FPSR (the flags) are kept the same
// way: FPCR is written only when one of its controls differs from the
// default, FPSR only when the call changed a flag. Elsewhere the environment
// is saved and restored whole.
#ifndef TARVEX_FP_ENV_H
#define TARVEX_FP_ENV_H

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <xmmintrin.h>
#define TARVEX_FP_ENV_X86 1
#elif defined(__GNUC__) && defined(__aarch64__)
#include <cstdint>
#define TARVEX_FP_ENV_AARCH64 1
#else
#include <cfenv>
#endif

namespace tarvex {

#if defined(TARVEX_FP_ENV_X86)

class DefaultFpEnv {
public:
    DefaultFpEnv() noexcept : csr_(_mm_getcsr()) {
        // The flags need not be cleared: the caller's are put back at exit.
        if ((csr_ & ~kCsrFlags) != kCsrDefault) _mm_setcsr(kCsrDefault | (csr_ & kCsrFlags));
#if defined(__i386__)
        __asm__ volatile("fnstcw %0" : "=m"(cw_));
        __asm__ volatile("fnstsw %0" : "=m"(sw_));
        if (cw_ != kCwDefault) load_cw(kCwDefault);
#endif
    }

    ~DefaultFpEnv() {
        _mm_setcsr(csr_);
#if defined(__i386__)
        unsigned short sw;
        __asm__ volatile("fnstsw %0" : "=m"(sw));
        if ((sw & kSwFlags) != (sw_ & kSwFlags)) restore_x87_flags();
        if (cw_ != kCwDefault) load_cw(cw_);
#endif
    }

    DefaultFpEnv(const DefaultFpEnv&) = delete;
    DefaultFpEnv& operator=(const DefaultFpEnv&) = delete;

private:
    // Round to nearest, every exception masked, no flush to zero; flags 0..5.
    static constexpr unsigned kCsrDefault = 0x1F80;
    static constexpr unsigned kCsrFlags = 0x3F;
    unsigned csr_;

#if defined(__i386__)
    // What the C library's default gives: every exception masked, round to
    // nearest, 64-bit precision. Status flags are bits 0..5, with the stack
    // fault and summary bits 6 and 7.
    static constexpr unsigned short kCwDefault = 0x037F;
    static constexpr unsigned short kSwFlags = 0xFF;
    unsigned short cw_;
    unsigned short sw_;

    static void load_cw(unsigned short cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }

    // Called only when the call changed the x87 flags, which the library's
    // code never does itself.
    void restore_x87_flags() const {
        if ((sw_ & kSwFlags) == 0) {
            __asm__ volatile("fnclex");
            return;
        }
        // The environment image: control word, status word, then the rest.
        unsigned short env[14];
        __asm__ volatile("fnstenv %0" : "=m"(env));
        env[2] = static_cast<unsigned short>((env[2] & ~kSwFlags) | (sw_ & kSwFlags));
        __asm__ volatile("fldenv %0" : : "m"(env));
    }
#endif
};

#elif defined(TARVEX_FP_ENV_AARCH64)

class DefaultFpEnv {
public:
    DefaultFpEnv() noexcept : fpcr_(read_fpcr()), fpsr_(read_fpsr()) {
        // Every control at its default is every control bit clear; the bits
        // this library does not use (half precision, reserved) stay as found.
        if ((fpcr_ & kFpcrControls) != 0) write_fpcr(fpcr_ & ~kFpcrControls);
    }

    ~DefaultFpEnv() {
        if (read_fpcr() != fpcr_) write_fpcr(fpcr_);
        if (read_fpsr() != fpsr_) write_fpsr(fpsr_);
    }

    DefaultFpEnv(const DefaultFpEnv&) = delete;
    DefaultFpEnv& operator=(const DefaultFpEnv&) = delete;

private:
    // Trap enables IOE, DZE, OFE, UFE, IXE (bits 8..12) and IDE (15), the
    // rounding mode (22..23), flush to zero (24) and default NaN (25).
    static constexpr std::uint64_t kFpcrControls = 0x03C09F00;
    std::uint64_t fpcr_;
    std::uint64_t fpsr_;

    static std::uint64_t read_fpcr() {
        std::uint64_t r;
        __asm__ volatile("mrs %0, fpcr" : "=r"(r));
        return r;
    }
    static std::uint64_t read_fpsr() {
        std::uint64_t r;
        __asm__ volatile("mrs %0, fpsr" : "=r"(r));
        return r;
    }
    static void write_fpcr(std::uint64_t r) { __asm__ volatile("msr fpcr, %0" : : "r"(r)); }
    static void write_fpsr(std::uint64_t r) { __asm__ volatile("msr fpsr, %0" : : "r"(r)); }
};

#else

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

#endif

}  // namespace tarvex

#endif

// What the target's register file holds, for the kernels whose loops take a
// leaner form where it is small.
#ifndef TARVEX_KERNELS_REGISTERS_H
#define TARVEX_KERNELS_REGISTERS_H

namespace tarvex {

// 32-bit x86 has eight vector registers and six general ones free for a
// loop, where x86-64 has 16 or 32 and 15: values a loop keeps live across
// its iterations there go to the stack and come back on every iteration.
#if defined(__i386__)
inline constexpr bool kFewRegisters = true;
#else
inline constexpr bool kFewRegisters = false;
#endif

namespace {  // internal: each kernel set's source is compiled for its own target

// The vector registers of the target a kernel set's source is compiled for:
// AVX-512 and AArch64 have 32, x86-64 below AVX-512 16, 32-bit x86 eight.
#if defined(__i386__)
constexpr int kVectorRegisters = 8;
#elif defined(__AVX512F__) || defined(__aarch64__)
constexpr int kVectorRegisters = 32;
#else
constexpr int kVectorRegisters = 16;
#endif

// Whether a later pass of radix R, on 16 registers, makes each twiddle of a
// column of one group just before the input it multiplies (butterfly_chain):
// made first, its 2 (R - 1) split twiddles and R inputs would outgrow the
// registers and go to the stack and back. Where groups share a column's
// twiddles they are made once, whatever the registers; with eight,
// kFewRegisters decides. Radix 14, whose two seven-point halves have values
// of their own to hold, keeps them made first: made as read, it lost on the
// SSE2 set (224 and 392 samples 1.24 times the time) and gained little on
// AVX2.
template <int R>
constexpr bool kTwiddlesAsRead = kVectorRegisters == 16 && 3 * R - 2 > kVectorRegisters&& R != 14;

}  // namespace

// Makes the optimiser treat v as computed in a register, where it now is.
// With few registers the compiler would rather read a vector used twice from
// memory twice than hold it, and then has to load the other operand of each
// use, which it could have read from memory in the same instruction, into a
// register of its own: three loads where one would do.
#if defined(__GNUC__)
template <class V>
inline __attribute__((always_inline)) void in_register(V& v) {
    if constexpr (kFewRegisters) __asm__("" : "+x"(v));
}
#else
template <class V>
inline void in_register(V&) {}
#endif

}  // namespace tarvex

#endif

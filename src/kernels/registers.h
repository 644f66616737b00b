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

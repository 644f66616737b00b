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

}  // namespace tarvex

#endif

// Sizes of blocks inside a scratch block, in doubles.
#ifndef TARVEX_ALIGN_H
#define TARVEX_ALIGN_H

#include <cstddef>
#include <cstdint>

namespace tarvex {

// doubles rounded up to a multiple of 8, so that every part of a block starts
// on a 64-byte line. Sizes not yet known to fit a size_t are worked out in
// std::uint64_t.
template <class T>
constexpr T align8(T doubles) {
    return (doubles + 7) & ~T{7};
}

// Doubles from p to the next 64-byte line (0 when p starts one), for p
// aligned to a double.
inline std::size_t line_skip(const double* p) {
    return (64 - reinterpret_cast<std::uintptr_t>(p) % 64) % 64 / sizeof(double);
}

// A size in doubles as a size_t, or 0 when it does not fit one.
constexpr std::size_t checked_size(std::uint64_t doubles) {
    return doubles <= SIZE_MAX ? static_cast<std::size_t>(doubles) : 0;
}

}  // namespace tarvex

#endif

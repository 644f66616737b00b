// How a pass steps from stream to stream, and the butterfly of one group
// that makes its twiddles as it steps, for registers too few to hold them. Internal linkage,
// as in radix_passes.h.
#ifndef TARVEX_KERNELS_CHAIN_BUTTERFLY_H
#define TARVEX_KERNELS_CHAIN_BUTTERFLY_H

#include <cstddef>

#include "kernels/butterflies.h"

namespace tarvex {
namespace {

// p + step, hidden from the optimiser. A pass walks r streams in and r out;
// left to itself the compiler keeps one offset per stream, more than there
// are registers, and reloads them from the stack for every access. Stepping
// one pointer from stream to stream costs an addition instead. The first
// pass keeps its offsets, where there are registers enough for them: there
// stepping costs more than it saves.
template <class P>
TARVEX_KERNEL P next_stream(P p, std::size_t step) {
    p += step;
#if defined(__GNUC__)
    __asm__("" : "+r"(p));
#endif
    return p;
}

// A later pass's butterfly (radix_passes.h) for one group, with few
// registers, making each twiddle of column_twiddles just before the input
// it multiplies: all made first, they would go to the stack and come back
// as the inputs are read. The same products as column_twiddles and
// butterfly, to the bit.
template <class T, int R>
TARVEX_KERNEL void butterfly_chain(const double* in, double* out, std::size_t k, std::size_t j,
                                   std::size_t l, std::size_t s, typename T::V w,
                                   const double* roots) {
    using V = typename T::V;
    constexpr std::size_t r = R;
    V wr[R], wi[R], x[R];
    wr[1] = T::dup_re(w);
    wi[1] = T::dup_im_signed(w);
    const double* src = in + 2 * (k + l * j);
    x[0] = T::load(src);
    for (std::size_t q = 1; q < r; ++q) {
        if (q >= 2) {
            const std::size_t a = q / 2, b = q - q / 2;
            wr[q] = T::mul_sub(wr[a], wr[b], T::mul(wi[a], wi[b]));
            wi[q] = T::mul_add(wr[a], wi[b], T::mul(wi[a], wr[b]));
        }
        src = next_stream(src, 2 * s);
        const V v = T::load(src);
        x[q] = T::mul_add(v, wr[q], T::mul(T::swap(v), wi[q]));
    }
    dft<T, R>(x, roots);
    double* dst = out + 2 * (k + l * r * j);
    for (std::size_t p = 0; p < r; ++p, dst = next_stream(dst, 2 * l)) T::store(dst, x[p]);
}

}  // namespace
}  // namespace tarvex

#endif

// The spectrum step of Rader's real correlation (Kernels::correlation_spectrum,
// rader.cpp), written once against a vector layer S (vector_sse2.h):
// Q = conj(Y) R, from and back to the half-length packed form. Everything here
// has internal linkage, so that the copies for different instruction sets are
// never merged.
#ifndef TARVEX_KERNELS_CORRELATION_STEP_H
#define TARVEX_KERNELS_CORRELATION_STEP_H

#include <cstddef>

#include "kernels/one_complex.h"

namespace tarvex {
namespace {

// The bins k (lanes from lo) and half - k (lanes from hi, in reverse order) at
// once. With a = Y'[k], b = conj Y'[half-k] of the packed transform (and c, d
// the same of R'), A = a + b, D = a - b, C and E likewise, unpacking gives
// 2 Y[k] = A - i w D and 2 conj Y[half-k] = A + i w D, w = W_m^k; the products
// and the packing for the inverse, multiplied out (|w| = 1), leave
//   F = conj(A) C + conj(D) E,   G = conj(A) E - conj(w^2) conj(D) C,
// and the stored values conj(F + G) and F - G, scaled by 1 / (4 m): four
// independent products and one more, rather than a chain of five.
// hi == lo serves k = 0, whose partner is bin 0 itself, and the middle bin.
template <class T>
inline void correlation_pair(const double* yz, const double* rz, const double* w, double* out,
                             std::size_t lo, std::size_t hi, std::size_t k, double s,
                             bool store_hi) {
    using V = typename T::V;
    const V wk = T::load(w + 2 * k);
    const V ya = T::load(yz + lo), yb = T::conj(T::reverse_complex(T::load(yz + hi)));
    const V ra = T::load(rz + lo), rb = T::conj(T::reverse_complex(T::load(rz + hi)));
    const V a = T::conj(T::add(ya, yb)), d = T::conj(T::sub(ya, yb));  // conj A, conj D
    const V c = T::add(ra, rb), e = T::sub(ra, rb);
    const V f = T::add(T::cmul(a, c), T::cmul(d, e));
    const V g = T::sub(T::cmul(a, e), T::cmul(T::conj(T::cmul(wk, wk)), T::cmul(d, c)));
    T::store(out + lo, T::scale(T::conj(T::add(f, g)), s));
    if (store_hi) T::store(out + hi, T::reverse_complex(T::scale(T::sub(f, g), s)));
}

// The pairs k .. last, T::complexes at a time, the rest on the narrower layers.
template <class T>
void correlation_pairs(const double* yz, const double* rz, std::size_t half, const double* w,
                       double* out, std::size_t k, std::size_t last, double s) {
    constexpr std::size_t width = T::complexes;
    for (; k + width - 1 <= last; k += width)
        correlation_pair<T>(yz, rz, w, out, 2 * k, 2 * (half - k - (width - 1)), k, s, true);
    if constexpr (width > 1) {
        if (k <= last) correlation_pairs<typename T::Narrow>(yz, rz, half, w, out, k, last, s);
    }
}

template <class S>
void correlation_spectrum(const double* yz, const double* rz, std::size_t m, const double* w,
                          double* out) {
    using N1 = typename OneComplex<S>::type;
    const std::size_t half = m / 2;
    const double s = 1.0 / (4.0 * static_cast<double>(m));
    correlation_pair<N1>(yz, rz, w, out, 0, 0, 0, s, false);
    const std::size_t last = (half - 1) / 2;  // the pairs k < half - k
    correlation_pairs<S>(yz, rz, half, w, out, 1, last, s);
    if (half % 2 == 0) correlation_pair<N1>(yz, rz, w, out, half, half, half / 2, s, false);
}

}  // namespace
}  // namespace tarvex

#endif

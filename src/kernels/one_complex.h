// The layer of one complex number under a vector layer T: T itself, or its
// Narrow, and so on down, for the last columns of a loop and for lone values.
#ifndef TARVEX_KERNELS_ONE_COMPLEX_H
#define TARVEX_KERNELS_ONE_COMPLEX_H

namespace tarvex {
namespace {

// The layer of one complex number under T.
template <class T, bool = T::complexes == 1>
struct OneComplex {
    using type = typename OneComplex<typename T::Narrow>::type;
};
template <class T>
struct OneComplex<T, true> {
    using type = T;
};

}  // namespace
}  // namespace tarvex

#endif

// A complex number as the transforms store it: re and im interleaved.
#ifndef TARVEX_COMPLEX_H
#define TARVEX_COMPLEX_H

namespace tarvex {

struct Complex {
    double re;
    double im;
};

}  // namespace tarvex

#endif

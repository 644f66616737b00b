/* A host linked against an import library made from src/tarvex.def alone, as
 * MSVC hosts make theirs: it runs only if the .def names the DLL and its
 * export as the DLL has them. Exit status 0 when the call works. */
#include "tarvex.h"

int main(void) {
    double x[8] = {2, 2, 2, 2, 2, 2, 2, 2}, s[8], f[8];
    return ComputeSpectrum(x, 8, 0, 8.0, 0, s, f) == 8 && s[0] == 2.0 ? 0 : 1;
}

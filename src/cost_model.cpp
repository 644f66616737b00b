// The costs are in operations of one call; a method's estimate is its passes
// plus its own per-point work, with constants fitted to measured times.
#include "cost_model.h"

#include "mixed_radix.h"

namespace tarvex {

// Radices 2 to 14 as measured against each other; the odd radices above 7,
// whose butterflies take about 2r operations per point, at 2r + 6.
double pass_cost(std::uint32_t radix) {
    switch (radix) {
        case 2:
            return 5.0;
        case 4:
            return 8.5;
        case 8:
            return 12.0;
        case 10:
            return 20.0;
        case 14:
            return 25.0;
        default:
            return 2.0 * static_cast<double>(radix) + 6.0;
    }
}

double mixed_cost(std::size_t n) {
    std::uint32_t radix[kMaxStages];
    const int count = factorise(n, radix);
    double per_point = 0.0;
    for (int i = 0; i < count; ++i) per_point += pass_cost(radix[i]);
    return per_point * static_cast<double>(n);
}

// Three transforms of the padded length, and about 30 operations per padded
// point for the chirps and the pointwise product.
double bluestein_cost(std::size_t padded) {
    constexpr double kChirpPerPoint = 30.0;
    return 3.0 * mixed_cost(padded) + kChirpPerPoint * static_cast<double>(padded);
}

// The products of the spectrum step cost about 15 operations per point of
// the correlation; the gathers and scatters at the permutation's scattered
// positions about 40 per sample, for their cache misses.
constexpr double kSpectrumPerPoint = 15.0;
constexpr double kPermutePerSample = 40.0;

// Three half-length real transforms, the products, the permutations.
double rader_cost(std::size_t conv, std::size_t p) {
    if (conv == 0) return kUnaffordable;
    const double m = static_cast<double>(conv);
    return 3.0 * mixed_cost(conv / 2) + kSpectrumPerPoint * m +
           kPermutePerSample * static_cast<double>(p);
}

// r's transform once; for each sequence two transforms, the products, the
// gather and scatter; the cofactor-point DFTs, cofactor^2 products with their
// indices at each of about p/2 bins (for 2, a sum and a difference folded into
// the scatter, free); and the tables, about a microsecond at any length
// (measured at 94 samples), which keeps short lengths padded.
double rader_group_cost(std::size_t conv, std::size_t prime, std::size_t cofactor) {
    if (conv == 0) return kUnaffordable;
    constexpr double kDftPerProduct = 14.0;
    constexpr double kTableSetup = 20000.0;
    const double m = static_cast<double>(conv), p = static_cast<double>(prime);
    const double each = 2.0 * mixed_cost(conv / 2) + kSpectrumPerPoint * m + kPermutePerSample * p;
    const double q = static_cast<double>(cofactor);
    const double dfts = cofactor == 2 ? 0.0 : kDftPerProduct * q * q * p;
    return mixed_cost(conv / 2) + q * each + dfts + kTableSetup;
}

}  // namespace tarvex

// The costs are in operations of one call; a method's estimate is its passes
// plus its own per-point work, with constants fitted to measured times.
#include "cost_model.h"

#include "mixed_plan.h"
#include "mixed_radix.h"
#include "odd_real.h"

namespace tarvex {

// Radices 2 to 14 as measured against each other; the odd radices above 7,
// whose butterflies take about 2r operations per point, at 2r + 6, and half
// as much again above kMaxRadix, where the passes' loops are not unrolled
// (generic_pass_cost weighs how many of their columns fill vectors).
double pass_cost(std::uint32_t radix) {
    if (radix > kMaxRadix) return 1.5 * (2.0 * static_cast<double>(radix) + 6.0);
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

namespace {

// A pass of a prime radix above kMaxRadix with the given columns (its groups
// for a first pass): its butterflies run four columns a vector where it has
// whole vectors of them, one at a time elsewhere. Fitted on Zen 5, AVX-512
// set (tarvex_ab against the methods they replaced, the model's cost of
// those as the scale): four columns or more about half of pass_cost (424,
// 776, 848, 944, 1016: 0.30 to 0.77), one column (2p against padding: 106
// and 122 0.73 and 0.77 of its time, 118 0.79, 134 1.28; 141 = 3 47) about
// 1.7 times it.
constexpr double kGenericVectorShare = 0.5;
constexpr double kGenericColumnShare = 1.7;
constexpr std::size_t kGenericVectorColumns = 4;

double generic_pass_cost(std::uint32_t radix, std::size_t columns) {
    const double wide =
        static_cast<double>(columns / kGenericVectorColumns * kGenericVectorColumns) /
        static_cast<double>(columns);
    return pass_cost(radix) * (wide * kGenericVectorShare + (1.0 - wide) * kGenericColumnShare);
}

// Per point, the passes factorise plans for an odd length of the given
// threes and the pass costs of its other primes: the threes in pairs as
// radix-9 passes, then each other prime.
double odd_passes(int threes, double others) {
    return threes / 2 * pass_cost(9) + threes % 2 * pass_cost(3) + others;
}

// Whether the radices odd_real_levels found for n are all of n's factors:
// they stop at 23, while mixed passes go on to kMaxGenericRadix.
bool levels_cover(std::size_t n, const std::uint32_t* radix, int count) {
    for (int i = 0; i < count; ++i) n /= radix[i];
    return n == 1;
}

}  // namespace

double mixed_cost(std::size_t n) {
    std::uint32_t radix[kMaxStages];
    // Without factorise's trial division, which costs a short call, where
    // the odd primes up to 23 make up n.
    const int levels = n % 2 == 1 ? odd_real_levels(n, radix) : 0;
    if (n % 2 == 1 && levels_cover(n, radix, levels)) {
        const int count = levels;
        int threes = 0;
        double others = 0.0;
        for (int i = 0; i < count; ++i) {
            if (radix[i] == 3)
                ++threes;
            else
                others += pass_cost(radix[i]);
        }
        return odd_passes(threes, others) * static_cast<double>(n);
    }
    const int count = factorise(n, radix);
    double per_point = 0.0;
    std::size_t l = 1;
    for (int i = 0; i < count; ++i) {
        const std::size_t r = radix[i];
        per_point +=
            r > kMaxRadix ? generic_pass_cost(radix[i], l == 1 ? n / r : l) : pass_cost(radix[i]);
        l *= r;
    }
    return per_point * static_cast<double>(n);
}

// Per level of n_i = r m: the (r-1)/2 transforms of length m, each with its
// gather from the samples (about 2 operations a value); the combining step,
// half a radix-r pass over n_i points with the pairs' split (about 3 a
// point); the m/2 roots it reads; and the level's plan and tables, some
// hundred nanoseconds (fitted where the two methods cost the same, at about
// 400 samples).
double odd_real_cost(std::size_t n) {
    constexpr double kGatherPerPoint = 2.0;
    constexpr double kSplitPerPoint = 3.0;
    constexpr double kRootCost = 20.0;
    constexpr double kLevelSetup = 2400.0;
    std::uint32_t radix[kMaxStages];
    const int levels = odd_real_levels(n, radix);
    // Its combining steps go up to radix 23 (odd_combine).
    if (!levels_cover(n, radix, levels)) return kUnaffordable;
    int threes = 0;
    while (threes < levels && radix[threes] == 3) ++threes;
    double others = 0.0;  // the passes of the primes above 3 of m
    for (int i = threes; i < levels; ++i) others += pass_cost(radix[i]);
    double cost = 0.0;
    for (int i = 0; i < levels; ++i) {
        const std::uint32_t r = radix[i];
        const std::size_t m = n / r;
        if (r == 3)
            --threes;
        else
            others -= pass_cost(r);
        const double per_point = odd_passes(threes, others);
        const double rd = r, points = static_cast<double>(n), half = static_cast<double>(m);
        const double transforms = (rd - 1.0) / 2.0 * (per_point + 2.0 * kGatherPerPoint) * half;
        const double combine = points / 2.0 * (pass_cost(r) + kSplitPerPoint);
        cost += transforms + combine + kRootCost * half / 2.0 + kLevelSetup;
        n = m;
    }
    return cost;
}

// Three transforms of the padded length, and about 30 operations per padded
// point for the chirps and the pointwise product.
constexpr double kChirpPerPoint = 30.0;

double bluestein_cost(std::size_t padded) {
    return 3.0 * mixed_cost(padded) + kChirpPerPoint * static_cast<double>(padded);
}

double bluestein_cost_floor(std::size_t min_padded) {
    return kChirpPerPoint * static_cast<double>(min_padded);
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

// The direct correlation: h^2 terms of two multiply-adds each, vectorised
// over the outputs, and per bin its tables, samples and scatter. Fitted to
// where it and Rader's transforms cost the same on the AVX2 set alone
// (tarvex_ab, Zen 5: 199 samples 0.88 of Rader's time, 251 1.10); the
// AVX-512 set wins at every prime up to kShortPrimeMax (251: 0.86), the
// SSE2 set up to about 191 (0.68; 199: 1.10).
constexpr double kDirectPerTerm = 2.2;  // operations per term (a, b)
constexpr double kDirectPerBin = 20.0;  // operations per bin

double short_prime_cost(std::size_t p) {
    const double h = static_cast<double>((p - 1) / 2);
    return kDirectPerTerm * h * h + kDirectPerBin * h;
}

// Each of the q sequences' correlations, with its gather at a stride,
// costs half as much again as a lone prime's; the q-point sums of the n/2
// bins a complex product each. Fitted by least squares on the logarithms of
// tarvex_ab's times against the methods they would replace, at the 155
// lengths up to 512 that the groups could take (Zen 5, AVX-512 set): the
// choice then costs at most 1.16 of the other methods' time (326), and
// gives 0.80 of it over those lengths (geometric mean).
constexpr double kGroupSequenceShare = 1.5;
constexpr double kGroupSumPerProduct = 4.0;  // operations per product

double short_group_cost(std::size_t q, std::size_t p) {
    const double n = static_cast<double>(q * p);
    return static_cast<double>(q) *
           (kGroupSequenceShare * short_prime_cost(p) + kGroupSumPerProduct * n / 2.0);
}

// The cofactor-point DFTs at each of the about p/2 bins: cofactor^2 products
// with their indices as direct sums, or a mixed-radix transform, its
// twiddles and the scatter of its bins, about 20 operations a point beside
// the passes.
namespace {

constexpr double kDftPerProduct = 14.0;
constexpr double kGroupDftPerPoint = 20.0;

double group_dft_cost(std::size_t prime, std::size_t cofactor, bool mixed) {
    const double p = static_cast<double>(prime), q = static_cast<double>(cofactor);
    if (mixed) return 0.5 * p * (mixed_cost(cofactor) + kGroupDftPerPoint * q);
    return kDftPerProduct * q * q * p;
}

}  // namespace

bool mixed_group_dfts(std::size_t prime, std::size_t cofactor) {
    return cofactor > 2 && mixed_supported(cofactor) &&
           group_dft_cost(prime, cofactor, true) < group_dft_cost(prime, cofactor, false);
}

// r's transform once; for each sequence two transforms, the products, the
// gather and scatter; the cofactor-point DFTs (for 2, a sum and a difference
// folded into the scatter, free); and the tables, about a microsecond at any
// length (measured at 94 samples), which keeps short lengths padded.
double rader_group_cost(std::size_t conv, std::size_t prime, std::size_t cofactor) {
    if (conv == 0) return kUnaffordable;
    constexpr double kTableSetup = 20000.0;
    const double m = static_cast<double>(conv), p = static_cast<double>(prime);
    const double each = 2.0 * mixed_cost(conv / 2) + kSpectrumPerPoint * m + kPermutePerSample * p;
    const double q = static_cast<double>(cofactor);
    const double dfts =
        cofactor == 2 ? 0.0 : group_dft_cost(prime, cofactor, mixed_group_dfts(prime, cofactor));
    return mixed_cost(conv / 2) + q * each + dfts + kTableSetup;
}

}  // namespace tarvex

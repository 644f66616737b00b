// The estimates: a method's passes plus its own work, each term one constant
// of the kernel set's table (Kernels::costs) times what it counts.
#include "cost_model.h"

#include <algorithm>

#include "kernels.h"
#include "mixed_plan.h"
#include "mixed_radix.h"
#include "odd_real.h"
#include "rader_pass.h"

namespace tarvex {

// The radices with passes of their own their own costs; the other odd primes
// a fixed part and a part that grows with the radix, their butterflies taking
// about 2r operations a point: unrolled up to kMaxRadix, loops above it.
double pass_cost(const Kernels& k, std::uint32_t radix) {
    const Costs& c = *k.costs;
    const double r = static_cast<double>(radix);
    if (radix > kMaxRadix) return c.pass_loop_fixed + c.pass_loop_per_radix * r;
    switch (radix) {
        case 2:
            return c.pass2;
        case 3:
            return c.pass3;
        case 4:
            return c.pass4;
        case 5:
            return c.pass5;
        case 7:
            return c.pass7;
        case 8:
            return c.pass8;
        case 9:
            return c.pass9;
        case 6:
            return c.pass6;
        case 10:
            return c.pass10;
        case 14:
            return c.pass14;
        default:
            return c.pass_odd_fixed + c.pass_odd_per_radix * r;
    }
}

namespace {

// A pass of a prime radix above kMaxRadix with the given columns (its groups
// for a first pass): its butterflies run the set's widest vectors where
// they have whole ones of columns, then two columns a vector where they
// have two left, then one at a time. A column costs a share of pass_cost
// by how much narrower than the set's its vector is: the same, half, a
// quarter. Fitted on Zen 5, AVX-512 set (tarvex_ab against the methods they
// replaced, the model's cost of those as the scale): four columns or more
// about half of pass_cost (424, 776, 848, 944, 1016: 0.30 to 0.77), one
// column (2p against padding: 106 and 122 0.73 and 0.77 of its time, 118
// 0.79, 134 1.28; 141 = 3 47) about 1.7 times it, two columns half that
// (tarvex_calibrate --show, packed: 74 0.40 us, 148 0.45).
constexpr double kGenericShare[] = {0.5, 0.85, 1.7};  // vectors 1, 2, 4 times narrower

double generic_pass_cost(const Kernels& k, std::uint32_t radix, std::size_t columns) {
    const std::size_t width = std::clamp<std::size_t>(k.complexes, 1, 4);
    const std::size_t wide = columns / width * width;
    const std::size_t pairs = width > 2 ? (columns - wide) / 2 * 2 : 0;
    const std::size_t ones = columns - wide - pairs;
    const double one = kGenericShare[width == 4 ? 2 : width == 2 ? 1 : 0];
    const double share =
        (static_cast<double>(wide) * kGenericShare[0] +
         static_cast<double>(pairs) * kGenericShare[1] + static_cast<double>(ones) * one) /
        static_cast<double>(columns);
    return pass_cost(k, radix) * share;
}

// Per point, the passes factorise plans for an odd length of the given
// threes and the pass costs of its other primes: the threes in pairs as
// radix-9 passes, then each other prime.
double odd_passes(const Kernels& k, int threes, double others) {
    return threes / 2 * pass_cost(k, 9) + threes % 2 * pass_cost(k, 3) + others;
}

// Whether the radices odd_real_levels found for n are all of n's factors:
// they stop at kMaxRadix, while mixed passes go on to kMaxGenericRadix.
bool levels_cover(std::size_t n, const std::uint32_t* radix, int count) {
    for (int i = 0; i < count; ++i) n /= radix[i];
    return n == 1;
}

// Per point, what the passes of a transform of n points add past the L2 cache.
double memory(const Kernels& k, std::size_t n, int passes) {
    return n >= kL2Points ? k.costs->pass_memory * passes : 0.0;
}

}  // namespace

double mixed_cost(const Kernels& k, std::size_t n) {
    std::uint32_t radix[kMaxStages];
    // Without factorise's trial division, which costs a short call, where
    // the odd primes up to 23 make up n (the levels are smallest first).
    const int levels = n % 2 == 1 ? odd_real_levels(n, radix) : 0;
    if (n % 2 == 1 && levels_cover(n, radix, levels) && (levels == 0 || radix[levels - 1] <= 23)) {
        int threes = 0;
        double others = 0.0;
        for (int i = 0; i < levels; ++i) {
            if (radix[i] == 3)
                ++threes;
            else
                others += pass_cost(k, radix[i]);
        }
        return (odd_passes(k, threes, others) + memory(k, n, levels - threes / 2)) *
               static_cast<double>(n);
    }
    const int count = factorise(n, radix, k.radix8);
    double per_point = 0.0, roots = 0.0;
    std::size_t l = 1;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t r = radix[i];
        if (r > kMaxRadix) {
            // Its setup in every call, whatever its length: its r roots
            // copied, its butterflies' tables.
            per_point += generic_pass_cost(k, r, l == 1 ? n / r : l);
            roots += k.costs->pass_loop_roots * r;
        } else {
            per_point += pass_cost(k, r);
        }
        l *= r;
    }
    return (per_point + memory(k, n, count)) * static_cast<double>(n) + roots;
}

double complex_cost(const Kernels& k, std::size_t n) {
    return mixed_cost(k, n) + k.costs->complex_point * static_cast<double>(n);
}

// Per level of n_i = r m: the (r-1)/2 transforms of length m, each with its
// gather from the samples; the combining step, half a radix-r pass over n_i
// points with the pairs' split; the m/2 roots it reads; and the level's plan
// and tables.
double odd_real_cost(const Kernels& k, std::size_t n) {
    const Costs& c = *k.costs;
    std::uint32_t radix[kMaxStages];
    const int levels = odd_real_levels(n, radix);
    if (!levels_cover(n, radix, levels)) return kUnaffordable;
    int threes = 0;
    while (threes < levels && radix[threes] == 3) ++threes;
    double others = 0.0;  // the passes of the primes above 3 of m
    for (int i = threes; i < levels; ++i) others += pass_cost(k, radix[i]);
    double cost = 0.0;
    for (int i = 0; i < levels; ++i) {
        const std::uint32_t r = radix[i];
        const std::size_t m = n / r;
        if (r == 3)
            --threes;
        else
            others -= pass_cost(k, r);
        const double per_point = odd_passes(k, threes, others);
        const double rd = r, points = static_cast<double>(n), half = static_cast<double>(m);
        const double transforms = (rd - 1.0) / 2.0 * (per_point + 2.0 * c.odd_gather) * half;
        const double combine = points / 2.0 * (pass_cost(k, r) + c.odd_split);
        cost += transforms + combine + c.odd_root * half / 2.0 + c.odd_level;
        n = m;
    }
    return cost + c.odd_call;
}

// Three transforms of the padded length, the chirps and the pointwise product.
double bluestein_cost(const Kernels& k, std::size_t padded) {
    const Costs& c = *k.costs;
    return 3.0 * mixed_cost(k, padded) + c.chirp_point * static_cast<double>(padded) +
           c.bluestein_call;
}

double bluestein_cost_floor(const Kernels& k, std::size_t min_padded) {
    return k.costs->chirp_point * static_cast<double>(min_padded);
}

// For a prime, the correlation has at least p - 1 points and the samples p;
// for a group, q of each, and q p - q >= n / 2; and either pays its tables'
// fixed cost.
double rader_cost_floor(const Kernels& k, std::size_t n) {
    const Costs& c = *k.costs;
    return std::min(c.rader_call, c.group_setup) +
           (c.rader_point + c.rader_sample) * static_cast<double>(n / 2);
}

// Three half-length real transforms, the products, the permutations.
double rader_cost(const Kernels& k, std::size_t conv, std::size_t p) {
    if (conv == 0) return kUnaffordable;
    const Costs& c = *k.costs;
    const double m = static_cast<double>(conv);
    return 3.0 * mixed_cost(k, conv / 2) + c.rader_point * m +
           c.rader_sample * static_cast<double>(p) + c.rader_call;
}

// Twice the work of a whole correlation of length conv, its fixed cost once.
double rader_split_cost(const Kernels& k, std::size_t conv, std::size_t p) {
    if (conv == 0) return kUnaffordable;
    return 2.0 * rader_cost(k, conv, p) - k.costs->rader_call;
}

// The direct correlation: h^2 terms of two multiply-adds each, vectorised
// over the outputs, and per bin its tables, samples and scatter (the
// constants direct_term and direct_bin; first fitted to where it and Rader's
// transforms cost the same on the AVX2 set alone, tarvex_ab, Zen 5: 199
// samples 0.88 of Rader's time, 251 1.10).
double short_prime_cost(const Kernels& k, std::size_t p) {
    const Costs& c = *k.costs;
    const double h = static_cast<double>((p - 1) / 2);
    return c.direct_term * h * h + c.direct_bin * h;
}

// Each of the q sequences' correlations, with its gather at a stride, costs
// half as much again as a lone prime's (fitted by least squares on the
// logarithms of tarvex_ab's times at the 155 lengths up to 512 that the
// groups could take, Zen 5, AVX-512 set); the q-point sums of the n/2 bins
// a complex product each (direct_group_sum). An odd q's folded sums run
// over rows of (p+1)/2 complex values rounded up to vectors of 8 doubles:
// for each of the (q+1)/2 outputs c, two rows of each of its (q-1)/2 pairs
// (group_fold_sum a double; first set by hand from tarvex_calibrate --show
// at 581, 615, 999 on Zen 5, where the sums took a tenth of the time, then
// for the AVX-512 and AVX2 sets to where the groups of the primes 17 to 31
// with q from 11 lose to odd_real, tarvex_ab on Zen 5: with rows of a few
// vectors the sums cost more a double than the refit of the longer rows
// had it).
constexpr double kGroupSequenceShare = 1.5;

double short_group_cost(const Kernels& k, std::size_t q, std::size_t p) {
    const Costs& c = *k.costs;
    const double n = static_cast<double>(q * p), sequences = static_cast<double>(q);
    const double each = sequences * kGroupSequenceShare * short_prime_cost(k, p);
    if (q % 2 == 0) return each + c.direct_group_sum * sequences * n / 2.0;
    const std::size_t row = (p + 1 + 7) / 8 * 8, pairs = (q - 1) / 2;
    return each + c.group_fold_sum * static_cast<double>((pairs + 1) * pairs * 2 * row);
}

// The two sequences' correlations in one pass, each table entry loaded once
// for both. With fused multiply-adds the loads bound the loop, and a term
// costs a share of a lone prime's (two multiply-adds on one load each,
// there): kPairWideShare where the kernel holds four vectors of each sum
// (32 registers, the sets with Kernels::radix8), four multiply-adds for
// three loads, else kPairFusedShare, one for one. Without, the separate adds
// and the broadcasts' shuffles bound it: kPairUnfusedShare, more than a
// group's sequence costs (on SSE2 the groups and prime_group were faster at
// every 2 p measured, 262 to 958: 262 3.11 us against 3.00 and 2.63). Per
// bin of each sequence, its tables, samples and scatter as a lone prime's;
// for four sequences, a group's q-point sums at each bin.
// In the set's own fitted direct_term, so that its speed carries over;
// fitted by hand on Zen 5 (tarvex_calibrate --show at 2 p, p from 131 to
// 509: time over estimate 1.0-1.1 on the AVX-512 and AVX2 sets, 262
// 1.2-1.5, its bins' fixed costs).
constexpr double kPairWideShare = 0.8;
constexpr double kPairFusedShare = 1.0;
constexpr double kPairUnfusedShare = 1.75;

double short_pair_cost(const Kernels& k, std::size_t q, std::size_t p) {
    const Costs& c = *k.costs;
    const double h = static_cast<double>((p - 1) / 2);
    const double share = !k.fused ? kPairUnfusedShare : k.radix8 ? kPairWideShare : kPairFusedShare;
    const double sums = q > 2 ? c.direct_group_sum * static_cast<double>(q * p) / 2.0 : 0.0;
    return static_cast<double>(q) * (share * c.direct_term * h * h + c.direct_bin * h) + sums;
}

// The cofactor-point DFTs at each of the about p/2 bins: cofactor^2 products
// with their indices as direct sums, or a mixed-radix transform, its
// twiddles and the scatter of its bins.
namespace {

double group_dft_cost(const Kernels& k, std::size_t prime, std::size_t cofactor, bool mixed) {
    const Costs& c = *k.costs;
    const double p = static_cast<double>(prime), q = static_cast<double>(cofactor);
    if (mixed) return 0.5 * p * (mixed_cost(k, cofactor) + c.group_dft_point * q);
    return c.group_product * q * q * p;
}

}  // namespace

// The calibration times whole methods, not this choice within one, so it
// keeps the rule of the hand-tuned costs, whichever the kernel set's table.
bool mixed_group_dfts(const Kernels& k, std::size_t prime, std::size_t cofactor) {
    Kernels hand = k;
    hand.costs = &kUncalibratedCosts;
    return cofactor > 2 && mixed_supported(cofactor) &&
           group_dft_cost(hand, prime, cofactor, true) <
               group_dft_cost(hand, prime, cofactor, false);
}

// r's transform once; for each sequence two transforms, the products, the
// gather and scatter; the cofactor-point DFTs (for 2, a sum and a difference
// folded into the scatter, free); and the tables, which keep short lengths
// padded.
double rader_group_cost(const Kernels& k, std::size_t conv, std::size_t prime,
                        std::size_t cofactor) {
    if (conv == 0) return kUnaffordable;
    const Costs& c = *k.costs;
    const double m = static_cast<double>(conv), p = static_cast<double>(prime);
    const double each = 2.0 * mixed_cost(k, conv / 2) + c.rader_point * m + c.rader_sample * p;
    const double q = static_cast<double>(cofactor);
    const double dfts =
        cofactor == 2 ? 0.0
                      : group_dft_cost(k, prime, cofactor, mixed_group_dfts(k, prime, cofactor));
    return mixed_cost(k, conv / 2) + q * each + dfts + c.group_setup;
}

// The passes of the cofactor over all points; for each of its columns two
// transforms of the convolution's length, the product, and the gather and
// scatter at the powers of g; the roots' transform once; and its plan and
// tables, which cost a short length as much as its columns (Zen 5, 244
// samples: 1.6 us, where the column terms alone fitted 0.9).
double rader_pass_cost(const Kernels& k, std::size_t prime, std::size_t cofactor) {
    const std::size_t conv = convolution_length(k, prime);
    if (conv == 0) return kUnaffordable;
    const Costs& c = *k.costs;
    const double m = static_cast<double>(conv), p = static_cast<double>(prime);
    const double columns = static_cast<double>(cofactor);
    const double each =
        2.0 * mixed_cost(k, conv) + c.rader_pass_product * m + c.rader_pass_column * p;
    return mixed_cost(k, cofactor) * p + columns * each + mixed_cost(k, conv) + c.rader_pass_call;
}

}  // namespace tarvex

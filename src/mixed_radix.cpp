// Factorisation of a length into radix passes and their twiddle table.
#include "mixed_radix.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>

#include "align.h"
#include "cost_model.h"
#include "kernels.h"
#include "kernels/registers.h"
#include "root_table.h"

namespace tarvex {

static_assert(kGenericLengthMax / 53 == kFullTwiddlesMax);

namespace {

// Odd radices above 7 read their roots from the twiddle table.
bool has_roots(std::size_t r) { return r > 8 && r % 2 == 1; }

// Whether a later pass of radix r with l columns takes tables of powers
// (Stage::powers): the radices whose passes would otherwise make W^(q k) by
// products of W^k, up to six deep, which passes W^k's rounding on q-fold;
// in the row phase of a blocked plan (rows), whose passes make each
// column's twiddles once for a block's rows, where one product costs as
// little as the chain. Elsewhere a pass makes them afresh for every group,
// or once for a column of one group, and the tables' loads cost more than
// the chain's arithmetic (Zen 5, AVX-512: 1000000 samples 1.12 times the
// time, 524287 1.03 to 1.11, 65536 1.06, 100000 1.20, 1000003 1.03 with
// the column phase too), so those keep the products; except the long
// passes (two-level tables, past kFullTwiddlesMax columns) of the odd
// radices from 11, whose chains would be four or five products deep (the
// transform three and a half times FFTW's error at 1515520 = 2^11 5 37
// and 1523712 = 2^9 3 31^2 samples), and whose butterflies cost so much
// more than the loads that these cost nothing measurable.
bool takes_powers(std::size_t r, std::size_t l, bool rows) {
    if (l <= 1 || r <= 2) return false;
    if (rows) return true;
    return r > 10 && r % 2 == 1 && l > kFullTwiddlesMax && !generic_circle(r, l);
}

// Whether a later pass of radix r with l columns takes W^(2 k) as well as
// W^k (Stage::doubled), for the passes that make every W^(q k) by products:
// from W^k alone the chain passes W^k's rounding on q-fold (up to 13-fold),
// from both at most q / 2 + 1-fold (2^21 and 2^22 samples on the AVX-512
// set were at 1.50 and 1.67 times FFTW's error, 1000000 at 1.55).
// - Long passes (Stage::fine) of every radix from 3: fine and coarse
//   tables of W^(2 k) beside those of W^k; one load of a short table and one
//   product a column, in place of one of the chain's products.
// - Passes with a table of W^k, k < l: a table of W^(2 k) as long, for the
//   radices 10 and 14 alone, whose butterflies hide its loads, past the
//   lengths kL1Points covers. For radix 4 and 8 the second table's loads
//   cost 2-7% (65536, 2^20), and so did W^(2 k) made by a product.
bool takes_doubled(std::size_t r) { return r > 2 && r <= kMaxRadix; }
bool takes_doubled_table(std::size_t r, std::size_t l) {
    return l * r > kL1Points && (r == 10 || r == 14);
}

// Whether the last pass of a plain plan of at most kL1Points points reads
// W^(2 k) from its own table beside W^k (Stage::evens), for the radices that
// make their other twiddles by products: there each column's twiddles serve
// one butterfly, and from W^k alone the chain passed W^k's rounding on up to
// 13-fold, most of the error of the short lengths whose last radix is 5 to
// 14. The table then holds W^c for c < 2 l (or is the constant circle), and
// W^(2 k) is two contiguous vectors of it: the one cost is copying l roots
// more. Longer passes would copy more than that pays for, and with few
// registers column_doubled's twiddles would go to the stack and back.
bool takes_evens(std::size_t r, std::size_t l) {
    return !kFewRegisters && l > 1 && l * r <= kL1Points &&
           (r == 5 || r == 7 || r == 9 || r == 10 || r == 11 || r == 13 || r == 14);
}

// log2 of the fine tables' length: the smallest power of two, at least 4,
// whose square is at least l, so that both tables are about sqrt(l) long.
std::uint32_t power_shift(std::size_t l) {
    std::uint32_t shift = 2;
    while ((std::size_t{1} << (2 * shift)) < l) ++shift;
    return shift;
}

}  // namespace

namespace {

// The odd primes above 7 that have passes, increasing.
constexpr std::uint32_t kOtherPrimes[] = {11, 13, 17, 19, 23, 29, 31};

// The primes above kMaxRadix up to kMaxGenericRadix, increasing.
constexpr std::uint32_t kGenericPrimes[] = {37, 41, 43, 47, 53,  59,  61,  67,  71,  73,
                                            79, 83, 89, 97, 101, 103, 107, 109, 113, 127};
static_assert(kGenericPrimes[std::size(kGenericPrimes) - 1] == kMaxGenericRadix);

// n without its prime factors from kMaxRadix up to largest, n >= 1.
constexpr std::size_t strip_generic(std::size_t n, std::size_t largest = kMaxGenericRadix) {
    for (const std::uint32_t p : kGenericPrimes) {
        if (p > largest || n == 1) break;
        while (n % p == 0) n /= p;
    }
    return n;
}

// Whether n >= 2 has passes for all its prime factors, in a constant expression.
constexpr bool supported_length(std::size_t n) {
    for (const std::uint32_t p : {2u, 3u, 5u, 7u})
        while (n % p == 0) n /= p;
    for (const std::uint32_t p : kOtherPrimes)
        while (n % p == 0) n /= p;
    return strip_generic(n) == 1;
}

// Up to this many points a lone two pairs with a lone three as a radix-6
// pass (plan_radices), one pass fewer for a short transform, where each
// pass's sweep and set-up weigh most.
constexpr std::size_t kSixesMax = 512;

// factorise's rule, evaluated.
constexpr int plan_radices(std::size_t n, std::uint32_t* radix, bool radix8) {
    const std::size_t whole = n;
    int count = 0;
    int twos = std::countr_zero(n);
    n >>= twos;
    int tens = 0, fourteens = 0;
    bool six_late = false;
    for (std::size_t m = n; tens < twos && m % 5 == 0; m /= 5) ++tens;
    for (std::size_t m = n; tens + fourteens < twos && m % 7 == 0; m /= 7) ++fourteens;
    if (twos >= 2 && twos - tens - fourteens == 1) {
        if (fourteens > 0)
            --fourteens;
        else
            --tens;
    }
    // Passes of 2^t alone: a 2, 4 or 8 for t up to 3, then one more per 4.
    const auto power_passes = [](int t) { return t <= 3 ? (t > 0 ? 1 : 0) : (t - 2) / 2 + 1; };
    if (power_passes(twos - tens - fourteens) == power_passes(twos)) tens = fourteens = 0;
    twos -= tens + fourteens;
    if (radix8 && whole >= kRadix8Min && twos >= 6) {
        // 8^a 4^b with b <= 2.
        int fours = twos % 3 == 1 ? 2 : twos % 3 == 2 ? 1 : 0;
        for (int e = (twos - 2 * fours) / 3; e > 0; --e) radix[count++] = 8;
        for (; fours > 0; --fours) radix[count++] = 4;
        twos = 0;
    } else if (twos == 1) {
        int threes = 0;
        for (std::size_t m = n; m % 3 == 0; m /= 3) ++threes;
        if (whole <= kSixesMax && threes == 1) {
            radix[count++] = 6;
            n /= 3;
        } else if (whole <= kShortRootsMax && threes % 2 == 1) {
            six_late = true;
            n /= 3;
        } else {
            radix[count++] = 2;
        }
        twos = 0;
    } else if (twos % 2 == 1) {
        radix[count++] = 8;
        twos -= 3;
    } else if (whole <= kL1Points && twos >= 6) {
        radix[count++] = 8;
        radix[count++] = 8;
        twos -= 6;
    }
    for (; twos > 0; twos -= 2) radix[count++] = 4;
    for (; tens > 0; --tens, n /= 5) radix[count++] = 10;
    for (; fourteens > 0; --fourteens, n /= 7) radix[count++] = 14;
    // A short odd length takes its primes 17 to 31 first, where their
    // butterflies need no twiddles: the later passes of the small radices
    // then hold r - 1 twiddles a column in place of 16 to 30 (Stage::listed
    // keeps them as accurate as the large radix's table would be).
    if (whole % 2 == 1 && whole <= kL1Points) {
        for (const std::uint32_t p : kOtherPrimes)
            for (; p > 13 && n % p == 0; n /= p) radix[count++] = p;
    }
    for (; n % 9 == 0; n /= 9) radix[count++] = 9;
    if (six_late) radix[count++] = 6;
    // The dedicated odd primes by constant divisors, which cost a multiply
    // each; the others only where some are left.
    for (; n % 3 == 0; n /= 3) radix[count++] = 3;
    for (; n % 5 == 0; n /= 5) radix[count++] = 5;
    for (; n % 7 == 0; n /= 7) radix[count++] = 7;
    if (n == 1) return count;
    for (const std::uint32_t p : kOtherPrimes)
        for (; n % p == 0; n /= p) radix[count++] = p;
    for (const std::uint32_t p : kGenericPrimes)
        for (; n % p == 0; n /= p) radix[count++] = p;
    return count;
}

// The radices of the lengths up to kTabledMax, worked out by the compiler:
// finding them costs a short call some four nanoseconds, a table look-up one.
constexpr std::size_t kTabledMax = 512;

struct Tabled {
    std::uint8_t count;  // 0: not a length with passes for all its factors
    std::uint8_t radix[7];
};

constexpr auto kTabled = [] {
    std::array<Tabled, kTabledMax + 1> table{};
    for (std::size_t n = 2; n <= kTabledMax; ++n) {
        if (!supported_length(n)) continue;
        std::uint32_t radix[kMaxStages] = {};
        const int count = plan_radices(n, radix, false);
        // More than seven passes make the entry's count too large to be
        // read back, which the check below then catches.
        table[n].count = static_cast<std::uint8_t>(count <= 7 ? count : 0xFF);
        for (int i = 0; i < count && i < 7; ++i)
            table[n].radix[i] = static_cast<std::uint8_t>(radix[i]);
    }
    return table;
}();

static_assert(
    [] {
        for (const Tabled& t : kTabled)
            if (t.count > 7) return false;
        return true;
    }(),
    "every tabled length has at most seven passes");

}  // namespace

// The radices of n: the power of two as radix-4 passes, with one radix-8 pass
// first when the exponent is odd (a lone 2 when it is 1); then the threes in
// pairs as radix-9 passes, which do the arithmetic of two radix-3 passes in
// one sweep over the buffers; then the odd primes in increasing order (an
// odd length up to kL1Points its primes 17 to 31 before all the others, as
// plan_radices says). A radix-8 pass pays where it has no twiddles, first:
// later ones hold more twiddles than the registers do, and with l large
// their sixteen streams at power-of-two strides collide in the 8-way L1
// cache. Lengths up to kL1Points fit in L1, where two radix-8 passes first
// still beat three radix-4 ones. Twos pair with fives and then sevens, as radix-10 and
// radix-14 passes, as many as there are, where that leaves the power of two
// fewer passes: the sweep saved pays at every length, as the five-point
// butterfly is cheap, while a radix-10 pass in place of a radix-5 one that
// saves none costs more. A pairing that would leave a lone two, a pass of its
// own for little work, leaves that two its partner, for a radix-4 pass. An
// even pass goes first so that every later pass has an even l, which the
// two-wide vector kernels need to run without a tail. Up to kSixesMax points
// a lone two and a lone three go together as a radix-6 pass, first; where
// the threes are odd and more, a six after the nines would leave them a lone
// three, and the six then goes last, where it reads its twiddles from the
// constant circle (up to kShortRootsMax points, no further: made from W^k
// alone they lost a sixth in accuracy).
int factorise(std::size_t n, std::uint32_t* radix, bool radix8) {
    static_assert(kRadix8Min > kTabledMax, "radix-8 plans leave the tabled lengths alone");
    if (n <= kTabledMax && kTabled[n].count != 0) {
        const Tabled& t = kTabled[n];
        for (int i = 0; i < t.count; ++i) radix[i] = t.radix[i];
        return t.count;
    }
    return plan_radices(n, radix, radix8);
}

namespace {

// n without its factors 2, 3, 5 and 7; constant divisors need no division.
std::size_t strip_dedicated(std::size_t n) {
    while (n % 2 == 0) n /= 2;
    while (n % 3 == 0) n /= 3;
    while (n % 5 == 0) n /= 5;
    while (n % 7 == 0) n /= 7;
    return n;
}

}  // namespace

bool mixed_supported(std::size_t n, std::size_t largest) {
    if (n == 0) return false;
    const std::size_t whole = n;
    n = strip_dedicated(n);
    while (n % 11 == 0) n /= 11;
    while (n % 13 == 0) n /= 13;
    while (n % 17 == 0) n /= 17;
    while (n % 19 == 0) n /= 19;
    while (n % 23 == 0) n /= 23;
    while (n % 29 == 0) n /= 29;
    while (n % 31 == 0) n /= 31;
    n = strip_generic(n, kMaxListedTwiddles);
    if (n == 1 || largest <= kMaxListedTwiddles) return n == 1;
    // A pass of a radix above kMaxListedTwiddles reads its twiddles from a
    // circle of roots, which it has up to kFullTwiddlesMax columns: its l is
    // at most whole / 53.
    return whole <= kGenericLengthMax && strip_generic(n, largest) == 1;
}

bool mixed_dedicated(std::size_t n) { return n != 0 && strip_dedicated(n) == 1; }

MixedPlan plan_passes(const MixedPlan& plan, int first, int count, std::size_t n) {
    MixedPlan part;
    part.n = n;
    part.count = count;
    for (int i = 0; i < count; ++i) part.stage[i] = plan.stage[first + i];
    part.tw_doubles = plan.tw_doubles;
    return part;
}

MixedPlan last_pass(const MixedPlan& plan) {
    MixedPlan last;
    Stage st = plan.stage[plan.count - 1];
    const std::size_t from = st.tw;
    st.tw -= from;
    st.coarse = st.coarse >= from ? st.coarse - from : 0;
    st.roots -= from;
    st.powers = st.powers >= from ? st.powers - from : 0;
    st.doubled = st.doubled >= from ? st.doubled - from : 0;
    st.doubled_coarse = st.doubled_coarse >= from ? st.doubled_coarse - from : 0;
    last.n = plan.n;
    last.count = 1;
    last.stage[0] = st;
    last.tw_doubles = plan.tw_doubles - from;
    return last;
}

MixedPlan mixed_plan(const Kernels& k, std::size_t n) {
    MixedPlan plan;
    mixed_plan(k, n, plan);
    return plan;
}

namespace {

// Lays out the passes radix[begin .. end - 1] as a transform of their
// product, their twiddles from offset on; returns the end of the table.
// rows: the passes are the row phase of a blocked plan.
std::size_t lay_out(MixedPlan& plan, const std::uint32_t* radix, int begin, int end,
                    std::size_t offset, bool rows = false) {
    // fine divides every later l; it must be even, a whole number of vectors.
    std::size_t l = 1, fine = 1;
    for (int i = begin; i < end && fine * radix[i] <= kFineMax; ++i) fine *= radix[i];
    // Only an odd plan has an odd first radix above 13 (factorise).
    const bool listed =
        begin < end && radix[begin] > 13 && radix[begin] % 2 == 1 && radix[begin] <= kMaxRadix;
    for (int i = begin; i < end; ++i) {
        Stage& st = plan.stage[i];
        st.radix = radix[i];
        st.l = l;
        st.tw = offset;
        st.fine = 0;
        st.coarse = 0;
        st.power_shift = 0;
        st.powers = 0;
        st.doubled = st.doubled_coarse = 0;
        st.listed = listed && l > 1;
        st.evens = !rows && i + 1 == plan.count && takes_evens(st.radix, l);
        st.share = 1;
        // The passes of a short even length read every twiddle, correctly
        // rounded, from the constant circle.
        const std::size_t big = l * radix[i];
        st.fixed = l > 1 ? fixed_roots(big) : nullptr;
        const bool powers = st.fixed == nullptr && takes_powers(st.radix, l, rows);
        if (st.fixed != nullptr) {
            // nothing to lay out
        } else if (generic_circle(st.radix, l)) {
            offset = align8(offset + 2 * circle_count(st.radix, l));
        } else if (l > kFullTwiddlesMax && fine % 2 == 0) {
            st.fine = static_cast<std::uint32_t>(fine);
            offset = align8(offset + 2 * fine);
            st.coarse = offset;
            offset = align8(offset + 2 * (l / fine));
        } else if (l > 1) {
            offset = align8(offset + 2 * (st.evens ? 2 * l : l));
        }
        if (st.fine != 0 && !powers && takes_doubled(st.radix)) {
            st.doubled = offset;
            offset = align8(offset + 2 * st.fine);
            st.doubled_coarse = offset;
            offset = align8(offset + 2 * (l / st.fine));
        } else if (st.fixed == nullptr && !powers && l > 1 && !generic_circle(st.radix, l) &&
                   takes_doubled_table(st.radix, l)) {
            st.doubled = offset;
            offset = align8(offset + 2 * l);
        }
        if (powers) {
            st.power_shift = power_shift(l);
            st.powers = offset;
            offset = align8(offset + (st.radix - 1) * power_block(st));
        }
        st.roots = offset;
        if (has_roots(st.radix)) offset = align8(offset + 2 * st.radix);
        l *= st.radix;
    }
    return offset;
}

// A divisor of m near kBlockRun: the smallest up to twice it, else the
// largest down to half of it, else the smallest up to four times it; 0 when
// there is none. Blocks much wider than kBlockRun outgrow the cache.
std::size_t block_run(std::size_t m) {
    for (std::size_t d = kBlockRun; d <= 2 * kBlockRun; ++d)
        if (m % d == 0) return d;
    for (std::size_t d = kBlockRun - 1; d >= kBlockRun / 2; --d)
        if (m % d == 0) return d;
    for (std::size_t d = 2 * kBlockRun + 1; d <= 4 * kBlockRun; ++d)
        if (m % d == 0) return d;
    return 0;
}

}  // namespace

void mixed_plan(const Kernels& k, std::size_t n, MixedPlan& plan, bool blocked) {
    plan.n = n;
    plan.classes = 1;
    plan.split = 0;
    plan.n1 = plan.inter = plan.work = plan.work_points = 0;
    plan.cols = plan.lanes = 0;
    std::uint32_t radix[kMaxStages];
    plan.count = n > 1 ? factorise(n, radix, k.radix8) : 0;
    // A whole transform of 2 p points, p from 11 to kMaxRadix, or 6 p from
    // 17, runs p first where the set's vectors hold more complexes than the
    // even radix: last, its butterflies would run that many columns in vectors
    // part empty, with twiddles; first, they need none, and the even pass
    // after them reads its own from the constant circle. With vectors as wide
    // as the columns, and in a cofactor's plan (rader_pass), whose passes all
    // have twiddles, factorise's order is the faster.
    if (plan.count == 2 && n <= kSixesMax && radix[1] % 2 == 1 && radix[1] <= kMaxRadix &&
        (radix[0] == 2 ? radix[1] >= 11 : radix[0] == 6 && radix[1] >= 17) &&
        radix[0] % k.complexes != 0)
        std::swap(radix[0], radix[1]);
    // n1, the product of the passes below split, nearest the square root of
    // n, so that both phases' blocks are short.
    int split = 0;
    std::size_t n1 = 1, best = n;
    // The blocked passes are compiled for the radices up to kMaxRadix only.
    for (int i = 0; i < plan.count; ++i)
        if (radix[i] > kMaxRadix) blocked = false;
    for (int i = 0; blocked && i + 1 < plan.count; ++i) {
        n1 *= radix[i];
        if (std::max(n1, n / n1) < best) {
            best = std::max(n1, n / n1);
            split = i + 1;
        }
    }
    n1 = 1;
    for (int i = 0; i < split; ++i) n1 *= radix[i];
    const std::size_t n2 = n / n1;
    // Each phase has two passes or more, and blocks of runs near kBlockRun.
    const std::size_t cols = split >= 2 ? block_run(n2) : 0;
    const std::size_t lanes = split >= 2 ? block_run(n1) : 0;
    if (cols == 0 || lanes == 0 || plan.count - split < 2) split = 0;
    if (split == 0) {
        plan.tw_doubles = lay_out(plan, radix, 0, plan.count, 0);
        return;
    }
    std::size_t offset = lay_out(plan, radix, 0, split, 0);
    offset = lay_out(plan, radix, split, plan.count, offset, true);
    plan.split = split;
    plan.n1 = n1;
    plan.cols = static_cast<std::uint32_t>(cols);
    plan.lanes = static_cast<std::uint32_t>(lanes);
    plan.inter = offset;
    offset = align8(offset + 2 * (n1 + n2 + lanes * n2));
    plan.work_points = std::max(cols * n1, lanes * n2);
    plan.work = offset;
    plan.tw_doubles = offset + 2 * align8(2 * plan.work_points) + align8(2 * n2);
}

void mixed_plan(const Kernels& k, std::size_t n, MixedPlan& plan) {
    mixed_plan(k, n, plan, n >= kBlockedMin);
}

void mixed_plan_of(std::size_t n, const std::uint32_t* radix, int count, MixedPlan& plan) {
    plan.n = n;
    plan.classes = 1;
    plan.split = 0;
    plan.n1 = plan.inter = plan.work = plan.work_points = 0;
    plan.cols = plan.lanes = 0;
    plan.count = count;
    plan.tw_doubles = lay_out(plan, radix, 0, count, 0);
}

namespace {

// to[k] = W^(k step) for count complex values, k step < n/2, from the
// quarter circle from[t] = W^t, t <= n/4, W = e^(-2 pi i / n), n even; past
// the quarter, W^j = -conj W^(n/2 - j), which is exact.
void strided_copy(const double* from, std::size_t n, std::size_t step, std::size_t count,
                  double* to) {
    const std::size_t half = n / 2;
    // 2 k step <= n/2 for k < direct: two counted loops, with no test of the
    // quarter in either, the first copying each root whole.
    const std::size_t direct = std::min(count, half / 2 / step + 1);
    for (std::size_t k = 0; k < direct; ++k)
        std::memcpy(to + 2 * k, from + 2 * k * step, 2 * sizeof(double));
    for (std::size_t k = direct; k < count; ++k) {
        to[2 * k] = -from[2 * (half - k * step)];
        to[2 * k + 1] = from[2 * (half - k * step) + 1];
    }
}

// W_n^t for any t < n from the quarter circle from[j] = W_n^j, j <= n/4
// (n even): W^t = -W^(t - n/2) past the half, and W^j = -conj W^(n/2 - j)
// past the quarter, both exact.
Complex circle_root(const double* from, std::size_t n, std::size_t t) {
    const std::size_t half = n / 2;
    const bool negate = t >= half;
    if (negate) t -= half;
    Complex w = 2 * t <= half ? Complex{from[2 * t], from[2 * t + 1]}
                              : Complex{-from[2 * (half - t)], from[2 * (half - t) + 1]};
    if (negate) w = {-w.re, -w.im};
    return w;
}

// to[i] = W_n^((stride i) mod n), i < count, from the quarter circle from.
void circle_roots(const double* from, std::size_t n, std::size_t stride, std::size_t count,
                  Complex* to) {
    stride %= n;
    for (std::size_t i = 0, t = 0; i < count; ++i) {
        to[i] = circle_root(from, n, t);
        t = t >= n - stride ? t - (n - stride) : t + stride;  // t + stride could overflow
    }
}

// W_big^t for any t, big = r l with r 4 or 8, from the pass's own table
// table[c] = W_big^c, c < l: a quarter turn is -i, and past l an eighth of
// the circle reflects, W^(big/4 - d) = -i conj W^d; all exact.
Complex table_root(const double* table, std::size_t r, std::size_t l, std::size_t t) {
    const std::size_t quarter = r / 4 * l;
    t %= r * l;
    std::size_t a = t / quarter;
    const std::size_t c = t % quarter;
    Complex w;
    if (c < l) {
        w = {table[2 * c], table[2 * c + 1]};
    } else {
        const std::size_t d = quarter - c;  // 0 < d <= l
        const Complex v = d < l ? Complex{table[2 * d], table[2 * d + 1]}
                                : Complex{0.70710678118654752440, -0.70710678118654752440};
        w = {-v.im, -v.re};  // -i conj v
    }
    for (; a > 0; --a) w = {w.im, -w.re};  // times -i
    return w;
}

}  // namespace

void mixed_twiddles(const Kernels& k, const MixedPlan& plan, double* tw, const double* base,
                    std::size_t base_n, std::size_t base_count) {
    if (plan.split != 0) {
        // W_n^(q n1 + t) = W_n2^q W_n^t for t < n1, q < n2; and the lanes'
        // W_n^(k c) for k < lanes, c < n2, from them.
        const std::size_t n = plan.n, n1 = plan.n1, n2 = n / n1, lanes = plan.lanes;
        Complex* lo = reinterpret_cast<Complex*>(tw + plan.inter);
        Complex* hi = lo + n1;
        Complex* lane = hi + n2;
        k.unit_roots(n, n1, lo);
        k.unit_roots(n2, n2, hi);
        for (std::size_t c = 0; c < n2; ++c)
            for (std::size_t j = 0; j < lanes; ++j) {
                const std::size_t e = j * c % n;
                const Complex a = lo[e % n1], b = hi[e / n1];
                lane[lanes * c + j] = {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
            }
    }
    // An odd transform short enough has the constant circle of twice its
    // length to copy from: computing its tables would cost a short call more
    // than its passes do.
    if (base == nullptr && plan.n % 2 == 1) {
        base = fixed_roots(2 * plan.n);
        base_n = 2 * plan.n;
        base_count = base_n;
    }
    for (int i = 0; i < plan.count; ++i) {
        const Stage& st = plan.stage[i];
        const std::size_t r = st.radix, l = st.l, big = r * l;
        // W_big^k = W_base_n^(k base_n / big) when big divides base_n; the
        // indices stay below base_n / r <= base_n / 2. The step is worked
        // out only for a pass that fills a table: its divisions cost a short
        // call more than the rest of this loop.
        const auto copy_step = [&]() -> std::size_t {
            const bool copy = base != nullptr && base_n % 2 == 0 && base_count > base_n / 4;
            return copy && base_n % big == 0 ? base_n / big : 0;
        };
        if (st.fixed != nullptr || l == 1) {
            // read from the constants where the pass runs, or none
        } else if (generic_circle(r, l)) {
            k.unit_roots(big, circle_count(r, l), reinterpret_cast<Complex*>(tw + st.tw));
        } else if (st.fine != 0) {
            // tw[t] = W_big^t, t < fine, and coarse[i] = W_big^(fine i) = W_(big/fine)^i.
            const std::size_t fine = st.fine;
            if (const std::size_t step = copy_step()) {
                strided_copy(base, base_n, step, fine, tw + st.tw);
                strided_copy(base, base_n, step * fine, l / fine, tw + st.coarse);
            } else {
                k.unit_roots(big, fine, reinterpret_cast<Complex*>(tw + st.tw));
                k.unit_roots(big / fine, l / fine, reinterpret_cast<Complex*>(tw + st.coarse));
            }
        } else {
            // W_big^t for t < 2 l where the pass reads W^(2 k) there too: 2 l step
            // < base_n / 2, as takes_evens has r > 4.
            const std::size_t count = st.evens ? 2 * l : l;
            if (const std::size_t step = copy_step()) {
                strided_copy(base, base_n, step, count, tw + st.tw);
            } else {
                k.unit_roots(big, count, reinterpret_cast<Complex*>(tw + st.tw));
            }
        }
        if (st.doubled != 0) {
            // W_big^(2 t), from the base's whole circle where it has one.
            Complex* fine = reinterpret_cast<Complex*>(tw + st.doubled);
            Complex* coarse = reinterpret_cast<Complex*>(tw + st.doubled_coarse);
            const std::size_t count = st.fine != 0 ? st.fine : l;
            if (const std::size_t step = copy_step()) {
                if (st.fine == 0) {
                    // 2 t step < base_n / 2 for t < l: r > 4.
                    strided_copy(base, base_n, 2 * step, l, tw + st.doubled);
                } else {
                    circle_roots(base, base_n, 2 * step, count, fine);
                    circle_roots(base, base_n, 2 * step * st.fine, l / st.fine, coarse);
                }
            } else {
                k.strided_roots(big, 0, 2, count, fine);
                if (st.fine != 0) k.strided_roots(big, 0, 2 * st.fine, l / st.fine, coarse);
            }
        }
        if (st.power_shift != 0) {
            const std::size_t step = copy_step();
            const bool copy = step != 0;
            const std::size_t f = std::size_t{1} << st.power_shift, rows = power_rows(st);
            for (std::size_t q = 1; q < r; ++q) {
                double* fine = tw + st.powers + (q - 1) * power_block(st);
                double* coarse = fine + 2 * f;
                Complex* at = reinterpret_cast<Complex*>(fine);
                Complex* co = reinterpret_cast<Complex*>(coarse);
                // W_big^t = W_base_n^(t step), from the base's quarter circle
                // where it has one, else computed.
                if (copy) {
                    circle_roots(base, base_n, q * step, f, at);
                    circle_roots(base, base_n, q * f * step, rows, co);
                } else if ((r == 4 || r == 8) && st.fine == 0) {
                    const double* table = tw + st.tw;
                    for (std::size_t t = 0; t < f; ++t) at[t] = table_root(table, r, l, q * t);
                    for (std::size_t t = 0; t < rows; ++t)
                        co[t] = table_root(table, r, l, q * f * t);
                } else {
                    k.strided_roots(big, 0, q, f, at);
                    k.strided_roots(big, 0, q * f, rows, co);
                }
            }
        }
        if (has_roots(r)) {
            // cos and sin of 2 pi t / r, from the constants up to kMaxRadix.
            if (const double* constant = radix_roots(r)) {
                for (std::size_t t = 0; t < 2 * r; ++t) tw[st.roots + t] = constant[t];
            } else {
                Complex* roots = reinterpret_cast<Complex*>(tw + st.roots);
                k.unit_roots(r, r, roots);
                for (std::size_t t = 0; t < r; ++t) roots[t].im = -roots[t].im;
            }
        }
    }
}

}  // namespace tarvex

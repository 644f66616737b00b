// The forward DFT of real samples: the one place that decides how a length is
// transformed, the layout of the scratch block, and the real-input packing.
//
// Even n: the n/2 complex values z[j] = x[2j] + i x[2j+1] are transformed,
// and handed on with the roots that unpack them into the n/2 + 1 bins. Odd n:
// pairs of decimated sequences in half-length complex transforms (odd_real.h)
// where that is the cheaper, else the samples as complex values with zero
// imaginary parts.
#include "real_dft.h"

#include <cstdint>

#include "align.h"
#include "bluestein.h"
#include "cost_model.h"
#include "kernels.h"
#include "mixed_radix.h"
#include "odd_real.h"
#include "rader.h"
#include "real_pack.h"
#include "root_table.h"
#include "scratch.h"

namespace tarvex {

namespace {

enum class Method {
    packed,         // even n: mixed radix on n/2 complex values, left packed
    packed_padded,  // even n: Bluestein on n/2 complex values, left packed
    complex,        // odd n: mixed radix on n complex values
    odd_real,       // odd n: half-length transforms of pairs of decimated sequences
    real_padded,    // odd n: Bluestein on the n real values, (n+1)/2 bins
    prime,          // odd prime n: Rader, a real correlation of length n - 1 or padded
    prime_group,    // n = q p, q prime to p: q such correlations and q-point DFTs
};

// The method and the scratch block of one length. The mixed-radix plan, which
// sizes the block, is kept for the run: a short transform would otherwise pay
// for it twice. The padded and prime methods rebuild theirs where they run.
struct Layout {
    Method method = Method::packed;
    std::size_t len = 0;            // length of the complex transform
    std::size_t bins = 0;           // bins it must deliver
    std::size_t buffer = 0;         // doubles in each mixed-radix buffer
    std::size_t doubles = 0;        // the whole scratch block, 0 when too large
    std::size_t group = 0;          // prime_group only: q
    MixedPlan plan;                 // packed and complex; odd_real works in it
    const double* fixed = nullptr;  // packed: the constant unpacking roots, or null
};

// The one place that decides how a length is transformed, and lays out its
// plans for the kernels k: the cheapest of the methods that can serve it, by
// the estimates of cost_model.h. Lengths whose prime factors all have
// dedicated passes (2, 3, 5, 7) always take the passes; a length with a prime
// factor above kMaxRadix cannot.
Layout layout(const Kernels& k, std::size_t n) {
    Layout lay;
    const bool even = n % 2 == 0;
    lay.len = even ? n / 2 : n;
    lay.bins = even ? lay.len : n / 2 + 1;
    const std::size_t bins = lay.bins;
    // Dedicated passes always beat padding, so only other lengths are costed.
    const bool dedicated = mixed_dedicated(lay.len);
    const std::size_t padded = dedicated ? 0 : smooth_length(lay.len + bins);
    const double padded_cost = padded != 0 ? bluestein_cost(padded) : kUnaffordable;
    const bool supported = dedicated || mixed_supported(lay.len);
    if (supported && !even && n >= kOddRealMin) {
        const double odd_cost = odd_real_cost(n);
        if (odd_cost < mixed_cost(n) && (dedicated || odd_cost <= padded_cost)) {
            lay.method = Method::odd_real;
            lay.doubles = odd_real_doubles(k, n, lay.plan);
            return lay;
        }
    }
    if (dedicated || (supported && mixed_cost(lay.len) <= padded_cost)) {
        lay.method = even ? Method::packed : Method::complex;
        mixed_plan(k, lay.len, lay.plan);
        const std::size_t tw = lay.plan.tw_doubles;
        // The unpacking's table of roots also serves the passes; short
        // powers of two read theirs from the constants.
        const std::uint64_t buffer = align8(2 * static_cast<std::uint64_t>(lay.len));
        lay.fixed = even ? fixed_roots(n) : nullptr;
        const bool own_table = even && lay.fixed == nullptr;
        const std::uint64_t table =
            own_table ? align8(2 * static_cast<std::uint64_t>(unpack_roots_count(n))) : 0;
        // When the buffer does not fit a size_t, neither does the block.
        lay.doubles = checked_size(2 * buffer + tw + table);
        lay.buffer = static_cast<std::size_t>(buffer);
        return lay;
    }
    if (!even && rader_applies(n)) {
        const RaderPlan prime = rader_plan(k, n);
        if (rader_cost(prime.conv, n) <= padded_cost) {
            lay.method = Method::prime;
            lay.doubles = rader_doubles(prime);
            return lay;
        }
    }
    if (const std::size_t p = rader_group_prime(n);
        p != 0 && rader_group_cost(correlation_length(p), p, n / p) <= padded_cost) {
        lay.method = Method::prime_group;
        lay.group = n / p;
        lay.doubles = rader_group_doubles(rader_plan(k, p), n / p);
        return lay;
    }
    lay.method = even ? Method::packed_padded : Method::real_padded;
    const std::size_t work = bluestein_doubles(bluestein_plan(k, lay.len, bins));
    if (work == 0) return lay;
    // Unpacking needs its own table of W_n^k, k <= n/4.
    lay.doubles =
        checked_size(work + (even ? align8(2 * static_cast<std::uint64_t>(lay.len / 2 + 1)) : 0));
    return lay;
}

}  // namespace

RealTransform real_dft(const Kernels& k, const double* x, std::size_t n, void** block) {
    *block = nullptr;
    if (n == 0) return {};
    Layout lay = layout(k, n);
    if (lay.doubles == 0 || lay.doubles > SIZE_MAX / sizeof(double)) return {};
    *block = scratch_alloc(lay.doubles * sizeof(double));
    if (*block == nullptr) return {};
    double* work = static_cast<double*>(*block);
    double* z = nullptr;
    const double* roots = nullptr;
    // The mixed-radix methods' two buffers and their twiddles.
    double* a = work;
    double* b = work + lay.buffer;
    double* tw = work + 2 * lay.buffer;
    switch (lay.method) {
        case Method::packed: {
            const double* table = lay.fixed;
            if (table == nullptr) {
                double* own = tw + lay.plan.tw_doubles;
                unpack_roots(k, n, own);
                table = own;
            }
            mixed_twiddles(k, lay.plan, tw, table, n, unpack_roots_count(n));
            z = k.run_mixed(lay.plan, tw, x, a, b);
            roots = table;
            break;
        }
        case Method::complex:
            mixed_twiddles(k, lay.plan, tw);
            for (std::size_t j = 0; j < n; ++j) {
                a[2 * j] = x[j];
                a[2 * j + 1] = 0.0;
            }
            z = k.run_mixed(lay.plan, tw, a, a, b);
            break;
        case Method::odd_real:
            z = odd_real_run(k, x, n, work, lay.plan);
            break;
        case Method::packed_padded:
        case Method::real_padded: {
            const BluesteinPlan plan = bluestein_plan(k, lay.len, lay.bins);
            const bool even = lay.method == Method::packed_padded;
            z = bluestein_run(k, plan, x, even, work);
            if (even) {
                double* table = work + bluestein_doubles(plan);
                unpack_roots(k, n, table);
                roots = table;
            }
            break;
        }
        case Method::prime:
            z = rader_run(k, rader_plan(k, n), x, work);
            break;
        case Method::prime_group:
            z = rader_group_run(k, rader_plan(k, n / lay.group), lay.group, x, work);
            break;
    }
    return {reinterpret_cast<const Complex*>(z), reinterpret_cast<const Complex*>(roots)};
}

}  // namespace tarvex

// The spectrum of real samples: each method's run of a length (which method,
// method_choice.cpp decides), where its working memory lies, and the
// real-input packing.
//
// Short n whose primes are at most 13 (short_dft.h): a straight-line
// transform of the real samples, and the per-bin pass from it, on the stack.
//
// Even n: the n/2 complex values z[j] = x[2j] + i x[2j+1] are transformed,
// and unpacked with the roots W_n^k into the n/2 + 1 bins. Odd n: pairs of
// decimated sequences in half-length complex transforms (odd_real.h) where
// that is the cheaper, else the samples as complex values with zero
// imaginary parts.
//
// The memory. spectrum and frequency, n doubles each, are the call's to use
// until it returns, so the radix passes work in them. The passes of an n/2
// point transform alternate between two buffers of n doubles, which leaves
// no room for their tables; short ones keep those on the stack. A long one
// runs instead as R transforms of n/2R points (R the radix of its last pass),
// one for each residue class mod R of its input, each in its place in
// frequency with a buffer of its own size in spectrum; the last pass, which
// reads and writes the same positions, then runs in place. These are the
// same passes on the same values as the whole transform, so the bits are the
// same. The unpacking roots lie in the upper half of spectrum, and the
// per-bin pass writes each bin once the values under its place are read
// (Kernels::write_packed_shared).
//
// Odd lengths as real transforms by levels (odd_real.h) leave their bins
// over the spectrum but the last, bin (n-1)/2, which is kept apart so that
// the rest fit n - 1 doubles (Kernels::write_bins_over), with the levels'
// working memory in frequency. Groups of prime-length correlations work in
// spectrum, one sequence at a time, keep each correlation in frequency, and
// leave their bins over the spectrum in the same way; a large prime's pass
// ends in frequency, as the radix passes do, its tables in spectrum. What
// does not fit the outputs (the complex odd transforms, the primes'
// correlations, the padded transforms, the groups and prime passes of short
// cofactors) comes from the heap, all of it before anything is written.
//
// From kBlockedPackedMin points the even lengths' plan runs its passes in
// blocked phases (MixedPlan::split), whose stages cannot be run apart: it
// runs whole, from the samples into frequency, with its twiddles and working
// space in the lower half of spectrum, below the roots (in the heap when they
// do not fit there).
#include "real_dft.h"

#include <algorithm>
#include <cstdint>

#include "align.h"
#include "bluestein.h"
#include "cost_model.h"
#include "kernels.h"
#include "method_choice.h"
#include "mixed_radix.h"
#include "odd_real.h"
#include "rader.h"
#include "rader_pass.h"
#include "rader_pass_classes.h"
#include "rader_split.h"
#include "real_pack.h"
#include "root_table.h"
#include "scratch.h"
#include "short_dft.h"
#include "short_pair.h"
#include "short_prime.h"

namespace tarvex {

namespace {

// The method and the heap block of one length. The mixed-radix plan, which
// sizes the block, is kept for the run: a short transform would otherwise pay
// for it twice. The padded and prime methods rebuild theirs where they run.
// (odd_real: doubles is its working memory, in frequency where it fits.)
struct Layout {
    Method method = Method::packed;
    std::size_t len = 0;            // length of the complex transform
    std::size_t bins = 0;           // bins it must deliver
    std::size_t doubles = 0;        // padded and prime: the heap block, 0 when too large
    std::size_t group = 0;          // prime_group, short_group and short_pair only: q
    MixedPlan plan;                 // packed and complex; odd_real works in it
    const double* fixed = nullptr;  // packed: the constant unpacking roots, or null
};

// The plans and the heap block of n by the method m, which can serve it.
Layout layout(const Kernels& k, std::size_t n, Method m) {
    Layout lay;
    const bool even = n % 2 == 0;
    lay.method = m;
    lay.len = even ? n / 2 : n;
    lay.bins = even ? lay.len : n / 2 + 1;
    switch (m) {
        case Method::odd_real:
            lay.doubles = odd_real_doubles(k, n, lay.plan);
            return lay;
        case Method::packed:
        case Method::complex:
            // The residue-class runs of the outputs below need a plain plan; a
            // blocked one runs whole, for even lengths from kBlockedPackedMin.
            // (Odd lengths that long take odd_real, whose levels plan their own.)
            mixed_plan(k, lay.len, lay.plan, even && lay.len >= kBlockedPackedMin);
            // The unpacking's table of roots also serves the passes; short
            // lengths read theirs from the constants (unpack_table).
            lay.fixed = even ? unpack_table(n) : nullptr;
            return lay;
        case Method::prime:
        case Method::short_prime:
        case Method::straight:
        case Method::packed_rader:
            return lay;
        case Method::short_pair:
            lay.group = short_pair_factor(n);
            return lay;
        case Method::short_group:
            lay.group = short_group_factor(n);
            return lay;
        case Method::prime_group:
            lay.group = n / rader_group_prime(n);
            return lay;
        case Method::packed_padded:
        case Method::real_padded:
            break;
    }
    const std::size_t work = bluestein_doubles(bluestein_plan(k, lay.len, lay.bins));
    if (work == 0) return lay;
    // Unpacking needs its own table of W_n^k, k <= n/4.
    lay.doubles =
        checked_size(work + (even ? align8(2 * static_cast<std::uint64_t>(lay.len / 2 + 1)) : 0));
    return lay;
}

// Tables of short transforms live on the stack, and the transform itself when
// it fits too: at most this many doubles, 16 KiB, well inside the smallest
// stacks that hosts give their threads.
constexpr std::size_t kStackDoubles = 2048;

// A block from scratch_alloc, released when it goes; get() is null when
// there is none.
class HeapBlock {
public:
    HeapBlock() = default;
    explicit HeapBlock(std::uint64_t doubles) noexcept { take(doubles); }
    ~HeapBlock() { scratch_free(block_); }
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;

    // Takes a block of the given doubles; false when it cannot be had.
    bool take(std::uint64_t doubles) noexcept {
        if (doubles != 0 && doubles <= SIZE_MAX / sizeof(double))
            block_ = scratch_alloc(static_cast<std::size_t>(doubles) * sizeof(double));
        return block_ != nullptr;
    }
    double* get() const { return static_cast<double*>(block_); }

private:
    void* block_ = nullptr;
};

// in[t] = (x[q + r t], 0) for t < count.
void gather(const double* x, std::size_t q, std::size_t r, std::size_t count, double* in) {
    const double* from = x + q;
    for (std::size_t t = 0; t < count; ++t) {
        in[2 * t] = from[r * t];
        in[2 * t + 1] = 0.0;
    }
}

// The passes of plan before its last, which transform one residue class mod
// R of the input, n/R values, R the radix of the last pass. Their twiddles
// are the first lead_doubles(plan) of plan's table.
MixedPlan leading_passes(const MixedPlan& plan) {
    MixedPlan lead = plan;
    lead.count = plan.count - 1;
    lead.n = plan.n / plan.stage[lead.count].radix;
    lead.tw_doubles = plan.stage[lead.count].tw;
    return lead;
}

// The leading passes on each residue class mod r of the input, apart, with
// tw their twiddles and buffer room for one class: class q ends at
// out + 2 q lead.n, in the order the last pass reads them.
//
// Paired input (the complex values x[2i] + i x[2i+1]): the first pass runs
// over all classes at once, reading x in order, and writes each class's part
// of out; the passes after it alternate with the buffer, the class's last
// one in place when that brings it back. Real input is gathered into complex
// values, a class at a time.
void run_classes(const Kernels& k, const MixedPlan& lead, double* tw, std::size_t r,
                 const double* x, bool paired, double* out, double* buffer) {
    if (!paired) {
        for (std::size_t q = 0; q < r; ++q) {
            double* dst = out + 2 * lead.n * q;
            // The first pass writes the buffer that does not hold its input,
            // and the passes alternate, so that the last one writes dst.
            double* in = lead.count % 2 == 1 ? buffer : dst;
            gather(x, q, r, lead.n, in);
            k.run_mixed(lead, tw, in, dst, buffer);
        }
        return;
    }
    MixedPlan first = plan_passes(lead, 0, 1, r * lead.n);
    first.classes = r;
    k.run_mixed(first, tw, x, out, out);
    if (lead.count == 1) return;
    const MixedPlan middle = plan_passes(lead, 1, lead.count - 2, lead.n);
    const MixedPlan last = plan_passes(lead, lead.count - 1, 1, lead.n);
    for (std::size_t q = 0; q < r; ++q) {
        double* dst = out + 2 * lead.n * q;
        const double* at = middle.count > 0 ? k.run_mixed(middle, tw, dst, dst, buffer) : dst;
        k.run_mixed(last, tw, at, dst, at == dst ? dst : buffer);
    }
}

// Even n by a blocked plan (from kBlockedPackedMin points): the whole plan from
// x into frequency, its table in spectrum below the roots where it fits.
bool blocked_packed_spectrum(const Kernels& k, const Layout& lay, const double* x, std::size_t n,
                             double rate, SpectrumKind kind, double* spectrum, double* frequency) {
    const MixedPlan& plan = lay.plan;
    const std::size_t m = lay.len;
    const std::size_t table = lay.fixed == nullptr ? 2 * unpack_roots_count(n) : 0;
    const bool fits = plan.tw_doubles <= (table != 0 ? m - 2 : n);
    const HeapBlock heap(fits ? 0 : plan.tw_doubles);
    if (!fits && heap.get() == nullptr) return false;
    double* tw = fits ? spectrum : heap.get();
    const double* roots = lay.fixed;
    if (roots == nullptr) {
        double* own = spectrum + (m - 2);
        unpack_roots(k, n, own);
        roots = own;
    }
    mixed_twiddles(k, plan, tw, roots, n, unpack_roots_count(n));
    k.run_mixed(plan, tw, x, frequency, frequency);  // a blocked plan writes only a
    k.write_packed_shared(reinterpret_cast<const Complex*>(frequency),
                          reinterpret_cast<const Complex*>(roots), static_cast<std::uint32_t>(n),
                          rate, kind, spectrum, frequency);
    return true;
}

// Even n by radix passes: the transform ends in frequency, the roots below
// it, and the per-bin pass writes bins 0 .. n/2 to spectrum.
bool packed_spectrum(const Kernels& k, const Layout& lay, const double* x, std::size_t n,
                     double rate, SpectrumKind kind, double* spectrum, double* frequency) {
    const MixedPlan& plan = lay.plan;
    const std::size_t m = lay.len;
    const std::uint32_t nos = static_cast<std::uint32_t>(n);
    const std::size_t table = lay.fixed == nullptr ? 2 * unpack_roots_count(n) : 0;
    const std::size_t tw_room = align8(plan.tw_doubles);
    const double* roots = lay.fixed;
    const Complex* z = reinterpret_cast<const Complex*>(frequency);
    if (plan.count < 2 || tw_room + table <= kStackDoubles) {
        alignas(64) double stack[kStackDoubles];
        if (roots == nullptr) {
            unpack_roots(k, n, stack + tw_room);
            roots = stack + tw_room;
        }
        mixed_twiddles(k, plan, stack, roots, n, unpack_roots_count(n));
        const std::size_t used = tw_room + align8(table);
        if (used + n <= kStackDoubles) {
            // The last pass writes the stack, so that the per-bin pass writes
            // both outputs in one sweep: the passes alternate between the
            // stack and spectrum from the first, which writes the stack when
            // their count is odd. The plan runs whole, as it is: copies of
            // its parts would cost a short call a tenth of its time.
            double* own = stack + used;
            const bool odd = plan.count % 2 == 1 || plan.count == 0;
            k.run_mixed(plan, stack, x, odd ? own : spectrum, odd ? spectrum : own);
            k.write_packed_bins(reinterpret_cast<const Complex*>(own),
                                reinterpret_cast<const Complex*>(roots), nos, rate, kind, spectrum,
                                frequency);
            return true;
        }
        // The passes alternate from the first, which reads x, so that the
        // last one writes frequency.
        const bool odd = plan.count % 2 == 1 || plan.count == 0;
        k.run_mixed(plan, stack, x, odd ? frequency : spectrum, odd ? spectrum : frequency);
        if (nos >= 256) {
            k.write_packed_shared(z, reinterpret_cast<const Complex*>(roots), nos, rate, kind,
                                  spectrum, frequency);
        } else {
            k.write_packed_bins(z, reinterpret_cast<const Complex*>(roots), nos, rate, kind,
                                spectrum, nullptr);
            k.write_bins(nullptr, nos, rate, kind, frequency, frequency);  // the frequencies
        }
        return true;
    }
    // The roots fill spectrum from m - 2 to its end; below them the buffer
    // and the leading passes' twiddles, and later the last pass's, when
    // they fit.
    const MixedPlan lead = leading_passes(plan), last = last_pass(plan);
    const std::size_t buffer = align8(2 * lead.n);
    const std::size_t work = std::max(buffer + lead.tw_doubles, last.tw_doubles);
    // The tables start on a cache line, so that the passes' vector loads of
    // them never straddle two; spectrum is only as aligned as the caller's.
    const std::size_t skip = line_skip(spectrum);
    const bool fits = skip + work <= (table != 0 ? m - 2 : n);
    const HeapBlock heap(fits ? 0 : work);
    if (!fits && heap.get() == nullptr) return false;
    double* base = fits ? spectrum + skip : heap.get();
    if (roots == nullptr) {
        double* own = spectrum + (m - 2);
        unpack_roots(k, n, own);
        roots = own;
    }
    mixed_twiddles(k, lead, base + buffer, roots, n, unpack_roots_count(n));
    run_classes(k, lead, base + buffer, last.stage[0].radix, x, true, frequency, base);
    mixed_twiddles(k, last, base, roots, n, unpack_roots_count(n));
    k.run_mixed(last, base, frequency, frequency, frequency);
    k.write_packed_shared(z, reinterpret_cast<const Complex*>(roots), nos, rate, kind, spectrum,
                          frequency);
    return true;
}

// Odd n by radix passes on n complex values, which fit neither output: the
// transform in a heap block of its own size, the passes' other buffer in
// spectrum and their twiddles in frequency. Short ones on the stack.
bool complex_spectrum(const Kernels& k, const Layout& lay, const double* x, std::size_t n,
                      double rate, SpectrumKind kind, double* spectrum, double* frequency) {
    const MixedPlan& plan = lay.plan;
    const std::uint32_t nos = static_cast<std::uint32_t>(n);
    const std::uint64_t values = align8(2 * static_cast<std::uint64_t>(n));
    if (plan.count < 2 || 2 * values + plan.tw_doubles <= kStackDoubles) {
        alignas(64) double stack[kStackDoubles];
        double* a = stack;
        double* b = stack + values;
        double* tw = b + values;
        mixed_twiddles(k, plan, tw);
        for (std::size_t j = 0; j < n; ++j) {
            a[2 * j] = x[j];
            a[2 * j + 1] = 0.0;
        }
        const double* z = k.run_mixed(plan, tw, a, a, b);
        k.write_bins(reinterpret_cast<const Complex*>(z), nos, rate, kind, spectrum, frequency);
        return true;
    }
    // The leading passes' buffer in spectrum, all the twiddles in frequency.
    const MixedPlan lead = leading_passes(plan), last = last_pass(plan);
    const bool tw_fits = plan.tw_doubles <= n;
    const HeapBlock heap(values + (tw_fits ? 0 : plan.tw_doubles));
    if (heap.get() == nullptr) return false;
    double* tw = tw_fits ? frequency : heap.get() + values;
    mixed_twiddles(k, plan, tw);
    run_classes(k, lead, tw, last.stage[0].radix, x, false, heap.get(), spectrum);
    k.run_mixed(last, tw + plan.stage[plan.count - 1].tw, heap.get(), heap.get(), heap.get());
    k.write_bins(reinterpret_cast<const Complex*>(heap.get()), nos, rate, kind, spectrum,
                 frequency);
    return true;
}

// Places count pieces of the given sizes (one of 0 takes no room): those from first_shared
// on in the outputs of n doubles each where they fit, first come first
// served, the rest in one heap block, so that a fresh mapping (in huge pages
// when large, scratch.cpp) is made once if at all. False when the block
// cannot be had.
bool place_pieces(const std::size_t* sizes, int count, int first_shared, std::size_t n,
                  double* spectrum, double* frequency, HeapBlock& heap, double** at) {
    double* const outputs[2] = {spectrum, frequency};
    std::size_t used[2] = {0, 0};
    std::uint64_t heap_doubles = 0;
    for (int i = 0; i < count; ++i) {
        at[i] = nullptr;
        for (int o = 0; o < 2 && i >= first_shared && at[i] == nullptr; ++o) {
            if (sizes[i] > n - used[o]) continue;
            at[i] = outputs[o] + used[o];
            used[o] = std::min(n, align8(used[o] + sizes[i]));
        }
        if (at[i] == nullptr) heap_doubles += align8(std::uint64_t{sizes[i]});
    }
    if (heap_doubles != 0 && !heap.take(heap_doubles)) return false;
    double* next = heap.get();
    for (int i = 0; i < count; ++i) {
        if (at[i] != nullptr) continue;
        at[i] = next;
        next += align8(sizes[i]);
    }
    return true;
}

// An odd prime by Rader's algorithm, in halves where split_applies
// (rader_split.h). The parts that take the bins, which are longer than n,
// come from the heap; the other pieces go to the outputs where they fit.
bool prime_spectrum(const Kernels& k, const double* x, std::size_t n, double rate,
                    SpectrumKind kind, double* spectrum, double* frequency) {
    HeapBlock heap;
    const double* z = nullptr;
    if (split_applies(n)) {
        const SplitPlan plan = split_plan(k, n);
        std::size_t sizes[SplitPieces::count];
        SplitPieces::sizes(plan, sizes);
        SplitPieces pieces{};
        if (sizes[0] == 0 || !place_pieces(sizes, SplitPieces::count, SplitPieces::buffer, n,
                                           spectrum, frequency, heap, pieces.at))
            return false;
        z = split_run(k, plan, x, pieces);
    } else {
        const RaderPlan plan = rader_plan(k, n);
        std::size_t sizes[RaderPieces::count];
        RaderPieces::sizes(plan, sizes);
        RaderPieces pieces{};
        if (sizes[0] == 0 || !place_pieces(sizes, RaderPieces::count, RaderPieces::third, n,
                                           spectrum, frequency, heap, pieces.at))
            return false;
        z = rader_run(k, plan, x, pieces);
    }
    k.write_bins(reinterpret_cast<const Complex*>(z), static_cast<std::uint32_t>(n), rate, kind,
                 spectrum, frequency);
    return true;
}

// Odd n as a real transform (odd_real.h): the bins over the spectrum, the
// last apart, and the levels' working memory in frequency, or in the heap
// when it does not fit there.
bool odd_real_spectrum(const Kernels& k, const Layout& lay, const double* x, std::size_t n,
                       double rate, SpectrumKind kind, double* spectrum, double* frequency) {
    const bool fits = lay.doubles <= n;
    const HeapBlock heap(fits ? 0 : lay.doubles);
    if (!fits && heap.get() == nullptr) return false;
    MixedPlan levels;  // odd_real_run's room for the plans of its levels
    Complex top;
    odd_real_run(k, x, n, spectrum, top, fits ? frequency : heap.get(), levels);
    k.write_bins_over(top, static_cast<std::uint32_t>(n), rate, kind, spectrum, frequency);
    return true;
}

// A group of prime-length correlations, in the outputs where it fits there
// (rader_group_in_outputs) but for its small tables, on the stack for short
// groups; else the samples' sequences in spectrum, the tables in frequency
// where they fit, the correlations and the bins in the heap.
bool group_spectrum(const Kernels& k, const Layout& lay, const double* x, std::size_t n,
                    double rate, SpectrumKind kind, double* spectrum, double* frequency) {
    const RaderPlan plan = rader_plan(k, n / lay.group);
    // Its small tables on the stack, or in a heap block of their own.
    const std::size_t small = group_outputs_doubles(k, plan, lay.group, spectrum);
    if (small != 0) {
        alignas(64) double stack[kStackDoubles];
        const HeapBlock heap(small <= kStackDoubles ? 0 : small);
        if (small > kStackDoubles && heap.get() == nullptr) return false;
        double top[2];
        rader_group_in_outputs(k, plan, lay.group, x, spectrum, frequency,
                               small <= kStackDoubles ? stack : heap.get(), top);
        k.write_bins_over({top[0], top[1]}, static_cast<std::uint32_t>(n), rate, kind, spectrum,
                          frequency);
        return true;
    }
    std::size_t sizes[GroupPieces::count];
    GroupPieces::sizes(k, plan, lay.group, sizes);
    if (sizes[GroupPieces::parts] == 0) return false;
    const bool fits = sizes[GroupPieces::tables] <= n;
    const std::uint64_t parts = align8(std::uint64_t{sizes[GroupPieces::parts]});
    const HeapBlock heap(parts + (fits ? 0 : sizes[GroupPieces::tables]));
    if (heap.get() == nullptr) return false;
    GroupPieces pieces{};
    pieces.at[GroupPieces::parts] = heap.get();
    pieces.at[GroupPieces::tables] = fits ? frequency : heap.get() + parts;
    pieces.at[GroupPieces::samples] = spectrum;
    const double* z = rader_group_run(k, plan, lay.group, x, pieces);
    k.write_bins(reinterpret_cast<const Complex*>(z), static_cast<std::uint32_t>(n), rate, kind,
                 spectrum, frequency);
    return true;
}

// A short odd prime by its direct correlation, every table on the stack.
bool short_prime_spectrum(const Kernels& k, const double* x, std::size_t n, double rate,
                          SpectrumKind kind, double* spectrum, double* frequency) {
    Complex half[kShortPrimeMax / 2 + 1];
    short_prime_run(k, x, n, half);
    k.write_bins(half, static_cast<std::uint32_t>(n), rate, kind, spectrum, frequency);
    return true;
}

// A short q p by q direct correlations, every table on the stack.
bool short_group_spectrum(const Kernels& k, const Layout& lay, const double* x, std::size_t n,
                          double rate, SpectrumKind kind, double* spectrum, double* frequency) {
    Complex half[kShortGroupLength / 2 + 1];
    short_group_run(k, x, lay.group, n / lay.group, half);
    k.write_bins(half, static_cast<std::uint32_t>(n), rate, kind, spectrum, frequency);
    return true;
}

// Even n by a large prime's first pass (rader_pass_classes.h): the
// transform into frequency with its work memory in spectrum, on a cache line
// (in the heap where it does not fit), then the unpacking roots from m - 2
// in spectrum (on the stack below 256 bins, where they cannot lie there).
bool rader_pass_spectrum(const Kernels& k, const Layout& lay, const double* x, std::size_t n,
                         double rate, SpectrumKind kind, double* spectrum, double* frequency) {
    const std::size_t m = lay.len;
    RaderPass plan;
    rader_pass_plan(k, m, rader_pass_prime(m), plan);
    const std::size_t work = rader_pass_classes_doubles(plan);
    if (work == 0) return false;
    const std::size_t skip = line_skip(spectrum);
    const bool fits = skip + work <= n;
    const HeapBlock heap(fits ? 0 : work);
    if (!fits && heap.get() == nullptr) return false;
    rader_pass_classes(k, plan, x, fits ? spectrum + skip : heap.get(), frequency);
    constexpr std::size_t kSharedMin = 256;
    alignas(64) double stack[kSharedMin / 2 + 2];
    double* roots = n >= kSharedMin ? spectrum + (m - 2) : stack;
    unpack_roots(k, n, roots);
    k.write_packed_shared(reinterpret_cast<const Complex*>(frequency),
                          reinterpret_cast<const Complex*>(roots), static_cast<std::uint32_t>(n),
                          rate, kind, spectrum, frequency);
    return true;
}

// The padded methods, in one heap block.
bool padded_spectrum(const Kernels& k, const Layout& lay, const double* x, std::size_t n,
                     double rate, SpectrumKind kind, double* spectrum, double* frequency) {
    const HeapBlock heap(lay.doubles);
    if (heap.get() == nullptr) return false;
    double* work = heap.get();
    const double* z = nullptr;
    const double* roots = nullptr;
    switch (lay.method) {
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
        default:
            return false;
    }
    const std::uint32_t nos = static_cast<std::uint32_t>(n);
    if (roots != nullptr)
        k.write_packed_bins(reinterpret_cast<const Complex*>(z),
                            reinterpret_cast<const Complex*>(roots), nos, rate, kind, spectrum,
                            frequency);
    else
        k.write_bins(reinterpret_cast<const Complex*>(z), nos, rate, kind, spectrum, frequency);
    return true;
}

// The spectrum of n by the layout lay.
bool run(const Kernels& k, const Layout& lay, const double* x, std::size_t n, double rate,
         SpectrumKind kind, double* spectrum, double* frequency) {
    switch (lay.method) {
        case Method::packed:
            if (lay.plan.split != 0)
                return blocked_packed_spectrum(k, lay, x, n, rate, kind, spectrum, frequency);
            return packed_spectrum(k, lay, x, n, rate, kind, spectrum, frequency);
        case Method::complex:
            return complex_spectrum(k, lay, x, n, rate, kind, spectrum, frequency);
        case Method::prime:
            return prime_spectrum(k, x, n, rate, kind, spectrum, frequency);
        case Method::odd_real:
            return odd_real_spectrum(k, lay, x, n, rate, kind, spectrum, frequency);
        case Method::short_prime:
            return short_prime_spectrum(k, x, n, rate, kind, spectrum, frequency);
        case Method::straight:
            k.write_short(x, static_cast<std::uint32_t>(n), rate, kind, spectrum, frequency);
            return true;
        case Method::short_group:
            return short_group_spectrum(k, lay, x, n, rate, kind, spectrum, frequency);
        case Method::short_pair:
            short_pair_spectrum(k, x, n, lay.group, rate, kind, spectrum, frequency);
            return true;
        case Method::prime_group:
            return group_spectrum(k, lay, x, n, rate, kind, spectrum, frequency);
        case Method::packed_rader:
            return rader_pass_spectrum(k, lay, x, n, rate, kind, spectrum, frequency);
        default:
            return padded_spectrum(k, lay, x, n, rate, kind, spectrum, frequency);
    }
}

}  // namespace

bool real_spectrum_by(const Kernels& k, Method m, const double* x, std::size_t n,
                      double samplingFrequency, SpectrumKind kind, double* spectrum,
                      double* frequency) {
    if (n == 0 || method_cost(k, n, m) >= kUnaffordable) return false;
    return run(k, layout(k, n, m), x, n, samplingFrequency, kind, spectrum, frequency);
}

bool real_spectrum(const Kernels& k, const double* x, std::size_t n, double samplingFrequency,
                   SpectrumKind kind, double* spectrum, double* frequency) {
    if (n == 0) return false;
    return run(k, layout(k, n, choose(k, n)), x, n, samplingFrequency, kind, spectrum, frequency);
}

}  // namespace tarvex

// The split correlation. With y[b] = x[g^b] - level and theta_j =
// 2 pi g^j / p, for a < H = (p - 1) / 2
//   X[g^a] = x[0] + C[a] - i S[a],
//   C[a] = sum_b (y[b] + y[b+H]) cos theta_(a+b),
//   S[a] = sum_b (y[b] - y[b+H]) sin theta_(a+b),   b < H,
// since g^(b + H) = -g^b mod p shares the cosine and negates the sine. Each
// is a linear correlation of H samples with 2H - 1 angles, which a cyclic one
// of any length M >= 2H - 1 gives with the samples padded by zeros: three
// half-length real transforms, as rader.cpp does for the whole. The cosines'
// half runs first and keeps its result apart, so that the sines' reuses
// its parts.
//
// From kSplitClassesMin up, each transform runs without a second buffer of
// its own size: the passes before the last on each residue class mod R of
// its input apart (R the last pass's radix), in a buffer of one class, each
// choosing its loops and twiddles as for the whole (Stage::share), and then
// the last pass in place: the same bits as the whole plan. A transform of
// the samples gathers each class from the h samples themselves, so that two
// parts serve a correlation: the angles' input, then the samples'
// transform, in one; the angles' transform, then the inverse, in the other.
#include "rader_split.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "align.h"
#include "bluestein.h"
#include "kernels.h"
#include "mixed_radix.h"
#include "number_theory.h"
#include "rader.h"
#include "rader_permute.h"
#include "real_pack.h"

namespace tarvex {

bool split_applies(std::size_t p) { return p >= kSplitMin && correlation_length(p) != p - 1; }

std::size_t split_length(std::size_t p) { return smooth_length(p - 2); }

SplitPlan split_plan(const Kernels& k, std::size_t p) {
    SplitPlan plan;
    plan.p = p;
    plan.generator = smallest_generator(p);
    plan.conv = split_length(p);
    if (plan.conv != 0) plan.half = mixed_plan(k, plan.conv / 2);
    // A blocked plan (from kBlockedMin points: primes from about 1.3 million)
    // is no chain of plain passes that a residue class can run alone; it
    // keeps the three parts.
    plan.by_classes = p >= kSplitClassesMin && plan.half.count >= 2 && plan.half.split == 0;
    return plan;
}

namespace {

// A plan of two passes or more as runs of its residue classes: lead, the
// passes before the last, on one class of points = n / classes values;
// first, its first pass over every class at once; middle and tail, its
// passes after that; last, the last pass over all n points.
struct ClassRuns {
    MixedPlan lead, first, middle, tail, last;
    std::size_t classes, points;
};

void class_runs(const MixedPlan& plan, ClassRuns& c) {
    const int count = plan.count;
    c.classes = plan.stage[count - 1].radix;
    c.points = plan.n / c.classes;
    c.lead = plan_passes(plan, 0, count - 1, c.points);
    for (int i = 0; i < c.lead.count; ++i) c.lead.stage[i].share = plan.stage[count - 1].radix;
    c.first = plan_passes(plan, 0, 1, plan.n);
    c.first.classes = c.classes;
    c.middle = plan_passes(c.lead, 1, count > 3 ? count - 3 : 0, c.points);
    c.tail = plan_passes(c.lead, count - 2, 1, c.points);
    c.last = plan_passes(plan, count - 1, 1, plan.n);
}

// The transform of the real values s[0 .. h-1], then zeros, taken as
// complex pairs, into dst: each class gathered from s.
void run_gathered(const Kernels& k, const ClassRuns& c, double* tw, const double* s, std::size_t h,
                  double* dst, double* buffer) {
    for (std::size_t q = 0; q < c.classes; ++q) {
        double* out = dst + 2 * c.points * q;
        // The first pass writes the buffer that does not hold its input, and
        // the passes alternate, so that the last one writes out.
        double* in = c.lead.count % 2 == 1 ? buffer : out;
        for (std::size_t t = 0, i = 2 * q; t < c.points; ++t, i += 2 * c.classes) {
            in[2 * t] = i < h ? s[i] : 0.0;
            in[2 * t + 1] = i + 1 < h ? s[i + 1] : 0.0;
        }
        k.run_mixed(c.lead, tw, in, out, buffer);
    }
    k.run_mixed(c.last, tw, dst, dst, dst);
}

// The transform of the complex values at src, which it spends, into dst:
// the first pass over all classes, reading src in order, then each class's
// passes with the buffer, its last one in place when that brings it back.
void run_classes(const Kernels& k, const ClassRuns& c, double* tw, const double* src, double* dst,
                 double* buffer) {
    k.run_mixed(c.first, tw, src, dst, dst);
    if (c.lead.count > 1) {
        for (std::size_t q = 0; q < c.classes; ++q) {
            double* out = dst + 2 * c.points * q;
            const double* at =
                c.middle.count > 0 ? k.run_mixed(c.middle, tw, out, out, buffer) : out;
            k.run_mixed(c.tail, tw, at, out, at == out ? out : buffer);
        }
    }
    k.run_mixed(c.last, tw, dst, dst, dst);
}

// ker[0 .. 2h - 2] from half[0 .. h-1] (which may be ker itself), the second
// half as second says: cos theta_(j+h) = cos theta_j and sin theta_(j+h) =
// -sin theta_j; then 0 up to m.
void spread(const double* half, std::size_t h, double second, std::size_t m, double* ker) {
    for (std::size_t j = 0; j + 1 < h; ++j) {
        ker[j + h] = second * half[j];
        ker[j] = half[j];
    }
    ker[h - 1] = half[h - 1];
    std::fill(ker + (2 * h - 1), ker + m, 0.0);
}

// The correlation of the samples in seq, h of them and then zeros, with the
// angles in ker, both of m values. The angles' transform alternates with
// spare, the samples' with whichever part that left free, and the inverse
// with the angles' part. Returns the part that holds the result; sum, where
// not null, gets the sum of the samples.
double* correlate(const Kernels& k, const SplitPlan& plan, double* seq, double* ker, double* spare,
                  const double* roots, double* tw, double* sum) {
    const std::size_t m = plan.conv;
    double* kf = k.run_mixed(plan.half, tw, ker, ker, spare);
    double* sf = k.run_mixed(plan.half, tw, seq, seq, kf == ker ? spare : ker);
    if (sum != nullptr) *sum = sf[0] + sf[1];
    k.correlation_spectrum(sf, kf, m, roots, sf);
    return k.run_mixed(plan.half, tw, sf, sf, kf);
}

// The same in two parts by residue classes, the samples seq, h of them, then
// zeros, gathered from where they lie: the angles in ker (m values), which it
// spends; other takes the angles' transform and then the result, ker the
// samples' transform.
void correlate_by_classes(const Kernels& k, const SplitPlan& plan, const ClassRuns& c,
                          const double* seq, double* ker, double* other, double* buffer,
                          const double* roots, double* tw, double* sum) {
    const std::size_t h = (plan.p - 1) / 2;
    run_classes(k, c, tw, ker, other, buffer);
    run_gathered(k, c, tw, seq, h, ker, buffer);
    if (sum != nullptr) *sum = ker[0] + ker[1];
    k.correlation_spectrum(ker, other, plan.conv, roots, ker);
    run_classes(k, c, tw, ker, other, buffer);
}

}  // namespace

void SplitPieces::sizes(const SplitPlan& plan, std::size_t* doubles) {
    for (int i = 0; i < count; ++i) doubles[i] = 0;
    if (plan.conv == 0) return;
    const std::size_t h = (plan.p - 1) / 2;
    const std::uint64_t part = align8(std::uint64_t{plan.conv} + 2);  // >= p + 1, the bins
    const std::uint64_t buffer =
        plan.by_classes
            ? align8(2 * std::uint64_t{plan.half.n / plan.half.stage[plan.half.count - 1].radix})
            : 0;
    const std::uint64_t roots =
        align8(2 * static_cast<std::uint64_t>(unpack_roots_count(plan.conv)));
    const std::uint64_t chains =
        align8((kPowerChains * static_cast<std::uint64_t>(power_run(h)) + 1) / 2);
    const std::uint64_t all = (plan.by_classes ? 2 : 3) * part + buffer +
                              align8(std::uint64_t{2} * h) + roots +
                              align8(std::uint64_t{plan.half.tw_doubles}) + chains;
    if (all > SIZE_MAX / sizeof(double)) return;
    doubles[part0] = doubles[part1] = static_cast<std::size_t>(part);
    doubles[part2] = plan.by_classes ? 0 : static_cast<std::size_t>(part);
    doubles[SplitPieces::buffer] = static_cast<std::size_t>(buffer);
    doubles[stash] = static_cast<std::size_t>(2 * h);
    doubles[table] = static_cast<std::size_t>(roots);
    doubles[twiddles] = plan.half.tw_doubles;
    doubles[powers] = static_cast<std::size_t>(chains);
}

namespace {

// Three parts: the roots W_p^t, t <= h, in the first while one gather puts
// the cosines' sums and angles in the other two and the sines' halves in the
// stash; the sines' parts take them from there, and the cosines' result
// goes there in their place.
double* run_in_three(const Kernels& k, const SplitPlan& plan, const double* x, double level,
                     const SplitPieces& pieces, const double* roots, double* tw,
                     const std::uint32_t* perm, double* sums) {
    const std::size_t p = plan.p, h = (p - 1) / 2, m = plan.conv;
    double* const parts[3] = {pieces.at[SplitPieces::part0], pieces.at[SplitPieces::part1],
                              pieces.at[SplitPieces::part2]};
    double* stash = pieces.at[SplitPieces::stash];
    k.unit_roots(p, h + 1, reinterpret_cast<Complex*>(parts[0]));
    gather_samples(x, p, perm, level, parts[1], stash);
    gather_angles(p, perm, parts[0], false, parts[2]);
    gather_angles(p, perm, parts[0], true, stash + h);
    std::fill(parts[1] + h, parts[1] + m, 0.0);
    spread(parts[2], h, 1.0, m, parts[2]);
    double* cf = correlate(k, plan, parts[1], parts[2], parts[0], roots, tw, sums);
    double* idle[2];
    for (int i = 0, f = 0; i < 3; ++i)
        if (parts[i] != cf) idle[f++] = parts[i];
    std::memcpy(idle[0], stash, h * sizeof(double));
    std::fill(idle[0] + h, idle[0] + m, 0.0);
    spread(stash + h, h, -1.0, m, idle[1]);
    std::memcpy(stash, cf, h * sizeof(double));
    const double* sf = correlate(k, plan, idle[0], idle[1], cf, roots, tw, nullptr);
    double* out = sf == parts[0] ? parts[1] : parts[0];
    const double x0 = x[0] - level;
    scatter_halves(stash, sf, x0, (x0 + *sums) + static_cast<double>(p) * level, p, perm, out);
    return out;
}

// Two parts by residue classes: the samples' sums and differences go to the
// stash, the sums' place taking the cosines' result once they are spent.
// Each half's angles come from the roots W_p^t, t <= h, made afresh in the
// part its correlation does not start in (a microsecond at 10007: cheaper
// than a third part).
double* run_in_two(const Kernels& k, const SplitPlan& plan, const double* x, double level,
                   const SplitPieces& pieces, const double* roots, double* tw,
                   const std::uint32_t* perm, double* total) {
    const std::size_t p = plan.p, h = (p - 1) / 2, m = plan.conv;
    double* a = pieces.at[SplitPieces::part0];
    double* b = pieces.at[SplitPieces::part1];
    double* buffer = pieces.at[SplitPieces::buffer];
    double* sums = pieces.at[SplitPieces::stash];
    double* differences = sums + h;
    ClassRuns runs;
    class_runs(plan.half, runs);
    gather_samples(x, p, perm, level, sums, differences);
    k.unit_roots(p, h + 1, reinterpret_cast<Complex*>(b));
    gather_angles(p, perm, b, false, a);
    spread(a, h, 1.0, m, a);
    correlate_by_classes(k, plan, runs, sums, a, b, buffer, roots, tw, total);
    std::memcpy(sums, b, h * sizeof(double));
    k.unit_roots(p, h + 1, reinterpret_cast<Complex*>(a));
    gather_angles(p, perm, a, true, b);
    spread(b, h, -1.0, m, b);
    correlate_by_classes(k, plan, runs, differences, b, a, buffer, roots, tw, nullptr);
    const double x0 = x[0] - level;
    // X[0]: x[0]'s and the sums', of x - level, and p level (exact).
    scatter_halves(sums, a, x0, (x0 + *total) + static_cast<double>(p) * level, p, perm, b);
    return b;
}

}  // namespace

double* split_run(const Kernels& k, const SplitPlan& plan, const double* x,
                  const SplitPieces& pieces) {
    const std::size_t p = plan.p, h = (p - 1) / 2, m = plan.conv;
    double* roots = pieces.at[SplitPieces::table];
    double* tw = pieces.at[SplitPieces::twiddles];
    auto* perm = reinterpret_cast<std::uint32_t*>(pieces.at[SplitPieces::powers]);
    unpack_roots(k, m, roots);
    mixed_twiddles(k, plan.half, tw, roots, m, unpack_roots_count(m));
    k.generator_powers(plan.generator, p, h, perm);
    const double level = level_of(x, p);
    double sums = 0.0;
    return plan.by_classes ? run_in_two(k, plan, x, level, pieces, roots, tw, perm, &sums)
                           : run_in_three(k, plan, x, level, pieces, roots, tw, perm, &sums);
}

}  // namespace tarvex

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
    return plan;
}

void SplitPieces::sizes(const SplitPlan& plan, std::size_t* doubles) {
    for (int i = 0; i < count; ++i) doubles[i] = 0;
    if (plan.conv == 0) return;
    const std::size_t h = (plan.p - 1) / 2;
    const std::uint64_t part = align8(std::uint64_t{plan.conv} + 2);  // >= p + 1, the bins
    const std::uint64_t roots =
        align8(2 * static_cast<std::uint64_t>(unpack_roots_count(plan.conv)));
    const std::uint64_t chains =
        align8((kPowerChains * static_cast<std::uint64_t>(power_run(h)) + 1) / 2);
    const std::uint64_t all = 3 * part + align8(std::uint64_t{2} * h) + roots +
                              align8(std::uint64_t{plan.half.tw_doubles}) + chains;
    if (all > SIZE_MAX / sizeof(double)) return;
    doubles[part0] = doubles[part1] = doubles[part2] = static_cast<std::size_t>(part);
    doubles[stash] = static_cast<std::size_t>(2 * h);
    doubles[table] = static_cast<std::size_t>(roots);
    doubles[twiddles] = plan.half.tw_doubles;
    doubles[powers] = static_cast<std::size_t>(chains);
}

namespace {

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

}  // namespace

// The roots W_p^t, t <= h, in the first part while one gather puts the
// cosines' sums and angles in the other two and the sines' halves in the
// stash; the sines' parts take them from there, and the cosines' result
// goes there in their place.
double* split_run(const Kernels& k, const SplitPlan& plan, const double* x,
                  const SplitPieces& pieces) {
    const std::size_t p = plan.p, h = (p - 1) / 2, m = plan.conv;
    double* const parts[3] = {pieces.at[SplitPieces::part0], pieces.at[SplitPieces::part1],
                              pieces.at[SplitPieces::part2]};
    double* roots = pieces.at[SplitPieces::table];
    double* tw = pieces.at[SplitPieces::twiddles];
    double* stash = pieces.at[SplitPieces::stash];
    auto* perm = reinterpret_cast<std::uint32_t*>(pieces.at[SplitPieces::powers]);
    unpack_roots(k, m, roots);
    mixed_twiddles(k, plan.half, tw, roots, m, unpack_roots_count(m));
    k.generator_powers(plan.generator, p, h, perm);
    const double level = level_of(x, p);
    const double x0 = x[0] - level;
    k.unit_roots(p, h + 1, reinterpret_cast<Complex*>(parts[0]));
    gather_halves(x, p, perm, parts[0], level, parts[1], stash, parts[2], stash + h);
    std::fill(parts[1] + h, parts[1] + m, 0.0);
    spread(parts[2], h, 1.0, m, parts[2]);
    double sums = 0.0;
    double* cf = correlate(k, plan, parts[1], parts[2], parts[0], roots, tw, &sums);
    double* idle[2];
    for (int i = 0, f = 0; i < 3; ++i)
        if (parts[i] != cf) idle[f++] = parts[i];
    std::memcpy(idle[0], stash, h * sizeof(double));
    std::fill(idle[0] + h, idle[0] + m, 0.0);
    spread(stash + h, h, -1.0, m, idle[1]);
    std::memcpy(stash, cf, h * sizeof(double));
    const double* sf = correlate(k, plan, idle[0], idle[1], cf, roots, tw, nullptr);
    double* out = sf == parts[0] ? parts[1] : parts[0];
    // X[0]: x[0]'s and the sums', of x - level, and p level (exact).
    const double sum = (x0 + sums) + static_cast<double>(p) * level;
    scatter_halves(stash, sf, x0, sum, p, perm, out);
    return out;
}

}  // namespace tarvex

#include "rader_pass_classes.h"

#include <algorithm>
#include <cstdint>

#include "align.h"
#include "kernels.h"
#include "mixed_radix.h"

namespace tarvex {

namespace {

// The plan's passes as runs of its classes: lead, the passes from the
// second to the one before the last, on one class of points values (middle,
// then tail, its last); last, the last pass over all n.
struct ClassRuns {
    MixedPlan middle, tail, last;
    std::size_t classes, points;
    int lead;  // passes of the cofactor before the last
};

ClassRuns class_runs(const RaderPass& plan) {
    const MixedPlan& whole = plan.whole;
    const int count = whole.count;
    ClassRuns c;
    c.classes = whole.stage[count - 1].radix;
    c.points = plan.n / c.classes;
    MixedPlan lead = plan_passes(whole, 0, count - 1, c.points);
    for (int i = 0; i < lead.count; ++i) lead.stage[i].share = whole.stage[count - 1].radix;
    c.lead = count - 2;
    c.middle = plan_passes(lead, 1, count > 3 ? count - 3 : 0, c.points);
    c.tail = plan_passes(lead, count > 2 ? count - 2 : 0, count > 2 ? 1 : 0, c.points);
    c.last = last_pass(whole);
    return c;
}

// The work memory: the twiddles of the passes before the last, then one
// place for what each phase needs alone: the first pass's tables, the buffer
// of one class; and the last pass's twiddles, made once the class runs are
// done, over all of that from the start.
struct Layout {
    std::size_t lead_tw, at, total;
};

Layout layout(const RaderPass& plan) {
    Layout lay{};
    const std::uint64_t tables = rader_pass_table_doubles(plan);
    const int count = plan.whole.count;
    if (tables == 0 || count < 2) return lay;
    const std::uint64_t buffer =
        count > 2 ? align8(2 * std::uint64_t{plan.n / plan.whole.stage[count - 1].radix}) : 0;
    const std::uint64_t lead_tw = plan.whole.stage[count - 1].tw, at = align8(lead_tw);
    const std::uint64_t total =
        std::max<std::uint64_t>(at + std::max(tables, buffer), plan.whole.tw_doubles - lead_tw);
    if (total > SIZE_MAX / sizeof(double)) return lay;
    lay = {static_cast<std::size_t>(lead_tw), static_cast<std::size_t>(at),
           static_cast<std::size_t>(total)};
    return lay;
}

}  // namespace

std::size_t rader_pass_classes_doubles(const RaderPass& plan) { return layout(plan).total; }

void rader_pass_classes(const Kernels& k, const RaderPass& plan, const double* x, double* work,
                        double* out) {
    const Layout lay = layout(plan);
    const ClassRuns c = class_runs(plan);
    double* tw = work;
    double* buffer = work + lay.at;
    const int count = plan.whole.count;
    MixedPlan lead_tw = plan_passes(plan.whole, 0, count - 1, plan.n);
    lead_tw.tw_doubles = lay.lead_tw;
    mixed_twiddles(k, lead_tw, tw);
    rader_pass_first(k, plan, tw, x, c.classes, work + lay.at, out);
    if (c.lead > 0) {
        for (std::size_t q = 0; q < c.classes; ++q) {
            double* dst = out + 2 * c.points * q;
            const double* at =
                c.middle.count > 0 ? k.run_mixed(c.middle, tw, dst, dst, buffer) : dst;
            k.run_mixed(c.tail, tw, at, dst, at == dst ? dst : buffer);
        }
    }
    mixed_twiddles(k, c.last, tw);
    k.run_mixed(c.last, tw, out, out, out);
}

}  // namespace tarvex

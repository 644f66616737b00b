// The choice of a method for each length, and the cost model's estimate of
// every method that can serve it.
#include "method_choice.h"

#include <array>

#include "bluestein.h"
#include "cost_model.h"
#include "mixed_radix.h"
#include "odd_real.h"
#include "rader.h"
#include "rader_pass.h"
#include "rader_split.h"
#include "short_dft.h"
#include "short_pair.h"
#include "short_prime.h"

namespace tarvex {

namespace {

// Up to kPassesFirstMax samples, an even length whose half the radix passes
// cover (every prime factor at most kMaxRadix) takes them without the others
// being weighed: none comes near there (padding costs some five times as
// much, Rader's groups eight; the methods test holds the cost model to it),
// and weighing them took a short call up to a sixth of its time.
constexpr std::size_t kPassesFirstMax = 1024;

constexpr auto kPassesFirst = [] {
    std::array<bool, kPassesFirstMax / 2 + 1> table{};
    for (std::size_t m = 1; m <= kPassesFirstMax / 2; ++m) {
        std::size_t rest = m;
        for (std::size_t p = 2; p <= kMaxRadix; ++p)
            while (rest % p == 0) rest /= p;
        table[m] = rest == 1;
    }
    return table;
}();

}  // namespace

std::size_t padded_length(std::size_t n) {
    const std::size_t len = n % 2 == 0 ? n / 2 : n;
    return smooth_length(len + (n % 2 == 0 ? len : n / 2 + 1));
}

Method padded_method(std::size_t n) {
    return n % 2 == 0 ? Method::packed_padded : Method::real_padded;
}

// The one place that decides how a length is transformed, for the kernels k:
// the cheapest of the methods that can serve it, by the estimates of
// cost_model.h; on a tie, the earlier of passes, odd_real, Rader, padding.
// Even lengths whose prime factors all have dedicated passes (2, 3, 5, 7)
// always take the passes, and odd ones the passes or odd_real; padding
// and Rader's methods are costed only where they could win: costing what is
// left out would cost a short call time, and it would not be chosen.
Method choose(const Kernels& k, std::size_t n) {
    // Short lengths whose arithmetic is all there is to them take their
    // straight-line transform: a plan would cost as much as the passes.
    if (has_short_dft(n)) return Method::straight;
    const bool even = n % 2 == 0;
    const std::size_t len = even ? n / 2 : n;
    if (even && n <= kPassesFirstMax && kPassesFirst[len]) return Method::packed;
    const bool dedicated = mixed_dedicated(len);
    if (dedicated && even) return Method::packed;
    Method best = even ? Method::packed : Method::complex;
    double least = method_cost(k, n, best);
    const auto weigh = [&](Method m) {
        const double cost = method_cost(k, n, m);
        if (cost < least) {
            least = cost;
            best = m;
        }
    };
    if (!even && n >= kOddRealMin) weigh(Method::odd_real);
    if (dedicated) return best;
    if (!even && short_prime_applies(n)) weigh(Method::short_prime);
    if (short_group_factor(n) != 0) weigh(Method::short_group);
    if (even && short_pair_factor(n) != 0) weigh(Method::short_pair);
    if (least > rader_cost_floor(k, n)) {
        weigh(Method::prime);
        weigh(Method::prime_group);
    }
    // Its plan and tables, and its columns' gathers and scatters, alone cost
    // rader_pass_call and rader_pass_column a point.
    if (even &&
        least > k.costs->rader_pass_call + k.costs->rader_pass_column * static_cast<double>(len))
        weigh(Method::packed_rader);
    const std::size_t bins = even ? len : n / 2 + 1;
    if (least > bluestein_cost_floor(k, len + bins)) weigh(padded_method(n));
    return best;
}

double method_cost(const Kernels& k, std::size_t n, Method m) {
    const bool even = n % 2 == 0;
    const std::size_t len = even ? n / 2 : n;
    switch (m) {
        case Method::packed:
            return even && mixed_supported(len) ? mixed_cost(k, len) : kUnaffordable;
        case Method::complex:
            return !even && mixed_supported(n) ? complex_cost(k, n) : kUnaffordable;
        case Method::odd_real:
            return !even && mixed_supported(n) ? odd_real_cost(k, n) : kUnaffordable;
        case Method::prime:
            if (even || !rader_applies(n)) return kUnaffordable;
            return split_applies(n) ? rader_split_cost(k, split_length(n), n)
                                    : rader_cost(k, correlation_length(n), n);
        case Method::prime_group: {
            const std::size_t p = rader_group_prime(n);
            return p != 0 ? rader_group_cost(k, correlation_length(p), p, n / p) : kUnaffordable;
        }
        case Method::straight:
            return has_short_dft(n) ? k.costs->straight_point * static_cast<double>(n)
                                    : kUnaffordable;
        case Method::short_prime:
            return !even && short_prime_applies(n) ? short_prime_cost(k, n) : kUnaffordable;
        case Method::short_group: {
            const std::size_t q = short_group_factor(n);
            return q != 0 ? short_group_cost(k, q, n / q) : kUnaffordable;
        }
        case Method::short_pair: {
            const std::size_t q = short_pair_factor(n);
            return q != 0 ? short_pair_cost(k, q, n / q) : kUnaffordable;
        }
        case Method::packed_rader: {
            const std::size_t p = even ? rader_pass_prime(len) : 0;
            return p != 0 ? rader_pass_cost(k, p, len / p) : kUnaffordable;
        }
        case Method::packed_padded:
        case Method::real_padded: {
            const std::size_t padded = m == padded_method(n) ? padded_length(n) : 0;
            return padded != 0 ? bluestein_cost(k, padded) : kUnaffordable;
        }
    }
    return kUnaffordable;
}

Method chosen_method(const Kernels& k, std::size_t n) { return choose(k, n); }

}  // namespace tarvex

// Least squares with every coefficient at least zero, for the cost model's
// calibration: few coefficients (tens), rows in the hundreds.
#ifndef TARVEX_BENCH_FIT_H
#define TARVEX_BENCH_FIT_H

#include <vector>

namespace bench {

// The c >= 0 that minimises
//   sum_i (sum_j rows[i][j] c[j] - target[i])^2 + sum_j ridge[j] (c[j] - prior[j])^2,
// every row as long as prior and ridge. A coefficient that no row measures
// stays at its prior where its ridge is above zero.
std::vector<double> fit_nonnegative(const std::vector<std::vector<double>>& rows,
                                    const std::vector<double>& target,
                                    const std::vector<double>& ridge,
                                    const std::vector<double>& prior);

}  // namespace bench

#endif

// Coordinate descent on the normal equations, each coefficient in turn set
// to its best value given the others and clipped at zero: the problem is a
// convex quadratic over a box, so this converges to its minimum, and at this
// size a few thousand sweeps take milliseconds. The columns are scaled to
// unit length first, as their magnitudes (a per-call cost against a
// per-point one) differ by six orders or more.
#include "fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bench {

std::vector<double> fit_nonnegative(const std::vector<std::vector<double>>& rows,
                                    const std::vector<double>& target,
                                    const std::vector<double>& ridge,
                                    const std::vector<double>& prior) {
    const std::size_t m = prior.size();
    std::vector<double> scale(m, 0.0);
    for (const auto& row : rows)
        for (std::size_t j = 0; j < m; ++j) scale[j] += row[j] * row[j];
    for (std::size_t j = 0; j < m; ++j) scale[j] = std::sqrt(scale[j] + ridge[j]);
    // In scaled coordinates u = scale c: a = X'X + R, b = X'y + R prior.
    std::vector<double> a(m * m, 0.0), b(m, 0.0), u(m, 0.0);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < m; ++j) {
            if (scale[j] == 0.0) continue;
            const double xj = rows[i][j] / scale[j];
            b[j] += xj * target[i];
            for (std::size_t l = 0; l < m; ++l)
                if (scale[l] != 0.0) a[j * m + l] += xj * rows[i][l] / scale[l];
        }
    for (std::size_t j = 0; j < m; ++j) {
        if (scale[j] == 0.0) continue;
        a[j * m + j] += ridge[j] / (scale[j] * scale[j]);
        b[j] += ridge[j] * prior[j] / scale[j];
        u[j] = prior[j] * scale[j];
    }
    for (int sweep = 0; sweep < 20000; ++sweep) {
        double moved = 0.0;
        for (std::size_t j = 0; j < m; ++j) {
            if (scale[j] == 0.0) continue;
            double r = b[j];
            for (std::size_t l = 0; l < m; ++l)
                if (l != j) r -= a[j * m + l] * u[l];
            const double next = std::max(0.0, r / a[j * m + j]);
            moved = std::max(moved, std::fabs(next - u[j]));
            u[j] = next;
        }
        if (moved < 1e-13) break;
    }
    std::vector<double> c(m, 0.0);
    for (std::size_t j = 0; j < m; ++j) c[j] = scale[j] != 0.0 ? u[j] / scale[j] : prior[j];
    return c;
}

}  // namespace bench

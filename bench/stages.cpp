// tarvex_stages: the accuracy of the library's complex mixed-radix transform
// alone, without the real unpacking and the per-bin pass, for finding which
// stage of a length's plan loses it. For each length, each kernel set that
// runs here transforms the same random complex inputs (seeds inputs, uniform
// in [low, low + 1)); its L2 error against a direct DFT in long double is
// printed over FFTW double's on the same inputs (an estimate plan), with the
// plan's radices.
//
//   tarvex_stages N,N,... [seeds] [low]
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "align.h"
#include "cpu.h"
#include "kernels.h"
#include "mixed_radix.h"

namespace {

using Wide = long double;

// The DFT of the n complex values x, directly, in long double.
std::vector<Wide> direct_dft(const std::vector<double>& x, std::size_t n) {
    const Wide tau = 6.283185307179586476925286766559005768L;
    std::vector<Wide> c(n), s(n), out(2 * n);
    for (std::size_t t = 0; t < n; ++t) {
        c[t] = std::cos(tau * static_cast<Wide>(t) / static_cast<Wide>(n));
        s[t] = std::sin(tau * static_cast<Wide>(t) / static_cast<Wide>(n));
    }
    for (std::size_t k = 0; k < n; ++k) {
        Wide re = 0, im = 0;
        for (std::size_t j = 0, t = 0; j < n; ++j, t = (t + k) % n) {
            re += x[2 * j] * c[t] + x[2 * j + 1] * s[t];
            im += x[2 * j + 1] * c[t] - x[2 * j] * s[t];
        }
        out[2 * k] = re;
        out[2 * k + 1] = im;
    }
    return out;
}

// Doubles aligned for the kernels, zeroed.
struct Buffer {
    explicit Buffer(std::size_t doubles) : v(tarvex::align8(doubles) + 8) {}
    double* get() {
        auto p = reinterpret_cast<std::uintptr_t>(v.data());
        return v.data() + ((64 - p % 64) % 64) / sizeof(double);
    }
    std::vector<double> v;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tarvex_stages N,N,... [seeds] [low]\n");
        return 2;
    }
    const int seeds = argc > 2 ? std::atoi(argv[2]) : 40;
    const double low = argc > 3 ? std::atof(argv[3]) : -0.5;
    std::string list = argv[1];
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::size_t n = std::strtoul(list.substr(at, comma - at).c_str(), nullptr, 10);
        at = comma + 1;
        if (n < 2 || !tarvex::mixed_supported(n)) continue;
        std::mt19937_64 rng(n);
        std::uniform_real_distribution<double> uniform(low, low + 1.0);
        std::vector<double> x(2 * n);
        fftw_complex* in = fftw_alloc_complex(n);
        fftw_complex* out = fftw_alloc_complex(n);
        fftw_plan plan =
            fftw_plan_dft_1d(static_cast<int>(n), in, out, FFTW_FORWARD, FFTW_ESTIMATE);
        const auto sets = tarvex::kernel_sets();
        std::vector<Wide> error(sets.size());
        Wide peer = 0;
        std::string radices;
        for (int s = 0; s < seeds; ++s) {
            for (double& v : x) v = uniform(rng);
            const std::vector<Wide> want = direct_dft(x, n);
            for (std::size_t i = 0; i < sets.size(); ++i) {
                const tarvex::Kernels& k = *sets[i];
                if (!tarvex::runs_here(k)) continue;
                tarvex::MixedPlan mp;
                tarvex::mixed_plan(k, n, mp);
                radices.clear();
                for (int p = 0; p < mp.count; ++p) {
                    if (p > 0) radices += ' ';
                    radices += std::to_string(mp.stage[p].radix);
                }
                Buffer tw(mp.tw_doubles), a(2 * n), b(2 * n);
                tarvex::mixed_twiddles(k, mp, tw.get());
                const double* got = k.run_mixed(mp, tw.get(), x.data(), a.get(), b.get());
                for (std::size_t j = 0; j < 2 * n; ++j)
                    error[i] += (got[j] - want[j]) * (got[j] - want[j]);
            }
            for (std::size_t j = 0; j < n; ++j) {
                in[j][0] = x[2 * j];
                in[j][1] = x[2 * j + 1];
            }
            fftw_execute(plan);
            for (std::size_t j = 0; j < n; ++j) {
                const Wide re = out[j][0] - want[2 * j], im = out[j][1] - want[2 * j + 1];
                peer += re * re + im * im;
            }
        }
        std::printf("%7zu [%s]", n, radices.c_str());
        for (std::size_t i = 0; i < sets.size(); ++i) {
            if (!tarvex::runs_here(*sets[i])) continue;
            std::printf("  %s %.3f", sets[i]->name,
                        static_cast<double>(std::sqrt(error[i] / peer)));
        }
        std::printf("\n");
        fftw_destroy_plan(plan);
        fftw_free(in);
        fftw_free(out);
    }
    return 0;
}

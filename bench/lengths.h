// Lengths known to be hard, by family, which the sweep and the calibration
// both take: short ones, powers of two, odd composites, factors of 29 and
// more, large prime factors, odd and even neighbours.
#ifndef TARVEX_BENCH_LENGTHS_H
#define TARVEX_BENCH_LENGTHS_H

#include <cstdint>
#include <vector>

namespace bench {

inline const std::vector<uint32_t> kHardLengths = {
    16,    31,     32,     48,     61,     64,     96,       128,     240,      360,     512,
    768,   4096,   8192,   16384,  15625,  16000,  4305,     2054,    8198,     24594,   68231,
    70907, 121762, 160368, 168528, 270688, 271625, 1u << 20, 1048575, 1u << 21, 2461000, 1u << 22};

}  // namespace bench

#endif

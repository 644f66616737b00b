#!/usr/bin/env python3
"""Writes the seed corpus of tarvex_fuzz into fuzz/corpus/.

An input is the samples (little-endian doubles) followed by the arguments,
which the fuzzer reads from the end backwards: first a shape byte (bits 0-1
the aliasing, bit 2 counts taken from the input, bits 3-5 null pointers when
bits 6-7 are both set), then a selector byte (below 100 amplitude, below 200
phase, else an int32 follows), the rate's 64 bits, the count and the removed
count.
"""
import math
import os
import struct

NONE, SAMPLES_AS_SPECTRUM, SAMPLES_AS_FREQUENCY, SPECTRUM_AS_FREQUENCY = range(4)
RAW_COUNTS = 4


def encode(samples, shape=0, selector=0, selector_value=None, rate=256.0, count=0, removed=0):
    # Each value is read from the end, most significant byte first, so the
    # arguments are written in reverse order, each little-endian.
    tail = [bytes([shape]), bytes([selector])]
    if selector >= 200:
        tail.append(struct.pack("<I", (selector_value + 2**31) % 2**32))
    tail.append(struct.pack("<d", rate))
    tail.append(struct.pack("<I", count))
    tail.append(struct.pack("<I", removed))
    return struct.pack(f"<{len(samples)}d", *samples) + b"".join(reversed(tail))


def cosine(n, k, a=1.0):
    return [a * math.cos(2 * math.pi * k * j / n) for j in range(n)]


SEEDS = {
    "cosine_amplitude": encode(cosine(64, 5, 3.0)),
    "sine_phase_samples_as_spectrum": encode(
        [math.sin(2 * math.pi * 3 * j / 24) for j in range(24)], SAMPLES_AS_SPECTRUM, 150, rate=8.0),
    "zeros_selector_minus_one_shared_output": encode(
        cosine(17, 2), SPECTRUM_AS_FREQUENCY, 250, -1, rate=1000.0),
    "alternating_samples_as_frequency": encode([(-1.0) ** j for j in range(32)], SAMPLES_AS_FREQUENCY),
    "drop_twenty_of_hundred": encode(cosine(100, 7), removed=20, rate=100.0),
    "all_removed": encode(cosine(8, 1), removed=8),
    "single_bin": encode([-2.5, 7.0], removed=1),
    "nonfinite": encode([1.0, float("nan"), float("inf"), -float("inf"), 0.0, -0.0, 5e-324, 2.0],
                        selector=120),
    "denormals": encode([5e-324 * (j + 1) for j in range(12)], rate=0.0),
    "large_magnitude": encode([1e200, -3e199, 2e200, 5e199, -1e200, 0.0, 7e199, 1e199]),
    "count_2_31": encode([], RAW_COUNTS, count=2**31),
    "count_max_removed_one": encode([], RAW_COUNTS, count=2**32 - 1, removed=0),
    "removed_beyond_count": encode([1.0, 2.0], RAW_COUNTS, count=2, removed=2**32 - 1),
    "null_samples": encode(cosine(8, 1), 0xC0 | (1 << 3)),
    "negative_rate_phase": encode(cosine(30, 4), selector=180, rate=-48000.0),
}


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes src/kernels/short_dft.inc: straight-line transforms of real input
for the short lengths n = 16 .. 64 whose prime factors are all at most 13,
and a few longer ones (src/short_dft.h says which), one function each,

    template <bool F> void short_dft_N(const double* x, double* re, double* im)

which writes re[k] + i im[k] = sum_j x[j] e^(-2 pi i j k / n) for
k = 0 .. n/2, and a table of them by length.

Each transform is decimation in time on real data: n = r m, the r sequences
x[q + r j] are real transforms of length m (recursively), of which only the
bins k <= m/2 are made, the others being their conjugates, and the radix-r
butterflies of the columns k <= m/2 give every bin of n, the rest again by
conjugation. The butterflies take the pairs y[j] +- y[r-j], as the odd
radices' passes do. A level whose radix is prime to the rest of its length
takes the prime-factor mapping instead (the sequences x[(m q + r j) mod n],
the bins placed by the Chinese remainder theorem), which needs no twiddles.
Every order of the radices 2, 3, 4, 5, 7, 11, 13 is tried and the one with
the fewest operations kept (counted without the mapping but at two lengths;
best says why), then the mapping applied.

The code is a graph of additions and products by constants: additions of
zero and products by 0 and +-1 are folded, signs are carried on the edges
rather than computed, equal expressions are made once, and what no output
needs is left out. The roots are computed with 60 significant digits from
their first octant, so symmetric roots are the same doubles, and each
constant is correctly rounded. Every operation is written out as it is to be
rounded; the sources that include it are compiled without contraction. Each
function is a template on F, whether the kernel set fuses multiply-adds: an
addition of a product, mul_add<F>(c, b, a) = c b + a (mul_sub<F>: c b - a),
then rounds once, and the product is not made on its own unless something
else needs it.

Run from the repository root:
    python3 scripts/short_dft.py > src/kernels/short_dft.inc
"""
import itertools
from math import gcd
from decimal import Decimal, getcontext
from fractions import Fraction

from root_table import cos_sin as series_cos_sin  # the same series, 0 <= t <= pi/2

getcontext().prec = 60
PI = Decimal("3.14159265358979323846264338327950288419716939937510582097494459230781640628620899")
SMALLEST, ALL_TO = 16, 64  # every length with primes to 13 from SMALLEST to ALL_TO
LONGER = (65, 66, 70, 72, 75, 77, 78, 81, 90, 91, 99, 105, 125, 135)  # and these
LARGEST = LONGER[-1]
RADICES = (2, 3, 4, 5, 7, 11, 13)
TINY = Decimal(10) ** -50
# Lengths whose order of radices is counted with the mapping: elsewhere the
# order counted without it is kept, which is as fast or nearly so and more
# accurate, but here it would be slower than the transforms without the
# mapping were.
COUNTED_MAPPED = (60, 90)


def has_short_dft(n):
    """The rule of src/short_dft.h."""
    if n < SMALLEST or (n > ALL_TO and n not in LONGER):
        return False
    for p in (2, 3, 5, 7, 11, 13):
        while n % p == 0:
            n //= p
    return n == 1


def cos_sin(f):
    """cos and sin of 2 pi f, f a Fraction, from the first octant."""
    f = f - (f.numerator // f.denominator)
    if f >= Fraction(1, 2):
        c, s = cos_sin(f - Fraction(1, 2))
        return -c, -s
    if f >= Fraction(1, 4):
        c, s = cos_sin(f - Fraction(1, 4))
        return -s, c
    if f > Fraction(1, 8):
        c, s = cos_sin(Fraction(1, 4) - f)
        return s, c
    if f == 0:
        return Decimal(1), Decimal(0)
    return series_cos_sin(2 * PI * f.numerator / f.denominator)


def snap(v):
    """v, with values within TINY of 0 or +-1 made exact."""
    for exact in (Decimal(0), Decimal(1), Decimal(-1)):
        if abs(v - exact) < TINY:
            return exact
    return v


class Graph:
    """Nodes: ("in", j), ("add", a, b), ("sub", a, b), ("mul", c, a), with
    a, b node numbers and c a positive constant. A value is (sign, node),
    node None for zero."""

    def __init__(self):
        self.nodes = []
        self.index = {}

    def node(self, key):
        if key not in self.index:
            self.index[key] = len(self.nodes)
            self.nodes.append(key)
        return self.index[key]

    def input(self, j):
        return (1, self.node(("in", j)))

    def add(self, x, y):
        (sx, a), (sy, b) = x, y
        if a is None:
            return y
        if b is None:
            return x
        if sx == sy:
            if a == b:
                return self.mul(Decimal(2), x)
            return (sx, self.node(("add", min(a, b), max(a, b))))
        if a == b:
            return (1, None)
        # sx a - sx b
        if a < b:
            return (sx, self.node(("sub", a, b)))
        return (-sx, self.node(("sub", b, a)))

    def neg(self, x):
        return (-x[0], x[1])

    def sub(self, x, y):
        return self.add(x, self.neg(y))

    def mul(self, c, x):
        c = snap(c)
        s, a = x
        if c == 0 or a is None:
            return (1, None)
        if c < 0:
            c, s = -c, -s
        if c == 1:
            return (s, a)
        key = float(c).hex()
        return (s, self.node(("mul", key, a)))


ZERO = (1, None)


def cadd(g, x, y):
    return (g.add(x[0], y[0]), g.add(x[1], y[1]))


def csub(g, x, y):
    return (g.sub(x[0], y[0]), g.sub(x[1], y[1]))


def conj(g, x):
    return (x[0], g.neg(x[1]))


def twiddle(g, x, e, n):
    """x e^(-2 pi i e / n)."""
    c, s = cos_sin(Fraction(e, n))
    c, s = snap(c), snap(s)
    a, b = x
    if c != 0 and s != 0 and abs(abs(c) - abs(s)) < TINY:
        # (a + i b)(c - i s) = c (a + (s/c) b) + i c (b - (s/c) a), s/c = +-1
        if (c > 0) == (s > 0):
            return (g.mul(c, g.add(a, b)), g.mul(c, g.sub(b, a)))
        return (g.mul(c, g.sub(a, b)), g.mul(c, g.add(b, a)))
    return (g.add(g.mul(c, a), g.mul(s, b)), g.sub(g.mul(c, b), g.mul(s, a)))


def butterfly(g, y):
    """Y[p] = sum_q y[q] e^(-2 pi i p q / r), from the pairs y[j] +- y[r-j]."""
    r = len(y)
    pairs = [(cadd(g, y[j], y[r - j]), csub(g, y[j], y[r - j])) for j in range(1, (r + 1) // 2)]
    out = [None] * r
    for p in range(r // 2 + 1):
        base = y[0]
        if r % 2 == 0:
            mid = y[r // 2]
            base = cadd(g, base, mid) if p % 2 == 0 else csub(g, base, mid)
        a, b = base, (ZERO, ZERO)  # Y[p] = a - i b, Y[r-p] = a + i b
        for j, (t, u) in enumerate(pairs, 1):
            c, s = cos_sin(Fraction(p * j, r))
            a = (g.add(a[0], g.mul(c, t[0])), g.add(a[1], g.mul(c, t[1])))
            b = (g.add(b[0], g.mul(s, u[0])), g.add(b[1], g.mul(s, u[1])))
        out[p] = (g.add(a[0], b[1]), g.sub(a[1], b[0]))
        if p != 0 and 2 * p != r:
            out[r - p] = (g.sub(a[0], b[1]), g.add(a[1], b[0]))
    return out


def real_dft(g, xs, radices, coprime=False):
    """The bins 0 .. n/2 of the real values xs, n = len(xs) = the product of
    radices, the first radix outermost. With coprime, a level whose radix r
    is prime to the rest m takes the prime-factor mapping: its sequences are
    x[(m q + r j) mod n], and the butterfly of column k gives the bin that is
    p mod r and k mod m, with no twiddles."""
    n = len(xs)
    if n == 1:
        return [(xs[0], ZERO)]
    r, m = radices[0], n // radices[0]
    if m == 1:
        return butterfly(g, [(x, ZERO) for x in xs])[: n // 2 + 1]
    if coprime and gcd(r, m) == 1:
        subs = [real_dft(g, [xs[(m * q + r * j) % n] for j in range(m)], radices[1:], coprime)
                for q in range(r)]
        # The bin i = p (mod r), k (mod m): m (m^-1 mod r) p + r (r^-1 mod m) k.
        ep, ek = m * pow(m, -1, r), r * pow(r, -1, m)

        def place(k, p):
            return (ep * p + ek * k) % n

        def turn(q, k):
            return subs[q][k]
    else:
        subs = [real_dft(g, xs[q::r], radices[1:], coprime) for q in range(r)]

        def place(k, p):
            return k + p * m

        def turn(q, k):
            return twiddle(g, sub_bin(q, k), q * k, n)

    def sub_bin(q, k):
        k %= m
        return subs[q][k] if 2 * k <= m else conj(g, subs[q][m - k])

    bins = [None] * (n // 2 + 1)
    for k in range(m // 2 + 1):
        y = [turn(q, k) for q in range(r)]
        for p, v in enumerate(butterfly(g, y)):
            i = place(k, p)
            if 2 * i <= n and bins[i] is None:
                bins[i] = v
            if 2 * (n - i) <= n and bins[n - i] is None:
                bins[n - i] = conj(g, v)
    assert all(b is not None for b in bins)
    return bins


def factorisations(n):
    """Every ordered product of RADICES that makes n."""
    if n == 1:
        yield ()
        return
    for r in RADICES:
        if n % r == 0:
            for rest in factorisations(n // r):
                yield (r,) + rest


def live(g, outputs):
    """The nodes that the outputs need, in the order they were made."""
    need = set()
    stack = [v[1] for v in outputs if v[1] is not None]
    while stack:
        a = stack.pop()
        if a in need:
            continue
        need.add(a)
        op = g.nodes[a]
        if op[0] in ("add", "sub"):
            stack += [op[1], op[2]]
        elif op[0] == "mul":
            stack.append(op[2])
    return sorted(need)


def build(n, radices, coprime):
    g = Graph()
    bins = real_dft(g, [g.input(j) for j in range(n)], radices, coprime)
    outputs = [part for b in bins for part in b]
    nodes = live(g, outputs)
    adds = sum(1 for a in nodes if g.nodes[a][0] in ("add", "sub"))
    muls = sum(1 for a in nodes if g.nodes[a][0] == "mul")
    return g, bins, nodes, adds, muls


def best(n):
    """The order of the radices with the fewest operations, then products,
    counted without the prime-factor mapping (with it for COUNTED_MAPPED).
    The order counted with it is a few operations shorter at some lengths,
    but its errors are larger (36, 48, 56, 63, 72)."""
    chosen = None
    for radices in factorisations(n):
        _, _, _, adds, muls = build(n, radices, n in COUNTED_MAPPED)
        key = (adds + muls, muls)
        if chosen is None or key < chosen[0]:
            chosen = (key, radices)
    return chosen[1]


def value(g, names, v):
    s, a = v
    if a is None:
        return "0.0"
    return ("-" if s < 0 else "") + names[a]


def fusions(g, bins, nodes):
    """Which additions take a product of theirs as a multiply-add: the
    second operand where both are products. Returns them, by node, and the
    products that something else still needs."""
    uses = {}
    for a in nodes:
        op = g.nodes[a]
        for b in op[1:] if op[0] in ("add", "sub") else op[2:] if op[0] == "mul" else ():
            uses[b] = uses.get(b, 0) + 1
    for re, im in bins:
        for v in (re, im):
            if v[1] is not None:
                uses[v[1]] = uses.get(v[1], 0) + 1
    fused = {}
    for a in nodes:
        op = g.nodes[a]
        if op[0] not in ("add", "sub"):
            continue
        for side in (2, 1):
            if g.nodes[op[side]][0] == "mul":
                fused[a] = side
                uses[op[side]] -= 1
                break
    needed = {a for a in nodes if g.nodes[a][0] != "mul" or uses.get(a, 0) > 0}
    return fused, needed


def emit(n):
    radices = best(n)
    g, bins, nodes, adds, muls = build(n, radices, True)
    fused, needed = fusions(g, bins, nodes)
    names = {}
    print()
    print("// n = %d, radices %s: %d additions, %d products; %d multiply-adds where fused." % (
        n, " ".join(str(r) for r in radices), adds, muls, len(fused)))
    print("template <bool F>")
    print("void short_dft_%d(const double* x, double* re, double* im) {" % n)
    for a in nodes:
        op = g.nodes[a]
        if op[0] == "in":
            names[a] = "x[%d]" % op[1]
            continue
        names[a] = "t%d" % len(names)
        if a not in needed:
            continue
        if a in fused:
            side = fused[a]
            _, c, b = g.nodes[op[side]]
            other = names[op[3 - side]]
            if op[0] == "add" or side == 2:
                # other + c b, or other - c b = other + (-c) b
                sign = "-" if op[0] == "sub" else ""
                expr = "mul_add<F>(%s%s, %s, %s)" % (sign, c, names[b], other)
            else:
                expr = "mul_sub<F>(%s, %s, %s)" % (c, names[b], other)  # c b - other
        elif op[0] == "add":
            expr = "%s + %s" % (names[op[1]], names[op[2]])
        elif op[0] == "sub":
            expr = "%s - %s" % (names[op[1]], names[op[2]])
        else:
            expr = "%s * %s" % (op[1], names[op[2]])
        print("    const double %s = %s;" % (names[a], expr))
    for k, (re, im) in enumerate(bins):
        print("    re[%d] = %s;" % (k, value(g, names, re)))
        print("    im[%d] = %s;" % (k, value(g, names, im)))
    print("}")


def main():
    lengths = [n for n in range(SMALLEST, LARGEST + 1) if has_short_dft(n)]
    print("// Generated by scripts/short_dft.py; do not edit.")
    print("// Straight-line transforms of real input: re[k] + i im[k], k = 0 .. n/2, the")
    print("// bins of x[0 .. n-1], for n = %s." % ", ".join(str(n) for n in lengths))
    for n in lengths:
        emit(n)
    print()
    print("// The lengths that have one.")
    print("constexpr std::size_t kShortDftLengths[] = {%s};" % ", ".join(str(n) for n in lengths))
    print()
    print("// The transform of each length from 0 to %d, null where there is none." % LARGEST)
    print("template <bool F>")
    print("constexpr ShortDft kShortDfts[%d] = {" % (LARGEST + 1))
    for n in range(LARGEST + 1):
        print("    %s," % ("short_dft_%d<F>" % n if has_short_dft(n) else "nullptr"))
    print("};")


main()

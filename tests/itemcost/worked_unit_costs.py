#!/usr/bin/env python3
"""Unit costs worked out apart from the program, for tests/itemcost/unit_cost_test.cc.

Every formula is evaluated with 60 significant digits (Python's decimal module), and every
value the program stores (n, e, i, P, D, S after the first period, after each middle period
and after the last one, and the unit cost) is rounded to the nearest binary32 number, halves
to even, before a later step reads it. The program evaluates each step in long double (a
64-bit significand) rather than with 60 digits; the two give the same float unless the exact
result lies within about 2^-40 of a float's rounding boundary. For every figure the script
prints that distance ("margin", in units of the float's last place), so a figure too close to
a boundary to be trusted would show.

It also works each case out again with one stored value kept unrounded (the interest fraction,
the exponent, the period factors' sum, ...), which shows that the cases tell a float from a
wider value at every one of those stores.

    python3 tests/itemcost/worked_unit_costs.py
"""
from decimal import Decimal, getcontext
from fractions import Fraction
import math

getcontext().prec = 60


def f32(x):
    """The binary32 number nearest to x (a Fraction), halves to even."""
    x = Fraction(x)
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    a = abs(x)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    # a lies in [2^e, 2^(e+1)); 24 significant bits
    scale = Fraction(2) ** (23 - e)
    m = a * scale
    q, r = divmod(m.numerator, m.denominator)
    rem = Fraction(r, m.denominator)
    if rem > Fraction(1, 2) or (rem == Fraction(1, 2) and q % 2 == 1):
        q += 1
    assert e > -126, "no subnormals here"
    return sign * Fraction(q) / scale


def margin(x):
    """How far x lies from the nearest float rounding boundary, in last places of the float."""
    x = Fraction(x)
    if x == 0:
        return math.inf
    a = abs(x)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    ulp = Fraction(2) ** (e - 23)
    frac = (a / ulp) % 1
    return float(abs(frac - Fraction(1, 2)))


def D(x):
    x = Fraction(x)
    return Decimal(x.numerator) / Decimal(x.denominator)


def F(d):
    return Fraction(d)


def ln(x):
    return F(D(x).ln())


def power(base, exponent):
    base, exponent = Fraction(base), Fraction(exponent)
    if exponent == 0:
        return Fraction(1)
    if base == 0:
        return Fraction(0)
    if exponent.denominator == 1 and base < 0:
        return (-1) ** exponent.numerator * power(-base, exponent)
    return F((D(exponent) * D(base).ln()).exp())


def round_half_even(x):
    q, r = divmod(x.numerator, x.denominator)
    rem = Fraction(r, x.denominator)
    if rem > Fraction(1, 2) or (rem == Fraction(1, 2) and q % 2 == 1):
        q += 1
    return q


def unit_cost(N, r, T1, PHI, LR, M, B, I, keep=()):
    """The discounted unit cost, every stored value a float unless named in `keep`."""
    stores = []

    def store(name, x):
        stores.append((name, margin(x)))
        return x if name in keep else f32(x)

    N, r, T1, PHI, LR, M, B, I = (f32(Fraction(v)) for v in (N, r, T1, PHI, LR, M, B, I))
    n = store("n", ln(PHI) / ln(2))
    e = store("e", n + 1)
    i = store("i", I / 100)
    assert r < N and I > 0, "the discounted form"
    wN, wr = round_half_even(N), round_half_even(r)
    if wN % wr == 0:
        P = store("P", N / r)
    else:
        P = store("P", Fraction(math.floor(N / r + 1)))
    Dsum = store("D", 1 / (1 + i))
    S = store("S", power(r, e) / (1 + i))
    if P >= 3:
        L = store("L", P - 1)
        k = 2
        while k <= L:
            growth = power(1 + i, k)
            S = store("S", (power(r * k, e) - power((k - 1) * r, e)) / growth + S)
            Dsum = store("D", 1 / growth + Dsum)
            k += 1
    growth = power(1 + i, P)
    S = store("S", (power(N, e) - power((P - 1) * r, e)) / growth + S)
    Dsum = store("D", 1 / growth + Dsum)
    cost = (B / 100 + 1) / (e * N) * T1 * LR * S + M * Dsum / P
    stores.append(("UnitCost", margin(cost)))
    return f32(cost), P, stores


def hexfloat(x):
    """A C hexadecimal float literal of a float value."""
    h = float(x).hex()  # exact: a float value is a double value
    mant, exp = h.split("p")
    mant = mant.rstrip("0").rstrip(".")
    return mant + "p" + exp + "f"


def shown(x):
    """The cost as "#####.##" shows it: the exact value to two decimals."""
    return f"{D(x):.2f}"


CASES = [
    # 10.5 units at 2 a period: 10.5 rounds to 10 (halves to even), which 2
    # divides, so P = 10.5 / 2 = 5.25. With PHI = 1 every period's hours are
    # its units times T1, so S is the units of each period over (1 + i)^k.
    ("10.5 units at 2", (10.5, 2, 100, 1, 10, 5, 0, 10)),
    # 50 periods at 30 %; a cost whose float has a last place of 1/128, so
    # the stored interest fraction shows in the cents: 54858.01171875, where
    # a wider fraction gives 54858.015625 and shows 54858.02.
    ("near a cent", (100, 2, 60000, 0.8, 10, 52, 100, 30)),
    # Cases that tell a float from a wider value at the other stores.
    ("40 periods at 12 %", (100, 2.5, 1000, 0.9, 10, 52, 100, 12)),
    ("20 units at 4.9 a period", (20, 4.9, 100, 0.8, 10, 52, 100, 7)),
    ("10 periods, slope .7", (20, 2, 100, 0.7, 10, 52, 100, 10)),
]

VARIANTS = ["i", "e", "n", "D", "S", "P"]


def main():
    for name, args in CASES:
        cost, P, stores = unit_cost(*args)
        worst = min(m for _, m in stores)
        print(f"{name}: N, r, T1, PHI, LR, M, B, I = {args}")
        print(f"  P = {float(P)}, UnitCost = {hexfloat(cost)} = {D(cost)}, shown {shown(cost)}")
        print(f"  {len(stores)} stores, the least margin {worst:.3g} of a last place")
        for v in VARIANTS:
            other, _, _ = unit_cost(*args, keep=(v,))
            if other != cost:
                print(f"  with {v} kept unrounded: {hexfloat(other)}, shown {shown(other)}")


if __name__ == "__main__":
    main()

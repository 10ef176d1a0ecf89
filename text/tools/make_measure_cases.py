#!/usr/bin/python3
"""Prints the expected measure conversions for text/tests/measure_test.cpp.

An independent model of the conversion with exact fractions: absolute units through points,
relative units through 1/240 of the reference, rounding to the nearest integer with halves
upward. Run it and paste its output over the table in the test when the cases change; --check
tells whether the test holds it as it stands.
"""
from fractions import Fraction as F
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import generatorcheck  # noqa: E402

DPI = 96
POINTS_PER_UNIT = {1: F(72, 25400), 2: F(72, 1000), 3: F(1), 4: F(1, 2), 5: F(1, 20),
                   6: F(72, DPI), 10: F(72, 2540), 11: F(12), 16: F(1, 12700)}
STEPS = [F(15, 2), F(19, 2), F(12), F(27, 2), F(18), F(24), F(36)]
RELATIVE = {7, 9, 12, 13, 14, 15}
ABSOLUTE_TARGETS = [1, 2, 3, 4, 5, 6, 10, 11, 16]
RELATIVE_TARGETS = [7, 9, 12, 13, 14, 15]
INT_MAX = 2**31 - 1


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def round_half_up(x):
    return math.floor(x + F(1, 2))


def to_unit9(unit, value):
    if unit in (7, 14):
        return trunc_div(value * 240, 100)
    if unit == 15:
        return trunc_div(value * 240, 200)
    if unit == 12:
        return 360 if value == 0 else trunc_div(value * 240, 100)
    if unit == 13:
        return 160 if value == 0 else trunc_div(value * 240, 100)
    return value


def from_unit9(value, unit):
    if unit in (7, 12, 13, 14):
        return trunc_div(value * 100, 240)
    if unit == 15:
        return trunc_div(value * 200, 240)
    return value


def points(unit, value, ref):
    if unit in POINTS_PER_UNIT:
        return value * POINTS_PER_UNIT[unit]
    if unit == 8:
        return STEPS[min(max(value - 1, 0), 6)]
    if unit in RELATIVE:
        if ref is None:
            return None
        return to_unit9(unit, value) * points(ref[0], ref[1], None) / 240
    return None


def convert(unit, value, to, ref):
    if unit == to:
        return (unit, value)
    if unit in RELATIVE and to in RELATIVE:
        return (to, from_unit9(to_unit9(unit, value), to))
    if to in RELATIVE:
        v = round_half_up(points(unit, value, None) * 240 / points(ref[0], ref[1], None))
        return (to, from_unit9(v, to))
    if to not in POINTS_PER_UNIT:
        return None
    p = points(unit, value, ref)
    v = round_half_up(p / POINTS_PER_UNIT[to])
    return None if abs(v) > INT_MAX else (to, v)


ABSOLUTE_SOURCES = [(3, 12), (3, 18), (5, 250), (5, -250), (3, 1), (16, 12700), (11, 2), (8, 0), (8, 9), (8, 4),
                    (6, 96), (1, 353), (2, 1000), (4, 25), (10, 2540), (5, -30)]
RELATIVE_SOURCES = [(7, 150), (12, 0), (13, 0), (12, 200), (9, 120), (15, 100), (14, 50), (7, -75)]
REF = (3, 12)


def cases():
    lines = []
    for (u, v) in ABSOLUTE_SOURCES:
        for to in ABSOLUTE_TARGETS:
            lines.append("        {{%d, %d}, %d, {%d, %d}}," % ((u, v, to) + convert(u, v, to, None)))
        for to in RELATIVE_TARGETS:
            lines.append("        {{%d, %d}, %d, {%d, %d}, true}," % ((u, v, to) + convert(u, v, to, REF)))
    for (u, v) in RELATIVE_SOURCES:
        for to in ABSOLUTE_TARGETS + RELATIVE_TARGETS:
            lines.append("        {{%d, %d}, %d, {%d, %d}, true}," % ((u, v, to) + convert(u, v, to, REF)))
    return "".join(line + "\n" for line in lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    generatorcheck.add_option(parser)
    args = parser.parse_args()
    if args.check:
        test = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "measure_test.cpp")
        return generatorcheck.check_block(cases(), test)
    sys.stdout.write(cases())
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes src/smooth/tone_tables.h: the constants the toning's logarithm and
exponential look up, each value the double nearest it, and the high-low pairs
exact to about 2^-106, worked out in 60-digit decimal arithmetic.
    python3 scripts/tone_tables.py > src/smooth/tone_tables.h
"""
from decimal import Decimal, getcontext

getcontext().prec = 60
LOG_STEPS = 128  # centres 1 + k/128 for k = 0 to 128
EXP_STEPS = 128  # 2^(j/128) for j = 0 to 127
FOLD = 54  # from this centre on (above √2) the logarithm takes half the mantissa
LN2 = Decimal(2).ln()


def pair(value):
    """The double nearest value, and the double nearest what it misses."""
    high = float(value)
    return high, float(value - Decimal(high))


def log_rows():
    for k in range(LOG_STEPS + 1):
        centre = Decimal(1) + Decimal(k) / LOG_STEPS
        # 1/centre to 9 significant bits (a multiple of 2^-9 in [1/2, 1])
        inverse = (512 / centre).to_integral_value() / 512
        log = -inverse.ln() - (LN2 if k >= FOLD else 0)
        yield (float(inverse),) + pair(log)


def exp_rows():
    for j in range(EXP_STEPS):
        yield pair((LN2 * j / EXP_STEPS).exp())


def table(comment, row_type, fields, name, rows):
    """A struct of doubles and a constexpr array of it, a row a line in hexadecimal."""
    rows = list(rows)
    print(comment)
    print(f"struct {row_type} {{\n    double {', '.join(fields)};\n}};\n")
    print(f"constexpr {row_type} {name}[{len(rows)}] = {{")
    for row in rows:
        print("    {" + ", ".join(x.hex() for x in row) + "},")
    print("};\n")


def main():
    print("// The toning's tables: made by scripts/tone_tables.py; edit that, not this.")
    print("#pragma once\n")
    print("namespace velk::tone_tables {\n")
    print(f"constexpr int kLogSteps = {LOG_STEPS};")
    print(f"constexpr int kExpSteps = {EXP_STEPS};")
    print("// From this centre on the mantissa is taken as half of it, and the power of 2 one higher.")
    print(f"constexpr int kLogFold = {FOLD};\n")
    table("// For the centre c = 1 + k/128: i, 1/c to 9 significant bits, so that a 44-bit number times it\n"
          "// is exact; and −ln i (−ln 2i from kLogFold on) as high + low.",
          "LogRow", ["inverse", "high", "low"], "kLog", log_rows())
    table("// 2^(j/128) as high + low.", "ExpRow", ["high", "low"], "kExp", exp_rows())
    print("}  // namespace velk::tone_tables")


main()

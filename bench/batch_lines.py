#!/usr/bin/python3
"""The batch benchmark's input: a million mixed lines for `quintoravela -`, always the same.

    bench/batch_lines.py [--lines N] [--seed S] > lines.txt

Even lines are products (p·x + q)(r·x + s) with p, q, r, s uniform in -46340..46340 (p, r not 0),
written out as a b c; odd lines are random 32-bit triples, which almost never factor."""
import argparse
import random
import sys

LIMIT = 46340  # the largest factor coefficient whose square still fits 32 bits


def lines(count, seed):
    generator = random.Random(seed)
    for number in range(count):
        if number % 2 == 0:
            p, r = (generator.choice((-1, 1)) * generator.randint(1, LIMIT) for _ in range(2))
            q, s = (generator.randint(-LIMIT, LIMIT) for _ in range(2))
            yield '%d %d %d\n' % (p * r, p * s + q * r, q * s)
        else:
            yield '%d %d %d\n' % tuple(generator.randint(-2**31, 2**31 - 1) for _ in range(3))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--lines', type=int, default=1000000)
    parser.add_argument('--seed', type=int, default=15)
    options = parser.parse_args()
    sys.stdout.writelines(lines(options.lines, options.seed))


if __name__ == '__main__':
    main()

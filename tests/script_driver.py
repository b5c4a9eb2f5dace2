"""What every test script shares: its command line (--list, --case and the script's own options),
the outcome of each case as PASS or FAIL lines, and the exit codes (0 pass, 1 fail, 77 skipped)."""
import argparse

SKIP = 77


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def argument_parser(description):
    """A parser with --case and --list; the script adds its own options."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--case', action='append', help='a case to run (all when none is named)')
    parser.add_argument('--list', action='store_true', help='list the cases')
    return parser


def run_cases(parser, names, known, run_case, failures=(Failure,)):
    """Runs each named case through run_case(name), printing PASS or FAIL with the reason; an
    unknown name is a usage error. Returns the script's exit code."""
    failed = 0
    for name in names:
        if name not in known:
            parser.error('no case %r' % name)
        try:
            run_case(name)
            print('PASS %s' % name)
        except failures as failure:
            failed += 1
            print('FAIL %s: %s' % (name, failure))
    return 1 if failed else 0

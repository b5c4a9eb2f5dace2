#!/usr/bin/python3
"""The batch's speed beside today's: `PROGRAM -` on the same million mixed lines of
bench/batch_lines.py, to /dev/null and through a pipe, each program in turn, the processor time
(user + system) of the program alone.

    bench/batch_cpu.py --before OLD_PROGRAM --after build/release/src/quintoravela [--runs 3]

Prints trinomials per second of CPU for each program and way, the best of the runs, and the
ratio after / before; --writes counts the write calls of one run through a pipe (strace)."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def cpu_seconds(program, lines, through_pipe):
    """The program's own user + system time for one run of `program -` over the file."""
    with open(lines, 'rb') as trinomials, open(os.devnull, 'wb') as null:
        if through_pipe:
            reader = subprocess.Popen(['cat'], stdin=subprocess.PIPE, stdout=null)
            output = reader.stdin
        else:
            reader, output = None, null
        process = subprocess.Popen([program, '-'], stdin=trinomials, stdout=output, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        if reader:
            reader.stdin.close()
            reader.wait()
    if process.returncode not in (0, 1):
        sys.exit('%s - ended with status %d' % (program, process.returncode))
    return usage.ru_utime + usage.ru_stime


def write_calls(program, lines):
    """How many write calls one run makes to a pipe, and how many bytes it writes."""
    with tempfile.NamedTemporaryFile() as trace, open(lines, 'rb') as trinomials:
        shell = '"$0" -e trace=write -o "$1" "$2" - | cat >/dev/null'
        subprocess.run(['sh', '-c', shell, shutil.which('strace'), trace.name, program], stdin=trinomials, check=True)
        calls = [line for line in trace.read().decode().splitlines() if line.startswith('write(1,')]
    written = sum(int(line.rsplit('= ', 1)[1]) for line in calls if '= -1' not in line)
    return len(calls), written


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--before', required=True, help="today's program")
    parser.add_argument('--after', required=True, help='the program measured')
    parser.add_argument('--lines', type=int, default=1000000)
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--writes', action='store_true', help='also count the write calls (needs strace)')
    options = parser.parse_args()
    with tempfile.NamedTemporaryFile(suffix='.txt') as lines:
        subprocess.run([sys.executable, os.path.join(HERE, 'batch_lines.py'), '--lines', str(options.lines)],
                       stdout=lines, check=True)
        print('%d mixed lines (bench/batch_lines.py), best of %d runs, each program in turn' %
              (options.lines, options.runs))
        for way, through_pipe in (('to /dev/null', False), ('through a pipe', True)):
            best = {'before': float('inf'), 'after': float('inf')}
            for _ in range(options.runs):
                for name in best:
                    best[name] = min(best[name], cpu_seconds(getattr(options, name), lines.name, through_pipe))
            for name in best:
                print('  %-15s %-6s %6.3f s CPU  %9.0f trinomials per second of CPU' %
                      (way, name, best[name], options.lines / best[name]))
            print('  %-15s ratio  %.2f times as fast' % (way, best['before'] / best['after']))
        if options.writes:
            for name in ('before', 'after'):
                calls, written = write_calls(getattr(options, name), lines.name)
                print('  writes to a pipe, %-6s %7d calls for %d bytes (%.0f bytes per call)' %
                      (name, calls, written, written / max(calls, 1)))


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Command-line tests: the real program run as a script runs it, its bytes and exit status.

    command_line.py --program 'build/debug/src/quintoravela' --version 1.0.0 --case pipe_output
    command_line.py --program 'cmake/wine-run.sh PREFIX build/windows/src/quintoravela.exe' ...
    command_line.py --list

Standard output and error are pipes or files here, so the bytes must be plain UTF-8 without a
single escape sequence. The terminal cases start the program in an 80x25 tmux pane through the
end-to-end harness and read its colours from the screen. Exit codes: 0 pass, 1 fail, 77 skipped.
"""
import os
import pty
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'e2e'))
sys.path.insert(0, os.path.join(HERE, '..'))
import e2e  # noqa: E402  (the pane and screen of the end-to-end harness)
from script_driver import SKIP, Failure, argument_parser, check, run_cases  # noqa: E402

TIMEOUT = 60
PROGRAM = []
VERSION = ''
WINDOWS = False

SQUARE = '\u00b2'
USAGE_FIRST_LINE = b'uso: quintoravela              il programma interattivo\n'


def run(*arguments, stdin=b'', stdout=subprocess.PIPE):
    """The program with its output on pipes (or a file), in a terminal-like environment that
    would get colours if output were a terminal: TERM set, NO_COLOR unset."""
    environment = dict(os.environ, TERM='xterm-256color', LANG='C.UTF-8')
    environment.pop('NO_COLOR', None)
    result = subprocess.run(PROGRAM + list(arguments), input=stdin, stdout=stdout, stderr=subprocess.PIPE,
                            env=environment, timeout=TIMEOUT)
    for name, data in (('standard output', result.stdout), ('standard error', result.stderr)):
        check(b'\x1b' not in (data or b''), '%s %s: escape byte in %r' % (' '.join(arguments), name, data))
    return result


def expect(arguments, status, stdout, stderr=b'', stdin=b''):
    result = run(*arguments, stdin=stdin)
    what = ' '.join(arguments) or '(no arguments)'
    check(result.returncode == status, '%s: exit status %d, want %d' % (what, result.returncode, status))
    check(result.stdout == stdout, '%s: standard output\n  got  %r\n  want %r' % (what, result.stdout, stdout))
    check(result.stderr == stderr, '%s: standard error\n  got  %r\n  want %r' % (what, result.stderr, stderr))


def lines(*texts):
    return ''.join(text + '\n' for text in texts).encode('utf-8')


# --- Cases ----------------------------------------------------------------------------------

def pipe_output(_):
    """Exact UTF-8 bytes (the square as U+00B2), one line per factorisation, exit 0 or 1."""
    expect(['1', '-5', '6'], 0, b'(x\xc2\xb2-5x+6) = (x-3)(x-2)\n(x\xc2\xb2-5x+6) = (x-2)(x-3)\n')
    expect(['6', '-1', '-2'], 0, lines('(6x%s-1x-2) = (3x-2)(2x+1)' % SQUARE, '(6x%s-1x-2) = (2x+1)(3x-2)' % SQUARE))
    expect(['2.5', '3.5', '2.5'], 0, lines('(2x%s+4x+2) = 2(x+1)(x+1)' % SQUARE))
    expect(['1', '1', '1'], 1, b'Non trovo la soluzione\n')


def file_output(_):
    """Standard output in a file holds the same bytes as in a pipe."""
    with tempfile.TemporaryFile() as f:
        result = run('-2', '10', '-12', stdout=f)
        f.seek(0)
        written = f.read()
    check(result.returncode == 0, 'exit status %d' % result.returncode)
    check(b'\x1b' not in written, 'escape byte in the file: %r' % written)
    check(written == lines('(-2x%s+10x-12) = -2(x-3)(x-2)' % SQUARE, '(-2x%s+10x-12) = -2(x-2)(x-3)' % SQUARE),
          'file holds %r' % written)


def standard_input(_):
    """'-': one trinomial per line, an empty line after each one's lines; a malformed line is
    named on standard error and the others are still factored."""
    expect(['-'], 1,
           lines('(x%s-5x+6) = (x-3)(x-2)' % SQUARE, '(x%s-5x+6) = (x-2)(x-3)' % SQUARE, '',
                 'Non trovo la soluzione', '',
                 '(2x%s+4x+2) = 2(x+1)(x+1)' % SQUARE, ''),
           stderr=b'quintoravela: riga 2: servono tre campi A B C, trovati 2\n',
           stdin=b'1 -5 6\n1 2\n1 1 1\r\n2 4 2')
    expect(['-'], 0, lines('(2x%s+4x+2) = 2(x+1)(x+1)' % SQUARE, ''), stdin=b'2 4 2\n')
    # A file saved as UTF-8 with a byte-order mark; a line of blanks however long.
    expect(['-'], 0, lines('(2x%s+4x+2) = 2(x+1)(x+1)' % SQUARE, ''), stdin=b'\xef\xbb\xbf2 4 2\r\n')
    expect(['-'], 0, lines('(2x%s+4x+2) = 2(x+1)(x+1)' % SQUARE, ''), stdin=b' ' * 100000 + b'\n2 4 2\n')


def standard_input_line_by_line(_):
    """'-' answers each line as soon as it is read, while standard input is still open."""
    environment = dict(os.environ)
    environment.pop('NO_COLOR', None)
    process = subprocess.Popen(PROGRAM + ['-'], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=environment)
    try:
        for line, want in ((b'2 4 2\n', lines('(2x%s+4x+2) = 2(x+1)(x+1)' % SQUARE, '')),
                           (b'1 1 1\n', lines('Non trovo la soluzione', ''))):
            process.stdin.write(line)
            process.stdin.flush()
            got = read_at_least(process.stdout, len(want))
            check(got == want, 'after %r: standard output %r, want %r' % (line, got, want))
        process.stdin.close()
        check(process.wait(timeout=TIMEOUT) == 1, 'exit status %s, want 1' % process.returncode)
    finally:
        end(process)


def read_at_least(pipe, count):
    """What the pipe gives until it holds count bytes or 10 s have gone by."""
    got = b''
    deadline = time.monotonic() + 10
    while len(got) < count and time.monotonic() < deadline:
        if select.select([pipe], [], [], 0.1)[0]:
            piece = os.read(pipe.fileno(), 4096)
            if not piece:
                break
            got += piece
    return got


WRITE_ERROR = b'quintoravela: errore di scrittura sullo standard output: '
READ_ERROR = b'quintoravela: errore di lettura dallo standard input: '
ANSWER_1_5_6 = lines('(x%s-5x+6) = (x-3)(x-2)' % SQUARE, '(x%s-5x+6) = (x-2)(x-3)' % SQUARE, '')


def end(*processes):
    """Kills whichever of the processes still runs, and waits for it."""
    for process in processes:
        if process.poll() is None:
            process.kill()
            process.wait()


def quiet_environment():
    environment = dict(os.environ)
    environment.pop('NO_COLOR', None)
    return environment


def check_named_failure(what, result, status, prefix):
    """Exit status `status` and one line on standard error: prefix and the system's cause."""
    check(result.returncode == status, '%s: exit status %d, want %d' % (what, result.returncode, status))
    check(result.stderr.startswith(prefix) and result.stderr.endswith(b'\n') and result.stderr.count(b'\n') == 1
          and len(result.stderr) > len(prefix) + 1, '%s: standard error %r' % (what, result.stderr))


def failed_write(_):
    """A write that fails (a full device, a closed standard output) ends the command with status 3
    and its cause on standard error, whatever it was printing."""
    commands = ((['1', '-5', '6'], b''), (['1', '1', '1'], b''), (['--help'], b''), (['--version'], b''),
                (['--example'], b''), (['-'], b'1 -5 6\n2 4 2\n'))
    for arguments, stdin in commands:
        with open('/dev/full', 'wb') as full:
            result = subprocess.run(PROGRAM + arguments, input=stdin, stdout=full, stderr=subprocess.PIPE,
                                    env=quiet_environment(), timeout=TIMEOUT)
        check_named_failure('%s >/dev/full' % ' '.join(arguments), result, 3, WRITE_ERROR)
        result = subprocess.run(PROGRAM + arguments, input=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                env=quiet_environment(), timeout=TIMEOUT, preexec_fn=lambda: os.close(1))
        check_named_failure('%s >&-' % ' '.join(arguments), result, 3, WRITE_ERROR)


def reader_gone(_):
    """SIGPIPE ignored and the reader of standard output gone: '-' stops at once, with status 3
    and not a word, as a command that SIGPIPE ends says nothing."""
    endless = subprocess.Popen(['yes', '1 -5 6'], stdout=subprocess.PIPE)
    process = subprocess.Popen(PROGRAM + ['-'], stdin=endless.stdout, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=quiet_environment(),
                               preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
    endless.stdout.close()
    try:
        first = process.stdout.readline()
        process.stdout.close()
        try:
            status = process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure('still reading 20 s after its reader went away')
        check(first == ANSWER_1_5_6.split(b'\n')[0] + b'\n', 'first line %r' % first)
        check(status == 3, 'exit status %d, want 3' % status)
        error = process.stderr.read()
        check(error == b'', 'standard error %r' % error)
    finally:
        end(process, endless)
        process.stderr.close()


def non_blocking_output(_):
    """Standard output a pipe in non-blocking mode whose reader starts a second late: every byte
    arrives (a full pipe is busy, not closed)."""
    count = 20000
    reading, writing = os.pipe()
    os.set_blocking(writing, False)
    with tempfile.TemporaryFile() as trinomials:
        trinomials.write(b'1 -5 6\n' * count)
        trinomials.seek(0)
        process = subprocess.Popen(PROGRAM + ['-'], stdin=trinomials, stdout=writing, stderr=subprocess.PIPE,
                                   env=quiet_environment())
    os.close(writing)
    try:
        time.sleep(1)
        got = []
        with os.fdopen(reading, 'rb') as pipe:
            for piece in iter(lambda: pipe.read(65536), b''):
                got.append(piece)
        got = b''.join(got)
        status = process.wait(timeout=TIMEOUT)
        check(got == ANSWER_1_5_6 * count, '%d of %d bytes arrived' % (len(got), len(ANSWER_1_5_6) * count))
        check(status == 0, 'exit status %d, want 0; standard error %r' % (status, process.stderr.read()))
    finally:
        end(process)
        process.stderr.close()


def non_blocking_input(_):
    """Standard input a pipe in non-blocking mode whose writer pauses between lines: every line
    is answered (an empty pipe is waiting, not failing)."""
    reading, writing = os.pipe()
    os.set_blocking(reading, False)
    process = subprocess.Popen(PROGRAM + ['-'], stdin=reading, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=quiet_environment())
    os.close(reading)
    try:
        for _ in range(3):
            time.sleep(0.3)
            try:
                os.write(writing, b'1 -5 6\n')
            except BrokenPipeError:
                output, error = process.communicate(timeout=TIMEOUT)
                raise Failure('ended before its input did: exit status %d, standard output %r, standard error %r'
                              % (process.returncode, output, error))
        os.close(writing)
        writing = None
        output, error = process.communicate(timeout=TIMEOUT)
        check(output == ANSWER_1_5_6 * 3 and process.returncode == 0,
              'exit status %d, standard output %r, standard error %r' % (process.returncode, output, error))
    finally:
        if writing is not None:
            os.close(writing)
        end(process)


def failed_read(_):
    """A read that fails (standard input a folder, or closed) ends the command with status 4 and
    its cause on standard error, not with an abort."""
    folder = os.open(HERE, os.O_RDONLY)
    try:
        for what, options in (('- < folder', dict(stdin=folder)), ('- <&-', dict(preexec_fn=lambda: os.close(0)))):
            result = subprocess.run(PROGRAM + ['-'], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    env=quiet_environment(), timeout=TIMEOUT, **options)
            check_named_failure(what, result, 4, READ_ERROR)
            check(result.stdout == b'', '%s: standard output %r' % (what, result.stdout))
    finally:
        os.close(folder)


def wait_until_asleep(pid):
    """Until the process has waited (state S) for a while: after its answer, it waits in a read."""
    deadline = time.monotonic() + 10
    asleep_since = None
    while time.monotonic() < deadline:
        state = subprocess.run(['ps', '-o', 'stat=', '-p', str(pid)], stdout=subprocess.PIPE, universal_newlines=True)
        asleep = state.stdout.strip().startswith('S')
        if not asleep:
            asleep_since = None
        elif asleep_since is None:
            asleep_since = time.monotonic()
        elif time.monotonic() - asleep_since > 0.3:
            return
        time.sleep(0.02)


def terminal_hangup(_):
    """Standard input a terminal that hangs up while SIGHUP is ignored: the lines typed before
    are answered, then status 4 and the cause."""
    controller, terminal = pty.openpty()
    process = subprocess.Popen(PROGRAM + ['-'], stdin=terminal, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=quiet_environment(),
                               preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
    os.close(terminal)
    try:
        os.write(controller, b'1 -5 6\n')
        answered = read_at_least(process.stdout, len(ANSWER_1_5_6))
        check(answered == ANSWER_1_5_6, 'before the hangup: standard output %r' % answered)
        # A terminal already hung up reads as its end; one that hangs up under a waiting read fails it.
        wait_until_asleep(process.pid)
        os.close(controller)
        controller = None
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure('still running 20 s after the hangup')
        check_named_failure('hangup', subprocess.CompletedProcess([], process.returncode, process.stdout.read(),
                                                                  process.stderr.read()), 4, READ_ERROR)
    finally:
        if controller is not None:
            os.close(controller)
        end(process)
        process.stdout.close()
        process.stderr.close()


def help_and_version(_):
    """--help prints the usage, --version the name and version; both exit 0."""
    result = run('--help')
    check(result.returncode == 0, '--help: exit status %d' % result.returncode)
    check(result.stdout.startswith(USAGE_FIRST_LINE), '--help: %r' % result.stdout[:200])
    check(result.stderr == b'', '--help: standard error %r' % result.stderr)
    result.stdout.decode('utf-8')  # raises on anything but UTF-8
    expect(['--version'], 0, ('quintoravela %s\n' % VERSION).encode())


def manual_page_sections(path):
    """The manual page's sections by name, each a list of its lines, with \\- read as -."""
    sections = {}
    lines_of_section = None
    with open(path, encoding='utf-8') as page:
        for line in page.read().replace('\\-', '-').splitlines():
            if line.startswith('.SH '):
                lines_of_section = sections.setdefault(line[4:].strip('"'), [])
            elif lines_of_section is not None:
                lines_of_section.append(line)
    return sections


# The manual pages, English and Italian, with the names of their two sections that name options.
MANUAL_PAGES = ((os.path.join('doc', 'quintoravela.1'), 'SYNOPSIS', 'OPTIONS'),
                (os.path.join('doc', 'it', 'quintoravela.1'), 'SINTASSI', 'OPZIONI'))


def manual_page_options(_):
    """Each manual page names the options of --help's usage, made from the program's table of
    options: each one under its options section, in the usage's order, and in its synopsis;
    none besides."""
    usage = run('--help').stdout.decode('utf-8').split('\n\n')[0].splitlines()
    named = [line.split('quintoravela ', 1)[1].split()[0] for line in usage]
    table = [name for name in named if name.startswith('-')]
    check(table, 'no option in the usage %r' % usage)
    for path, synopsis_name, options_name in MANUAL_PAGES:
        sections = manual_page_sections(os.path.join(HERE, '..', '..', path))
        options = sections[options_name]
        described = [options[i + 1].split()[1] for i, line in enumerate(options[:-1])
                     if line == '.TP' and options[i + 1].startswith('.B -')]
        check(described == table, '%s: %s describes %r, the table has %r' % (path, options_name, described, table))
        # A switch such as --passi stands in several forms of the synopsis.
        synopsis = {word for line in sections[synopsis_name] for word in line.split() if word.startswith('-')}
        check(synopsis == set(table), '%s: %s names %r, the table has %r'
              % (path, synopsis_name, sorted(synopsis), table))


def usage_errors(_):
    """Exit 2, one line saying what is wrong, then the usage; nothing on standard output."""
    cases = [
        (['--nope'], b'quintoravela: opzione sconosciuta: --nope\n'),
        (['1', '2'], b'quintoravela: servono tre coefficienti A B C, ricevuti 2\n'),
        (['1', '2', '3', '4'], b'quintoravela: servono tre coefficienti A B C, ricevuti 4\n'),
        (['--help', 'x'], b"quintoravela: l'opzione --help va data da sola\n"),
        (['0', '1', '2'], b'quintoravela: il coefficiente A vale 0; per un esempio a caso: quintoravela --example\n'),
    ]
    if not WINDOWS:  # a Windows program gets its arguments in its code page, without these characters
        # C1 controls (CSI, OSC, ST) in UTF-8 would clear a terminal and set its title.
        cases.append((['-\u009b2J\u009d0;PWNED\u009c'], b'quintoravela: opzione sconosciuta: -?2J?0;PWNED?\n'))
    for arguments, message in cases:
        result = run(*arguments)
        what = ' '.join(arguments)
        check(result.returncode == 2, '%s: exit status %d, want 2' % (what, result.returncode))
        check(result.stdout == b'', '%s: standard output %r' % (what, result.stdout))
        check(result.stderr.startswith(message + USAGE_FIRST_LINE), '%s: standard error %r' % (what, result.stderr))


def example(_):
    """--example factors a drawn trinomial: one or two lines whose factors give it back."""
    result = run('--example')
    check(result.returncode == 0, 'exit status %d' % result.returncode)
    shown = result.stdout.decode('utf-8').split('\n')
    check(shown[-1] == '' and 1 <= len(shown) - 1 <= 2, 'output %r' % result.stdout)
    for line in shown[:-1]:
        check(e2e.multiplies_out(line), 'the factors do not give the trinomial: %r' % line)


def passi_output(_):
    """--passi: the steps as UTF-8 lines of at most 80 characters and an empty line, then the
    same result lines and exit status as without it; with '-' for each line that gives a
    trinomial, with --example for the drawn one; usage errors stay usage errors."""
    for arguments, status in ((['1', '-5', '6'], 0), (['1', '1', '1'], 1), (['-6', '-5', '-1'], 0)):
        plain = run(*arguments)
        for with_passi in (['--passi'] + arguments, arguments + ['--passi']):
            result = run(*with_passi)
            what = ' '.join(with_passi)
            check(result.returncode == status == plain.returncode, '%s: exit status %d' % (what, result.returncode))
            check(result.stderr == b'', '%s: standard error %r' % (what, result.stderr))
            steps, _, rest = result.stdout.partition(b'\n\n')
            check(rest == plain.stdout, '%s: after the steps %r, want %r' % (what, rest, plain.stdout))
            steps = steps.decode('utf-8').split('\n')
            check(steps[0].startswith('I passaggi per ') and steps[1].startswith('1) Raccoglimento totale:'),
                  '%s: steps %r' % (what, steps))
            check(max(len(line) for line in steps) <= 80, '%s: a line longer than 80 characters' % what)
    single = run('--passi', '1', '-5', '6').stdout
    result = run('-', '--passi', stdin=b'1 -5 6\n0 1 2\n1 1 1\n')
    check(result.returncode == 1, "--passi -: exit status %d" % result.returncode)
    check(result.stdout == single + b'\n' + run('--passi', '1', '1', '1').stdout + b'\n',
          '--passi -: standard output %r' % result.stdout)
    check(result.stderr == b'quintoravela: riga 2: il coefficiente A vale 0\n', '--passi -: %r' % result.stderr)
    result = run('--passi', '--example')
    check(result.returncode == 0 and result.stdout.startswith(b'I passaggi per '),
          '--passi --example: exit status %d, %r' % (result.returncode, result.stdout[:100]))
    for line in result.stdout.decode('utf-8').split('\n\n')[1].splitlines():
        check(e2e.multiplies_out(line), '--passi --example: the factors do not give the trinomial: %r' % line)
    for arguments in (['--passi', '0', '1', '2'], ['--passi', '1', '2'], ['--passi', '--help']):
        result = run(*arguments)
        check(result.returncode == 2 and result.stdout == b'' and USAGE_FIRST_LINE in result.stderr,
              '%s: exit status %d, %r' % (' '.join(arguments), result.returncode, result.stderr))


def documented_passi_examples(_):
    """The examples of --passi in each manual page and in the README are what the program prints."""
    readme_command = '    $ quintoravela --passi 4 8 4'
    with open(os.path.join(HERE, '..', '..', 'README.md'), encoding='utf-8') as readme:
        readme_lines = readme.read().splitlines()
    check(any(line.startswith(readme_command + ' ') for line in readme_lines), 'README: no example %r' % readme_command)
    at = next(i for i, line in enumerate(readme_lines) if line.startswith(readme_command + ' '))
    shown = []
    for line in readme_lines[at + 1:]:
        if line.startswith('    $ ') or (line and not line.startswith('    ')):
            break
        shown.append(line[4:] + '\n')
    while shown and shown[-1] == '\n':
        shown.pop()
    want = run('--passi', '4', '8', '4').stdout.decode('utf-8')
    check(''.join(shown) == want, 'README: the example shows\n%s\nthe program prints\n%s' % (''.join(shown), want))

    command = '$ quintoravela --passi 1 -5 6'
    want = run('--passi', '1', '-5', '6').stdout.decode('utf-8')
    glyphs = (('\\(S2', SQUARE), ('\\(aq', "'"), ('\\(`e', '\u00e8'), ('\\(`i', '\u00ec'), ('\\(+-', '\u00b1'))
    for path, _, _ in MANUAL_PAGES:
        examples = manual_page_sections(os.path.join(HERE, '..', '..', path))
        example = next((lines for name, lines in examples.items() if name in ('EXAMPLES', 'ESEMPI')), [])
        check(command in example, '%s: no example %r' % (path, command))
        shown = []
        for line in example[example.index(command) + 1:]:
            if line.startswith('$ ') or line.startswith('.'):
                break
            for escape, glyph in glyphs:
                line = line.replace(escape, glyph)
            shown.append(line + '\n')
        # The example ends with the empty line before the next command.
        check(''.join(shown[:-1]) == want, '%s: the example shows\n%s\nthe program prints\n%s'
              % (path, ''.join(shown), want))


def passi_terminal_colours(program):
    """On a terminal the steps' title and each step's name show in colour 15, the rest of the
    steps in the terminal's own colours; NO_COLOR leaves every cell in them."""
    for setting, coloured in (('env -u NO_COLOR', True), ('NO_COLOR=1', False)):
        pane = e2e.Pane(setting + ' ' + program + ' --passi 1 -5 6')
        try:
            screen = pane.wait_for_text('(x%s-5x+6) = (x-2)(x-3)' % SQUARE)
            check(pane.exit_status() == 0, '%s: exit status %d' % (setting, pane.exit_status()))
            texts = screen.texts()
            title = next(i for i, text in enumerate(texts) if text.startswith('I passaggi per '))
            step = texts[title + 1]
            name = len('1) Raccoglimento totale:')
            check(step.startswith('1) Raccoglimento totale: MCD'), '%s: row %r' % (setting, step))
            foregrounds = [cell[1] for cell in screen.rows[title + 1][:len(step)]]
            default = e2e.DEFAULT[0]
            want = [15 if coloured else default] * name + [default] * (len(step) - name)
            check(foregrounds == want, '%s: colours %r, want %r' % (setting, foregrounds, want))
            title_colours = {cell[1] for cell in screen.rows[title][:len(texts[title])]}
            check(title_colours == {15 if coloured else default}, '%s: title colours %r' % (setting, title_colours))
        finally:
            pane.close()


def terminal_colours(program):
    """On a terminal the header shows in colour 15 and the factors in 11, as in a pass; the
    program's own colours end with its line."""
    pane = e2e.Pane('env -u NO_COLOR ' + program + ' 1 -5 6')
    try:
        header = '(x%s-5x+6) = ' % SQUARE
        screen = pane.wait_for_text(header + '(x-3)(x-2)')
        check(pane.exit_status() == 0, 'exit status %d' % pane.exit_status())
        row = next(i for i, text in enumerate(screen.texts()) if text.startswith(header))
        cells = screen.rows[row]
        foregrounds = [cells[i][1] for i in range(len(header) + 10)]
        want = [15] * len(header) + [11] * 10
        check(foregrounds == want, 'colours %r, want %r' % (foregrounds, want))
    finally:
        pane.close()


def terminal_without_colour(program):
    """NO_COLOR, or TERM=dumb (an editor's shell buffer): the same text on a terminal, in the
    terminal's own colours. wine's console draws for the terminal that TERM names, so a Windows
    program is tried with NO_COLOR alone."""
    for setting in ('NO_COLOR=1',) + (() if WINDOWS else ('env -u NO_COLOR TERM=dumb',)):
        pane = e2e.Pane(setting + ' ' + program + ' 1 -5 6')
        try:
            header = '(x%s-5x+6) = ' % SQUARE
            screen = pane.wait_for_text(header + '(x-2)(x-3)')
            check(pane.exit_status() == 0, '%s: exit status %d' % (setting, pane.exit_status()))
            for row in (i for i, text in enumerate(screen.texts()) if text.startswith(header)):
                coloured = {cell[1] for cell in screen.rows[row]} - {e2e.DEFAULT[0]}
                check(not coloured, '%s: row %d has colours %r' % (setting, row + 1, coloured))
        finally:
            pane.close()


CASES = {
    'pipe_output': pipe_output,
    'file_output': file_output,
    'standard_input': standard_input,
    'standard_input_line_by_line': standard_input_line_by_line,
    'failed_write': failed_write,
    'reader_gone': reader_gone,
    'non_blocking_output': non_blocking_output,
    'non_blocking_input': non_blocking_input,
    'failed_read': failed_read,
    'terminal_hangup': terminal_hangup,
    'help_and_version': help_and_version,
    'usage_errors': usage_errors,
    'manual_page_options': manual_page_options,
    'example': example,
    'terminal_colours': terminal_colours,
    'terminal_without_colour': terminal_without_colour,
    'passi_output': passi_output,
    'documented_passi_examples': documented_passi_examples,
    'passi_terminal_colours': passi_terminal_colours,
}
IN_A_TERMINAL = ('terminal_colours', 'terminal_without_colour', 'passi_terminal_colours')
# A POSIX terminal as standard input: a Windows program under wine reads it as a console.
POSIX_ONLY = ('terminal_hangup',)


def main():
    global PROGRAM, VERSION, WINDOWS
    parser = argument_parser(__doc__)
    parser.add_argument('--program', help='the command line that starts the program')
    parser.add_argument('--version', default='', help='the version --version must print')
    parser.add_argument('--windows', action='store_true', help='the program is a Windows one (run under wine)')
    parser.add_argument('--default-colours', metavar='FG,BG',
                        help="console colours that the terminal's default colours stand for (e.g. 7,0)")
    options = parser.parse_args()
    if options.list:
        print('\n'.join(CASES))
        return 0
    if not options.program:
        parser.error('--program is required')
    if options.default_colours:
        e2e.use_default_colours(options.default_colours)
    PROGRAM = shlex.split(options.program)
    VERSION = options.version
    WINDOWS = options.windows
    names = options.case or list(CASES)
    if options.windows:
        names = [name for name in names if name not in POSIX_ONLY]
        if not names:
            print('a POSIX terminal case: skipped for a Windows program')
            return SKIP
    if any(name in IN_A_TERMINAL for name in names) and shutil.which('tmux') is None:
        print('tmux is missing: terminal cases skipped')
        return SKIP
    return run_cases(parser, names, CASES, lambda name: CASES[name](options.program),
                     (Failure, subprocess.TimeoutExpired))


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/python3
"""End-to-end tests: the real program in an 80x25 tmux pane with a UTF-8 locale.

Keys go in with send-keys (or a bracketed paste); the screen comes back with capture-pane -e
and is compared, text and colours, with the expected screens in screens/*.screen.

    e2e.py --program 'build/debug/src/quintoravela' --case worked_1_-5_6
    e2e.py --program 'wine build/windows/src/quintoravela.exe' --case worked_1_-5_6
    e2e.py --list

The program's command line is one shell word list, so another build (a Windows one under wine)
runs through the same cases. Every run uses a private tmux server (-L) that is always killed.
Exit codes: 0 pass, 1 fail, 77 skipped (no tmux).
"""
import fcntl
import os
import random
import re
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from script_driver import SKIP, Failure, argument_parser, check, run_cases  # noqa: E402
import xterm_terminal  # noqa: E402
SCREENS = os.path.join(HERE, 'screens')
COLUMNS, ROWS = 80, 25
WAIT = 10.0  # seconds any expected screen may take to appear

# ANSI colour numbers (red 1, green 2, blue 4) -> console colour numbers (blue 1, green 2, red 4).
CONSOLE_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7]


# --- Screens --------------------------------------------------------------------------------

class Screen:
    """The pane's cells: characters and console colour numbers ('d' for the terminal default,
    unless --default-colours says which console colours the terminal's defaults stand for)."""

    def __init__(self, rows, reported=None):
        self.rows = rows  # each a list of (character, foreground, background)
        # tmux's capture leaves out the cells past a row's last written one: erased cells, blank,
        # in whatever background the erase filled them with, which the capture cannot tell.
        self.reported = reported or [COLUMNS] * len(rows)

    def text(self, row):
        return ''.join(cell[0] for cell in self.rows[row]).rstrip()

    def texts(self):
        return [self.text(row) for row in range(len(self.rows))]

    def show(self):
        return '\n'.join('%2d|%s' % (i + 1, t) for i, t in enumerate(self.texts()))

    @staticmethod
    def parse(captured, columns=COLUMNS, rows_wanted=ROWS):
        rows = []
        reported = []
        foreground, background = DEFAULT  # capture-pane carries the colours over from line to line
        for line in captured.split('\n')[:rows_wanted]:
            cells = []
            i = 0
            while i < len(line):
                match = re.match(r'\x1b\[([0-9;]*)m', line[i:])
                if match:
                    foreground, background = apply_sgr(match.group(1), foreground, background)
                    i += match.end()
                    continue
                cells.append((line[i], foreground, background))
                i += 1
            reported.append(min(len(cells), columns))
            cells += [(' ',) + DEFAULT] * (columns - len(cells))
            rows.append(cells[:columns])
        while len(rows) < rows_wanted:
            reported.append(0)
            rows.append([(' ',) + DEFAULT] * columns)
        return Screen(rows, reported)


# What a cell in the terminal's default colours counts as: 'd' (a colour of its own), or the
# console colours that a program drawing through the defaults means by them.
DEFAULT = ('d', 'd')


def apply_sgr(parameters, foreground, background):
    codes = [int(p) if p else 0 for p in parameters.split(';')]
    i = 0
    while i < len(codes):
        code = codes[i]
        if code == 0:
            foreground, background = DEFAULT
        elif 30 <= code <= 37:
            foreground = CONSOLE_COLOUR[code - 30]
        elif 90 <= code <= 97:
            foreground = CONSOLE_COLOUR[code - 90] + 8
        elif 40 <= code <= 47:
            background = CONSOLE_COLOUR[code - 40]
        elif 100 <= code <= 107:
            background = CONSOLE_COLOUR[code - 100] + 8
        elif code == 39:
            foreground = DEFAULT[0]
        elif code == 49:
            background = DEFAULT[1]
        elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            value = codes[i + 2]
            colour = (CONSOLE_COLOUR[value % 8] + (8 if value >= 8 else 0)) if value < 16 else 'x%d' % value
            if code == 38:
                foreground = colour
            else:
                background = colour
            i += 2
        i += 1
    return foreground, background


def colour_digit(colour):
    return '%X' % colour if isinstance(colour, int) else str(colour)


class Expected:
    """An expected screen file: per row a text line ('|' literal, '~' regular expression) and
    a foreground line (' ' then one hex digit per cell, '?' for any, the last one repeating)."""

    def __init__(self, path):
        self.name = os.path.basename(path)
        self.background = '0'
        self.rows = []
        lines = open(path, encoding='utf-8').read().split('\n')
        pending = None
        for line in lines:
            if line.startswith('#') or (not line and pending is None):
                continue
            if line.startswith('background '):
                self.background = line.split()[1]
            elif line[:1] in ('|', '~'):
                pending = line
            elif line.startswith(' ') and pending is not None:
                self.rows.append((pending, line[1:]))
                pending = None
            else:
                raise Failure('%s: cannot read line %r' % (self.name, line))
        if len(self.rows) != ROWS:
            raise Failure('%s: %d rows, want %d' % (self.name, len(self.rows), ROWS))

    def differences(self, screen):
        found = []
        for row, (text, colours) in enumerate(self.rows):
            got = screen.text(row)
            if text[0] == '|' and got != text[1:]:
                found.append('row %d text: want %r, got %r' % (row + 1, text[1:], got))
            if text[0] == '~' and not re.fullmatch(text[1:], got):
                found.append('row %d text: want /%s/, got %r' % (row + 1, text[1:], got))
            for column in range(screen.reported[row]):
                character, foreground, background = screen.rows[row][column]
                want = colours[min(column, len(colours) - 1)]
                # A blank shows no foreground: only its background counts.
                if want != '?' and character != ' ' and colour_digit(foreground) != want:
                    found.append('row %d column %d: foreground want %s, got %s' %
                                 (row + 1, column + 1, want, colour_digit(foreground)))
                    break
                if self.background != '?' and colour_digit(background) != self.background:
                    found.append('row %d column %d: background want %s, got %s' %
                                 (row + 1, column + 1, self.background, colour_digit(background)))
                    break
        return found


# --- The pane -------------------------------------------------------------------------------

class Terminal:
    """A terminal that runs the program behind a small shell that records its exit code and the
    terminal modes before and after it, then stays open: what every case may ask of it."""

    def __init__(self, program, stdin=None, stdout=None, ignore_hangup=False, code_page=None,
                 shell_survives_interrupt=False, gnu_screen=False, before=None, job_control=False,
                 size=(COLUMNS, ROWS), environment=None, arguments=None):
        if arguments:  # `arguments`: the program's own, e.g. --passi
            program = '%s %s' % (program, arguments)
        if code_page:
            program = in_code_page(program, code_page)
        self.dir = tempfile.mkdtemp(prefix='qv-e2e-')
        self.program = program
        # The program runs as a job in the foreground; once it stops, `fg` waits for the file
        # resume_file, as a user would type it. In GNU screen the job is the program in a shell
        # of screen's window, as a user of screen would have it.
        self.resume_file = os.path.join(self.dir, 'fg')
        as_job = 'set -m; %%s; until [ -e %s ]; do sleep 0.05; done; fg > /dev/null' % self.resume_file
        if gnu_screen:
            if job_control:
                program = '/bin/sh -c %s' % shlex.quote(as_job % program)
                job_control = False
            program = in_gnu_screen(program, self.dir)
        self.shell = None
        self.status_file = os.path.join(self.dir, 'status')
        self.stdout_file = os.path.join(self.dir, 'stdout')
        redirections = ''
        if stdin:
            redirections += ' < %s' % shlex.quote(stdin)
        if stdout == 'file':
            redirections += ' > %s' % shlex.quote(self.stdout_file)
        # A trap of its own keeps the shell through Ctrl+C's SIGINT without passing an ignored
        # SIGINT on to the program.
        traps = ("trap '' HUP;" if ignore_hangup else '') + ('trap : INT;' if shell_survives_interrupt else '')
        # `before`: a shell command whose output is on the screen when the program starts.
        start = '%s%s%s' % (before + '; ' if before else '', program, redirections)
        if job_control:
            start = as_job % start
        self.script = '%s stty -g > %s/stty_before; %s; echo $? > %s; exec sleep 3600' % (
            traps, self.dir, start, self.status_file)
        self.environment = dict(os.environ, LANG='C.UTF-8', LC_ALL='C.UTF-8')
        self.environment.pop('TMUX', None)
        self.environment.pop('VTE_VERSION', None)
        self.environment.update(environment or {})  # `environment`: variables of the case's own
        self.columns, self.rows = size

    def wait_for(self, condition, what, timeout=WAIT):
        """Polls the screen until condition(screen) holds; the screen is the reason when it never does."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if condition(screen):
                return screen
            if time.monotonic() > deadline:
                raise Failure('%s did not appear within %gs; the terminal shows:\n%s' % (what, timeout, screen.show()))
            time.sleep(0.05)

    def wait_for_text(self, text, timeout=WAIT):
        return self.wait_for(lambda screen: any(text in row for row in screen.texts()), repr(text), timeout)

    def wait_for_row(self, row, text, timeout=WAIT):
        return self.wait_for(lambda screen: screen.text(row - 1) == text, 'row %d %r' % (row, text), timeout)

    def exit_status(self, timeout=WAIT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(self.status_file):
                content = open(self.status_file).read().strip()
                if content:
                    return int(content)
            time.sleep(0.05)
        raise Failure('the program did not end within %gs; the terminal shows:\n%s' % (timeout, self.screen().show()))

    def stty(self, when):
        with open(os.path.join(self.dir, 'stty_' + when)) as f:
            return f.read().strip()

    def check_modes_back(self, timeout=WAIT):
        """The terminal's modes after the end equal those before the start. wine's console puts
        them back a moment after its program has ended, so the pane's terminal is read again
        until they match or the time is up."""
        before = self.stty('before')
        tty = self.tty()
        deadline = time.monotonic() + timeout
        while True:
            now = stty_of(tty, '-g')
            if now == before or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        check(now == before, 'terminal modes not restored:\n  before %s\n  after  %s' % (before, now))

    def program_pid(self):
        """The shell's child: the program (under wine, its loader)."""
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            listed = subprocess.run(['ps', '-A', '-o', 'pid=', '-o', 'ppid=', '-o', 'stat='], stdout=subprocess.PIPE,
                                    universal_newlines=True).stdout
            for pid, parent, state in (line.split()[:3] for line in listed.splitlines() if len(line.split()) >= 3):
                if int(parent) == self.shell and not state.startswith('Z'):
                    return int(pid)
            time.sleep(0.05)
        raise Failure('no program process under the pane shell')


class Pane(Terminal):
    """The program in a private tmux server's 80x25 pane."""

    def __init__(self, program, **options):
        super().__init__(program, **options)
        self.socket_path = None
        self.socket = 'qv-e2e-%d-%d' % (os.getpid(), random.randrange(1 << 30))
        config = os.path.join(self.dir, 'tmux.conf')
        with open(config, 'w') as f:
            f.write('set -g status off\nset -g history-limit 200\nset -g escape-time 0\n')
        try:
            self.tmux('-f', config, 'new-session', '-d', '-x', str(self.columns), '-y', str(self.rows),
                      '/bin/sh -c %s' % shlex.quote(self.script), env=self.environment)
            self.shell = self.shell_pid()
            self.socket_path = self.tmux('display', '-p', '#{socket_path}').strip()
        except Exception:
            self.close()
            raise

    def tmux(self, *arguments, env=None, input=None):
        result = subprocess.run(['tmux', '-u', '-L', self.socket] + list(arguments), env=env, input=input,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        if result.returncode != 0:
            raise Failure('tmux %s: %s' % (' '.join(arguments[:2]), result.stderr.decode(errors='replace')))
        return result.stdout.decode('utf-8', errors='replace')

    def close(self):
        subprocess.run(['tmux', '-L', self.socket, 'kill-server'], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        try:
            os.kill(self.shell, signal.SIGKILL)  # the shell's last sleep, when it ignores hang-ups
        except (OSError, TypeError):
            pass
        try:
            os.unlink(self.socket_path)  # the server leaves its socket behind
        except (OSError, TypeError):
            pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def keys(self, *names):
        self.tmux('send-keys', *names)

    def type(self, text):
        self.tmux('send-keys', '-l', '--', text)

    def bytes(self, data):
        self.tmux('send-keys', '-H', *['%02x' % b for b in data])

    def paste(self, data):
        path = os.path.join(self.dir, 'paste')
        with open(path, 'wb') as f:
            f.write(data)
        self.tmux('load-buffer', path)
        self.tmux('paste-buffer', '-p', '-d')

    def screen(self):
        return Screen.parse(self.tmux('capture-pane', '-p', '-e', '-N'))

    def whole_screen(self, columns, rows):
        """Every cell of a pane of the given size, beyond the program's 80x25 too."""
        return Screen.parse(self.tmux('capture-pane', '-p', '-e', '-N'), columns, rows)

    def history_texts(self, rows=ROWS):
        return self.tmux('capture-pane', '-p', '-S', '-%d' % rows).split('\n')

    def cursor(self):
        """(column, row, shown) of the terminal's cursor."""
        return tuple(int(n) for n in self.tmux('display', '-p', '#{cursor_x},#{cursor_y},#{cursor_flag}').split(','))

    def history_size(self):
        """How many rows went off the top into the scrollback."""
        return int(self.tmux('display', '-p', '#{history_size}').strip())

    def tty(self):
        return self.tmux('display', '-p', '#{pane_tty}').strip()

    def shell_pid(self):
        return int(self.tmux('display', '-p', '#{pane_pid}').strip())


def expect_screen(pane, name, timeout=WAIT):
    expected = Expected(os.path.join(SCREENS, name + '.screen'))
    last = []

    def matches(screen):
        last[:] = expected.differences(screen)
        return not last

    try:
        return pane.wait_for(matches, 'screen ' + name, timeout)
    except Failure as failure:
        raise Failure('%s\ndifferences from %s:\n  %s' % (failure, expected.name, '\n  '.join(last[:10])))


def enter_trinomial(pane, a, b, c):
    pane.wait_for_row(4, 'parametro a:')
    pane.type(a)
    pane.keys('Enter')
    pane.wait_for_row(5, 'parametro b:')
    pane.type(b)
    pane.keys('Enter')
    pane.wait_for_row(6, 'parametro c:')
    pane.type(c)
    pane.keys('Enter')


# --- Cases ----------------------------------------------------------------------------------

WORKED = {
    'worked_1_-5_6': ('1', '-5', '6'),
    'worked_2_4_2': ('2', '4', '2'),
    'worked_-2_10_-12': ('-2', '10', '-12'),
    'worked_-1_1_2': ('-1', '1', '2'),
    'worked_-6_-5_-1': ('-6', '-5', '-1'),
    'worked_10_-1_-2': ('10', '-1', '-2'),
    'worked_1_1_1': ('1', '1', '1'),
}


def worked_example(name):
    def run(pane):
        enter_trinomial(pane, *WORKED[name])
        expect_screen(pane, name)
    return run


def two_passes(pane, first, first_screen, second, second_screen):
    """A pass, a key that starts the next one, and that pass: each one's screen at its key wait."""
    enter_trinomial(pane, *first)
    expect_screen(pane, first_screen)
    pane.type('x')
    pane.wait_for_row(7, '')
    enter_trinomial(pane, *second)
    expect_screen(pane, second_screen)


def second_pass(pane):
    """Any key starts a new pass, whose texts and cleared cells come out in colour 15."""
    two_passes(pane, ('1', '-5', '6'), 'worked_1_-5_6', ('1', '1', '1'), 'second_pass_1_1_1')


def example_path(pane):
    """Enter alone at the first prompt draws a random factorable trinomial; each result line's
    factors multiply out to its header's trinomial."""
    pane.wait_for_row(4, 'parametro a:')
    pane.keys('Enter')
    screen = expect_screen(pane, 'example_path')
    lines = [t for t in screen.texts() if ' = ' in t]
    check(lines, 'no result line')
    for line in lines:
        check(multiplies_out(line), 'the factors do not give the trinomial: %r' % line)


def passi(pane):
    """Started with --passi: each pass shows i passaggi below its result lines, the title and
    the step names in colour 15, the rest in 7; a second pass whose steps do not fit scrolls the
    screen, as long output does, and shows its texts in colour 15 as every later pass."""
    two_passes(pane, ('6', '5', '1'), 'passi_6_5_1', ('12', '-7', '-12'), 'passi_second_pass_12_-7_-12')
    pane.keys('Escape')
    check(pane.exit_status() == 0, 'exit status %d' % pane.exit_status())


def linear(text):
    """'-3x+2' -> (-3, 2); '(x-1)' -> (1, -1)."""
    match = re.fullmatch(r'\(?(-?\d*)x([+-]\d+)\)?', text)
    first = match.group(1)
    return (int(first + '1') if first in ('', '-') else int(first)), int(match.group(2))


def multiplies_out(line):
    header, factors = line.split(' = ')
    match = re.fullmatch('\\((-?\\d*)x\u00b2([+-]\\d+)x([+-]\\d+)\\)', header)
    a = int(match.group(1) + '1') if match.group(1) in ('', '-') else int(match.group(1))
    b, c = int(match.group(2)), int(match.group(3))
    match = re.fullmatch(r'(-?\d*)(\(.*?\))(\(.*?\))', factors)
    g = int(match.group(1) + '1') if match.group(1) in ('', '-') else int(match.group(1))
    (p, q), (t, m) = linear(match.group(2)), linear(match.group(3))
    return (g * p * t, g * (p * m + q * t), g * q * m) == (a, b, c)


def esc_ends(pane):
    """Esc at the key wait: exit code 0, the screen kept above the shell's next line, modes back."""
    enter_trinomial(pane, '1', '-5', '6')
    before = expect_screen(pane, 'worked_1_-5_6').texts()
    pane.keys('Escape')
    check(pane.exit_status() == 0, 'exit code %s, want 0' % pane.exit_status())
    history = [line.rstrip() for line in pane.history_texts()]
    last = max(i for i, t in enumerate(before) if t)
    shown = before[:last + 1]
    found = any(history[i:i + len(shown)] == shown for i in range(len(history)))
    check(found, 'the last screen is gone after the end:\n' + '\n'.join(history))
    pane.check_modes_back()


def scrollback_kept(pane):
    """What the user had on screen before the start is in the scrollback after the end, once."""
    enter_trinomial(pane, '1', '-5', '6')
    expect_screen(pane, 'worked_1_-5_6')
    pane.keys('Escape')
    check(pane.exit_status() == 0, 'exit code %s, want 0' % pane.exit_status())
    texts = [line.rstrip() for line in pane.history_texts(1000)]
    numbers = [t for t in texts if t.isdigit()]
    check(numbers == [str(n) for n in range(1, 31)], 'the lines before the start, in the scrollback: %s' % numbers)


def scrollback_kept_once(pane):
    """The user's rows reach the scrollback once, with no page of blank lines after them: from
    the line feeds before the first clear, or in a VTE terminal from the clear itself."""
    scrollback_kept(pane)
    texts = [line.rstrip() for line in pane.history_texts(1000)]
    after_rows = texts[texts.index('30') + 1:]
    blank = next((i for i, text in enumerate(after_rows) if text), len(after_rows))
    # The row the program started on, under the last of the user's lines, is the one blank.
    check(blank <= 1, '%d blank lines in the scrollback after the user\'s rows' % blank)


def keys_start_new_pass(pane):
    """A function key, an arrow, Enter: each starts a new pass."""
    for key in ('F1', 'Up', 'Enter', 'F12'):
        enter_trinomial(pane, '1', '1', '1')
        pane.wait_for_text('Esc per finire.')
        pane.keys(key)
        pane.wait_for(lambda s: s.text(3) == 'parametro a:' and s.text(6) == '', 'a new pass after ' + key)
    enter_trinomial(pane, '1', '1', '1')
    pane.wait_for_text('Esc per finire.')
    pane.keys('Escape')
    check(pane.exit_status() == 0, 'Esc after the passes must end with 0')


def stdin_from_null(pane):
    """With standard input from /dev/null the keys still come from the terminal."""
    enter_trinomial(pane, '2', '4', '2')
    expect_screen(pane, 'worked_2_4_2')
    pane.keys('Escape')
    check(pane.exit_status() == 0, 'exit code %s, want 0' % pane.exit_status())


def stdout_to_file(pane):
    """With standard output in a file the screen shows on the terminal and the file stays empty."""
    enter_trinomial(pane, '1', '-5', '6')
    expect_screen(pane, 'worked_1_-5_6')
    pane.keys('Escape')
    check(pane.exit_status() == 0, 'exit code %s, want 0' % pane.exit_status())
    size = os.path.getsize(pane.stdout_file)
    check(size == 0, 'standard output got %d bytes' % size)


def pane_closed(pane):
    """Closing the pane ends the program promptly, by the hang-up signal or by the tty's EOF."""
    pane.wait_for_row(4, 'parametro a:')
    pid = pane.program_pid()
    pane.tmux('kill-pane')
    deadline = time.monotonic() + WAIT
    while process_state(pid) not in ('', 'Z'):
        check(time.monotonic() < deadline, 'the program still runs %gs after its pane closed' % WAIT)
        time.sleep(0.05)


def pane_closed_hangup_ignored(pane):
    """With the hang-up signal ignored, the tty's end still ends the program, with exit code 255."""
    pane_closed(pane)
    check(pane.exit_status() == 255, 'exit code %s, want 255' % pane.exit_status())


def huge_paste(pane):
    """A 1 MB paste at a prompt keeps its first 10,000 characters; the program then still answers."""
    pane.wait_for_row(4, 'parametro a:')
    kept = '1' + '0' * 9998 + '7'
    pane.paste((kept + '9' * (1024 * 1024 - len(kept))).encode())
    # 13 + 10000 characters end 13 cells into the bottom row: the line's last 13 characters.
    screen = pane.wait_for(lambda s: s.text(ROWS - 1) == '0000000000007', 'the end of the kept 10,000 characters', 60)
    check(not any('9' in row for row in screen.texts()), 'characters past the 10,000th were echoed')
    pane.keys('BSpace')
    pane.wait_for_row(ROWS, '000000000000')
    pane.type('5')
    pane.wait_for_row(ROWS, '0000000000005')
    pane.keys('Enter')  # a number far too large counts as 0: the example path
    pane.wait_for_text('Esc per finire.')


def random_bytes(pane):
    """Random bytes typed at a prompt, with key sequences among them: no sequence's tail ever
    shows, and the program still answers afterwards."""
    generator = random.Random(1234)
    sequences = [b'\x1b[A', b'\x1b[1;5C', b'\x1bOP', b'\x1b[15~', b'\x1b[27u', b'\x1b[200~x\x1b[201~',
                 b'\x1b[97;3u', b'\x1bOQ', b'\x1b[3;5~']
    pane.wait_for_row(4, 'parametro a:')
    for _ in range(40):
        junk = bytes(generator.choice([b for b in range(256) if b not in (0x0A, 0x0D, 0x1A, 0x03)])
                     for _ in range(generator.randrange(1, 40)))
        pane.bytes(junk + generator.choice(sequences))
    time.sleep(0.6)  # longer than any quiet time, so a cut-off sequence at the end has expired
    pane.keys('Enter')
    screen = pane.wait_for(lambda s: any(t.startswith('parametro b:') or t.startswith('-----') for t in s.texts()),
                           'the next step after Enter')
    text = '\n'.join(screen.texts())
    for sequence in sequences:
        tail = sequence[1:].decode('latin-1')
        check(tail not in text, 'escape junk %r on screen:\n%s' % (tail, screen.show()))


def title(pane):
    """The terminal's title is the program's."""
    pane.wait_for_row(4, 'parametro a:')
    deadline = time.monotonic() + WAIT
    while pane.tmux('display', '-p', '#{pane_title}').strip() != 'Quintoravela':
        check(time.monotonic() < deadline, 'title %r' % pane.tmux('display', '-p', '#{pane_title}').strip())
        time.sleep(0.05)


def resized_while_stopped(pane):
    """Stopped at the key wait, the terminal shrunk to 40x12 meanwhile (the shell takes that
    resize), then `fg`: the program draws for 40x12, and after Esc the shell's line is its own."""
    enter_trinomial(pane, '1', '-5', '6')
    before = expect_screen(pane, 'worked_1_-5_6').texts()
    program = pane.program_pid()
    os.kill(program, signal.SIGTSTP)
    wait_until_stopped(pane, program, 'the program did not stop')
    pane.tmux('resize-window', '-x', '40', '-y', '12')
    open(pane.resume_file, 'w').close()
    # The cursor waits on row 12: rows 1-12 show, 40 columns wide.
    wanted = [text[:40] for text in before[:12]]
    pane.wait_for(lambda s: s.texts()[:12] == wanted, 'rows 1-12 cut to 40 columns')
    pane.keys('Escape')
    check(pane.exit_status() == 0, 'exit code %s, want 0' % pane.exit_status())
    check(pane.cursor() == (0, 11, 1), 'the shell\'s line starts at %s, want (0, 11)' % (pane.cursor()[:2],))


def stty_of(tty, option):
    """What stty says of the terminal device, read as its standard input (stty -F is GNU's own)."""
    device = os.open(tty, os.O_RDONLY | os.O_NOCTTY)
    try:
        return subprocess.run(['stty', option], stdin=device, stdout=subprocess.PIPE,
                              universal_newlines=True).stdout.strip()
    finally:
        os.close(device)


def wait_until_stopped(pane, pid, failure):
    deadline = time.monotonic() + WAIT
    while process_state(pid) != 'T':
        check(time.monotonic() < deadline, '%s; the terminal shows:\n%s' % (failure, pane.screen().show()))
        time.sleep(0.05)


def process_state(pid):
    """The one-letter state that ps shows (T: stopped); empty once the process is gone."""
    result = subprocess.run(['ps', '-o', 'stat=', '-p', str(pid)], stdout=subprocess.PIPE, universal_newlines=True)
    return result.stdout.strip()[:1]


def window_size_change(pane):
    """A terminal smaller than 80x25 shows the part around the cursor; back at 80x25 all of it."""
    enter_trinomial(pane, '1', '-5', '6')
    expect_screen(pane, 'worked_1_-5_6')
    pane.tmux('resize-window', '-x', '60', '-y', '8')
    # The cursor waits on row 12, under "Esc per finire.": rows 5-12 are shown, 60 columns wide.
    pane.wait_for(lambda s: s.texts()[:8] == ['parametro b: -5', 'parametro c: 6', '-' * 41,
                                              '(x\u00b2-5x+6) = (x-3)(x-2)', '(x\u00b2-5x+6) = (x-2)(x-3)',
                                              '-' * 41, 'Esc per finire.', ''], 'rows 5-12 of the screen')
    pane.tmux('resize-window', '-x', str(COLUMNS), '-y', str(ROWS))
    expect_screen(pane, 'worked_1_-5_6')


def no_terminal(program):
    """Without any terminal: one line on standard error and exit code 255, nothing on standard output."""
    result = subprocess.run(['/bin/sh', '-c', program], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, start_new_session=True, timeout=WAIT)
    check(result.returncode == 255, 'exit code %d, want 255' % result.returncode)
    check(result.stdout == b'', 'standard output got %r' % result.stdout[:200])
    check(result.stderr.count(b'\n') == 1 and b'terminal' in result.stderr,
          'standard error got %r' % result.stderr[:200])


def peak_memory_kilobytes(program, columns, rows):
    """The program's peak resident memory on a pseudo-terminal of the given size, run until its
    first prompt shows and then ended by the terminal going away."""
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack('HHHH', rows, columns, 0, 0))
    process = subprocess.Popen(['/bin/sh', '-c', 'exec ' + program], stdin=slave, stdout=slave, stderr=slave,
                               start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    shown = b''
    deadline = time.monotonic() + 60
    try:
        while b'parametro a:' not in shown[-100000:]:
            check(time.monotonic() < deadline, 'no first prompt on a %dx%d terminal' % (columns, rows))
            ready, _, _ = select.select([master], [], [], 0.1)
            if ready:
                try:
                    shown = shown[-100000:] + os.read(master, 65536)
                except OSError:
                    raise Failure('the program ended on a %dx%d terminal before its first prompt' % (columns, rows))
    finally:
        os.close(master)  # the keyboard is gone: the program ends
        _, _, usage = os.wait4(process.pid, 0)
    return usage.ru_maxrss // (1024 if sys.platform == 'darwin' else 1)  # bytes there, kilobytes elsewhere


def huge_window(program):
    """A 10000x10000 terminal costs no more memory than an 80x25 one, give or take 8 MB."""
    usual = peak_memory_kilobytes(program, COLUMNS, ROWS)
    huge = peak_memory_kilobytes(program, 10000, 10000)
    print('peak resident memory: %d kB at 80x25, %d kB at 10000x10000' % (usual, huge))
    check(huge <= usual + 8192, 'peak memory %d kB at 10000x10000, against %d kB at 80x25' % (huge, usual))


def idle_wakeups(pane):
    """Waiting at a prompt costs no periodic wake-ups: fewer than 10 context switches in 3 s."""
    pane.wait_for_row(4, 'parametro a:')
    pid = pane.program_pid()
    time.sleep(0.5)
    first = voluntary_switches(pid)
    time.sleep(3)
    switches = voluntary_switches(pid) - first
    print('voluntary context switches in 3 s at a prompt: %d' % switches)
    check(switches < 10, '%d voluntary context switches in 3 s while idle' % switches)


def voluntary_switches(pid):
    """Linux counts them in /proc, the BSDs and macOS through ps."""
    try:
        with open('/proc/%d/status' % pid) as f:
            for line in f:
                if line.startswith('voluntary_ctxt_switches:'):
                    return int(line.split()[1])
    except OSError:
        counted = subprocess.run(['ps', '-o', 'nvcsw=', '-p', str(pid)], stdout=subprocess.PIPE,
                                 universal_newlines=True).stdout.strip()
        if counted.isdigit():
            return int(counted)
    raise Failure('no context switch count for %d' % pid)


# --- Bytes that are no keys, and keys over a slow link ---------------------------------------

def send_spaced(pane, pieces, gap):
    """Sends the byte pieces with gap seconds between them, timed inside the tmux server."""
    commands = []
    for i, piece in enumerate(pieces):
        if i:
            commands += [';', 'run-shell', '-d', '%g' % gap, ';']
        commands += ['send-keys', '-H'] + ['%02x' % b for b in piece]
    pane.tmux(*commands)


def expect_new_pass(pane, what):
    def new_pass(screen):
        check(not os.path.exists(pane.status_file), '%s ended the program:\n%s' % (what, screen.show()))
        return screen.text(3) == 'parametro a:' and screen.text(6) == ''
    pane.wait_for(new_pass, 'a new pass after ' + what)


def strings_at_prompt(pane):
    """String sequences and mouse reports at a prompt, also split across reads, type nothing:
    the line stays clean and the pass goes on as usual."""
    pane.wait_for_row(4, 'parametro a:')
    pane.bytes(b'\x1b]0;pwn\x07')
    send_spaced(pane, [b'\x1b]52;c;aGVsbG8=', b'\x1b\\'], 0.03)  # the end marker comes in a later read
    pane.bytes(b'\x1bP1$r0m\x1b\\\x1b_Gi=1\x1b\\\x1b^pm\x1b\\\x1bXsos\x07\x1b[M !!')
    time.sleep(0.3)
    check(pane.screen().text(3) == 'parametro a:', 'junk on the line: %r' % pane.screen().text(3))
    enter_trinomial(pane, '1', '-5', '6')
    expect_screen(pane, 'worked_1_-5_6')


def key_at_key_wait(pane, send, what):
    """At the key wait after a pass, send() gives a key that is not Esc: a new pass starts."""
    enter_trinomial(pane, '1', '1', '1')
    pane.wait_for_text('Esc per finire.')
    send()
    expect_new_pass(pane, what)


def alt_up_at_key_wait(pane):
    """Esc Esc [ A, Alt+Up from an rxvt-style terminal, is a key like any other, not Esc."""
    key_at_key_wait(pane, lambda: pane.bytes(b'\x1b\x1b[A'), 'Esc Esc [ A')


def slow_arrow_at_key_wait(pane):
    """An arrow whose bytes come 60 ms apart is the arrow, not Esc, and leaves nothing behind."""
    key_at_key_wait(pane, lambda: send_spaced(pane, [b'\x1b', b'[', b'A'], 0.06), 'a slow Up')
    time.sleep(0.3)
    check(pane.screen().text(3) == 'parametro a:', 'junk on the line: %r' % pane.screen().text(3))


def keypad_coefficients(pane):
    """Coefficients typed on the keypad, in the application keypad's and the keyboard protocol's
    forms."""
    pane.wait_for_row(4, 'parametro a:')
    pane.bytes(b'\x1bOq\x1bOM')  # 1 Enter
    pane.wait_for_row(5, 'parametro b:')
    pane.bytes(b'\x1bOm\x1bOu\x1bOM')  # - 5 Enter
    pane.wait_for_row(6, 'parametro c:')
    pane.bytes(b'\x1b[57405u\x1b[57414u')  # 6 Enter
    expect_screen(pane, 'worked_1_-5_6')


class XtermPane(Terminal):
    """The program in headless xterm.js (tests/e2e/xterm), 80x25, on a pseudo-terminal of its own:
    every cell's colours are known, erased ones too, and so is the scrollback."""
    KEYS = {'Enter': b'\r', 'Escape': b'\x1b', 'BSpace': b'\x7f', 'Up': b'\x1b[A', 'F1': b'\x1bOP',
            'F12': b'\x1b[24~', 'C-c': b'\x03'}

    def __init__(self, program, erase_pushes_rows=False, **options):
        """erase_pushes_rows: an erase of the whole screen pushes its rows into the scrollback, as
        in the terminals built on VTE."""
        super().__init__(program, **options)
        self.environment['TERM'] = 'xterm-256color'
        self.environment.pop('STY', None)
        self.terminal = xterm_terminal.XtermTerminal(['/bin/sh', '-c', self.script], self.environment,
                                                     COLUMNS, ROWS, erase_pushes_rows)
        self.shell = self.terminal.process.pid

    def close(self):
        self.terminal.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def keys(self, *names):
        for name in names:
            self.terminal.send(self.KEYS[name])

    def type(self, text):
        self.terminal.send(text.encode())

    def bytes(self, data):
        self.terminal.send(data)

    def screen(self):
        def colour(value, default):
            if value == 'd':
                return default
            if isinstance(value, int) and value < 16:
                return CONSOLE_COLOUR[value % 8] + (8 if value >= 8 else 0)
            return 'x'
        rows = [[(character, colour(fg, DEFAULT[0]), colour(bg, DEFAULT[1])) for character, fg, bg in row]
                for row in self.terminal.dump()['screen']]
        return Screen(rows)

    def history_texts(self, rows=ROWS):
        dump = self.terminal.dump()
        screen = [''.join(cell[0] for cell in row).rstrip() for row in dump['screen']]
        return dump['scrollback'][-rows:] + screen

    def history_size(self):
        return len(self.terminal.dump()['scrollback'])

    def cursor(self):
        return tuple(self.terminal.dump()['cursor'])

    def tty(self):
        return self.terminal.tty_name


# --- GNU screen inside the pane ------------------------------------------------------------

def in_gnu_screen(program, directory):
    """The program's command line run in a GNU screen session of its own, as it comes: screen
    erases in its own default colours, whatever colours are in force."""
    if shutil.which('screen') is None:
        raise Failure('GNU screen is missing (scripts/install-test-dependencies.sh installs it)')
    config = os.path.join(directory, 'screenrc')
    with open(config, 'w') as f:
        f.write('startup_message off\nvbell off\nautodetach off\n')
    return 'env SCREENDIR=%s screen -c %s -q %s' % (
        shlex.quote(os.path.join(directory, 'screen')), shlex.quote(config), program)


def check_whole_window_in_program_colours(pane, columns, rows, when):
    """Every cell of the pane, beyond the program's 80x25 too, reported and in its black."""
    def whole(screen):
        return all(count == columns for count in screen.reported) and \
            all(cell[2] == 0 for row in screen.rows for cell in row)
    try:
        pane.wait_for(lambda _: whole(pane.whole_screen(columns, rows)), 'the whole %dx%d window' % (columns, rows))
    except Failure:
        screen = pane.whole_screen(columns, rows)
        wrong = ['row %d: %d cells reported, backgrounds %s' % (row + 1, screen.reported[row],
                 ''.join(sorted(set(colour_digit(cell[2]) for cell in screen.rows[row]))))
                 for row in range(rows) if screen.reported[row] != columns or
                 any(cell[2] != 0 for cell in screen.rows[row])]
        raise Failure('%s, cells in GNU screen\'s own colours:\n  %s' % (when, '\n  '.join(wrong[:10])))


def gnu_screen_whole_window(pane):
    """In GNU screen at 100x30 every cell of the window shows the program's black: at the start,
    after a resize while the program runs, and after a stop, a resize and fg."""
    enter_trinomial(pane, '1', '-5', '6')
    expect_screen(pane, 'worked_1_-5_6')
    check_whole_window_in_program_colours(pane, 100, 30, 'at the start')
    pane.tmux('resize-window', '-x', '120', '-y', '35')
    check_whole_window_in_program_colours(pane, 120, 35, 'after a resize')
    # Stopped as a job of the shell in screen's window, resized, and continued by that shell's fg.
    program = program_in_gnu_screen(pane)
    os.kill(program, signal.SIGTSTP)
    wait_until_stopped(pane, program, 'the program did not stop')
    # Larger: the new cells show screen's own colours until the program draws them.
    pane.tmux('resize-window', '-x', '130', '-y', '40')
    open(pane.resume_file, 'w').close()
    check_whole_window_in_program_colours(pane, 130, 40, 'after a stop, a resize and fg')
    expect_screen(pane, 'worked_1_-5_6')
    pane.keys('Escape')
    check(pane.exit_status() == 0, 'exit code %s, want 0' % pane.exit_status())


def program_in_gnu_screen(pane):
    """The program's process under this pane's GNU screen: a descendant of the pane's shell whose
    command line is the program. Other cases running beside this one start the same command line,
    so a search of every process could find theirs."""
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        listed = subprocess.run(['ps', '-A', '-o', 'pid=', '-o', 'ppid=', '-o', 'args='], stdout=subprocess.PIPE,
                                universal_newlines=True).stdout
        children, commands = {}, {}
        for line in listed.splitlines():
            words = line.split(None, 2)
            if len(words) < 2:
                continue
            pid, parent = int(words[0]), int(words[1])
            children.setdefault(parent, []).append(pid)
            commands[pid] = words[2].strip() if len(words) == 3 else ''
        below = list(children.get(pane.shell, []))
        while below:
            pid = below.pop()
            if commands.get(pid) == pane.program:
                return pid
            below.extend(children.get(pid, []))
        time.sleep(0.05)
    raise Failure('no program process under GNU screen')


def gnu_screen_background(pane):
    """In GNU screen every cell of the 80x25 area, erased or written, shows the program's colours."""
    enter_trinomial(pane, '1', '-5', '6')
    screen = expect_screen(pane, 'worked_1_-5_6')
    short = [row + 1 for row, cells in enumerate(screen.reported) if cells < COLUMNS]
    check(not short, 'rows %s end in cells of the terminal\'s own default colours' % short)


# --- Windows console cases (the .exe in wine's console) ----------------------------------------

def in_code_page(program, code_page):
    """The Windows program's command line run by cmd after chcp: the console's code page is set
    before the program starts, as a user of that code page would have it."""
    words = shlex.split(program)
    windows_path = 'Z:' + os.path.abspath(words[-1]).replace('/', '\\')
    return shlex.join(words[:-1] + ['cmd', '/c', 'chcp %d >nul & %s' % (code_page, windows_path)])


def worked_in_code_page(pane):
    """Whatever the console's code page, the screens are those of code page 850: ² in the title
    and the result lines, and a typed é echoes as é."""
    pane.wait_for_row(4, 'parametro a:')
    pane.type('\u00e9')
    pane.wait_for_row(4, 'parametro a: \u00e9')
    pane.keys('BSpace')
    pane.wait_for_row(4, 'parametro a:')
    enter_trinomial(pane, '1', '-5', '6')
    expect_screen(pane, 'worked_1_-5_6')
    pane.keys('Escape')
    check(pane.exit_status() == 0, 'exit code %s, want 0' % pane.exit_status())


def ctrl_z_suspends(pane):
    """Ctrl+Z at a prompt stops the program as a job of the shell, which gets the terminal and
    its modes back; fg redraws the screen with the typed text, and the pass goes on. Ctrl+C
    before it is an ordinary key, which the prompt ignores."""
    pane.wait_for_row(4, 'parametro a:')
    pane.type('1')
    pane.keys('Enter')
    pane.wait_for_row(5, 'parametro b:')
    pane.type('-5')
    pane.keys('C-c')
    pane.wait_for_row(5, 'parametro b: -5')
    program = pane.program_pid()
    pane.keys('C-z')
    wait_until_stopped(pane, program, 'Ctrl+Z did not stop the program')
    check(not os.path.exists(pane.status_file), 'Ctrl+Z ended the program')
    pane.check_modes_back()
    # What the shell or another program shows meanwhile: fg must draw the whole screen again.
    with open(pane.tty(), 'w') as terminal:
        terminal.write('\x1b[H\x1b[2Jwhile stopped')
    pane.wait_for_row(1, 'while stopped')
    open(pane.resume_file, 'w').close()
    pane.wait_for(lambda s: s.text(3) == 'parametro a: 1' and s.text(4) == 'parametro b: -5' and
                  s.text(0).startswith('Scomposizione'), 'the screen with the typed -5 after fg')
    pane.keys('Enter')
    pane.wait_for_row(6, 'parametro c:')
    pane.type('6')
    pane.keys('Enter')
    expect_screen(pane, 'worked_1_-5_6')
    pane.keys('Escape')
    check(pane.exit_status() == 0, 'exit code %s, want 0' % pane.exit_status())
    pane.check_modes_back()


def overflowing_number_at_key_wait(pane):
    """A key sequence whose number does not fit is no key: the key wait goes on, and Esc ends it."""
    enter_trinomial(pane, '1', '-5', '6')
    expect_screen(pane, 'worked_1_-5_6')
    pane.bytes(b'\x1b[99999999999999999999~')
    pane.keys('Escape')
    check(pane.exit_status() == 0, 'exit code %s, want 0' % pane.exit_status())
    expect_screen(pane, 'worked_1_-5_6')


def ctrl_c_ignored(pane):
    """Ctrl+C at a prompt and at the key wait ends nothing: the pass completes, Esc still ends it."""
    pane.wait_for_row(4, 'parametro a:')
    pane.type('1')
    pane.wait_for_row(4, 'parametro a: 1')
    pane.keys('C-c')
    pane.keys('Enter')
    enter_rest = (('parametro b:', '-5'), ('parametro c:', '6'))
    for row, (prompt, value) in enumerate(enter_rest, start=5):
        pane.wait_for_row(row, prompt)
        pane.keys('C-c')
        pane.type(value)
        pane.keys('Enter')
    expect_screen(pane, 'worked_1_-5_6')
    pane.keys('C-c')
    time.sleep(1)
    check(not os.path.exists(pane.status_file), 'Ctrl+C at the key wait ended the program')
    expect_screen(pane, 'worked_1_-5_6')
    pane.keys('Escape')
    check(pane.exit_status() == 0, 'exit code %s, want 0' % pane.exit_status())


def typed_ahead_at_start(pane):
    """The console takes keys from the start: wine's terminal leaves line mode before the first
    prompt shows, and 1 and Enter typed then give a = 1 (in line mode the Enter would be lost)."""
    tty = pane.tmux('display', '-p', '#{pane_tty}').strip()
    deadline = time.monotonic() + WAIT
    while '-icanon' not in stty_of(tty, '-a').split():
        check(time.monotonic() < deadline, 'the terminal never left line mode')
        time.sleep(0.005)
    shown = pane.screen()
    check(shown.text(3) == '', 'the first prompt showed before the terminal left line mode:\n' + shown.show())
    pane.type('1')
    pane.keys('Enter')
    pane.wait_for_row(5, 'parametro b:')
    check(pane.screen().text(3) == 'parametro a: 1', 'row 4 shows %r' % pane.screen().text(3))


# --- Endings: the terminal put back, the last screen whole ---------------------------------

def settled_texts_and_cursor(pane, quiet=0.3):
    """The screen's texts and the cursor once neither has changed for `quiet` seconds: the shell
    may still be writing its report of the signal between a read of the screen and one of the
    cursor."""
    deadline = time.time() + WAIT
    last, since = None, time.time()
    while True:
        state = (pane.screen().texts(), pane.cursor())
        if state != last:
            last, since = state, time.time()
        elif time.time() - since >= quiet or time.time() > deadline:
            return last
        time.sleep(0.05)


def check_last_screen_whole(pane, before, shell_report=False):
    """The last screen stays as it was, nothing scrolled off, and the shell's next line starts
    where the program's cursor stood: the empty row under "Esc per finire.". The shell may have
    reported the signal that ended the program there ("Terminated")."""
    after, cursor = settled_texts_and_cursor(pane)
    kept = after[:11] == before[:11] and after[12:] == before[12:]
    check(kept and (shell_report or after[11] == before[11]), 'the last screen changed at the end:\n' + pane.screen().show())
    scrolled = pane.history_size()
    check(scrolled == 0, '%d rows scrolled off the top at the end' % scrolled)
    wanted = (0, 12, 1) if after[11] else (0, 11, 1)
    check(cursor == wanted, 'cursor (column, row, shown) %s, want %s' % (cursor, wanted))
    check_default_colours_below(pane, cursor[1])


def check_default_colours_below(pane, first_row):
    """From the shell's next line down the terminal shows its own background, not the program's."""
    screen = pane.screen()
    for row in range(first_row, ROWS):
        for column in range(screen.reported[row]):
            background = screen.rows[row][column][2]
            check(background == DEFAULT[1], 'row %d column %d: background %s after the end, want the '
                  'terminal\'s default:\n%s' % (row + 1, column + 1, colour_digit(background), screen.show()))


def ending_keeps_every_row(pane):
    """Esc on an 80x25 terminal leaves all 25 rows in view."""
    enter_trinomial(pane, '1', '-5', '6')
    before = expect_screen(pane, 'worked_1_-5_6').texts()
    pane.keys('Escape')
    check(pane.exit_status() == 0, 'exit code %s, want 0' % pane.exit_status())
    check_last_screen_whole(pane, before)


def signal_ending(name):
    """A signal whose default action ends the program, sent at the key wait: the program still
    ends by it, with the terminal's modes back and the last screen whole."""
    def run(pane):
        number = getattr(signal, name)
        enter_trinomial(pane, '1', '-5', '6')
        before = expect_screen(pane, 'worked_1_-5_6').texts()
        os.kill(pane.program_pid(), number)
        status = pane.exit_status()
        check(status == 128 + number, 'exit status %s, want %d (ended by %s)' % (status, 128 + number, name))
        pane.check_modes_back()
        check_last_screen_whole(pane, before, shell_report=True)
    return run


# SIGIO ends a process by default only on Linux; the BSDs and macOS ignore it.
ENDING_SIGNALS = [name for name in ('SIGTERM', 'SIGHUP', 'SIGINT', 'SIGPIPE', 'SIGIO', 'SIGPWR', 'SIGSTKFLT',
                                    'SIGRTMIN', 'SIGRTMAX')
                  if hasattr(signal, name) and (name != 'SIGIO' or sys.platform.startswith('linux'))]


# Each case: its function and the pane it needs.
CASES = {name: (worked_example(name), {}) for name in WORKED}
CASES.update({
    'second_pass': (second_pass, {}),
    'example_path': (example_path, {}),
    'esc_ends': (esc_ends, {}),
    'scrollback_kept': (scrollback_kept, {'before': 'seq 1 30'}),
    'keys_start_new_pass': (keys_start_new_pass, {}),
    'stdin_from_null': (stdin_from_null, {'stdin': '/dev/null'}),
    'stdout_to_file': (stdout_to_file, {'stdout': 'file'}),
    'pane_closed': (pane_closed, {}),
    'pane_closed_hangup_ignored': (pane_closed_hangup_ignored, {'ignore_hangup': True}),
    'huge_paste': (huge_paste, {}),
    'random_bytes': (random_bytes, {}),
    'title': (title, {}),
    'window_size_change': (window_size_change, {}),
    'resized_while_stopped': (resized_while_stopped, {'job_control': True}),
    'idle_wakeups': (idle_wakeups, {}),
    'no_terminal': (no_terminal, None),  # runs the program outside tmux, with no terminal at all
    'huge_window': (huge_window, None),  # on a pseudo-terminal of its own
})
CASES.update({
    'strings_at_prompt': (strings_at_prompt, {}),
    'alt_up_at_key_wait': (alt_up_at_key_wait, {}),
    'slow_arrow_at_key_wait': (slow_arrow_at_key_wait, {}),
    'keypad_coefficients': (keypad_coefficients, {}),
    'gnu_screen_background': (gnu_screen_background, {'gnu_screen': True}),
    'gnu_screen_whole_window': (gnu_screen_whole_window, {'gnu_screen': True, 'job_control': True,
                                                          'size': (100, 30)}),
    'scrollback_kept_vte_in_tmux': (scrollback_kept_once, {'before': 'seq 1 30',
                                                           'environment': {'VTE_VERSION': '7000'}}),
    'ctrl_z_suspends': (ctrl_z_suspends, {'job_control': True}),
    'overflowing_number_at_key_wait': (overflowing_number_at_key_wait, {}),
    'passi': (passi, {'arguments': '--passi'}),
})

# The Windows program's own, run by name only: --list leaves them out.
WINDOWS_CASES = {
    'code_page_65001': (worked_in_code_page, {'code_page': 65001}),
    'code_page_1252': (worked_in_code_page, {'code_page': 1252}),
    'ctrl_c_ignored': (ctrl_c_ignored, {'shell_survives_interrupt': True}),
    'typed_ahead_at_start': (typed_ahead_at_start, {}),
}


CASES['ending_keeps_every_row'] = (ending_keeps_every_row, {})
CASES.update({'ending_by_' + name: (signal_ending(name), {}) for name in ENDING_SIGNALS})


# In xterm.js: the worked examples and the endings cell by cell, what the user had on screen
# before the start, and the terminal's own colours below the last screen after the end.
XTERM_CASES = {name: CASES[name] for name in list(WORKED) + [
    'second_pass', 'example_path', 'esc_ends', 'scrollback_kept', 'ending_keeps_every_row',
    'ending_by_SIGTERM', 'ending_by_SIGHUP', 'random_bytes', 'keypad_coefficients', 'passi']}
# The same terminal erasing as a VTE terminal does, VTE_VERSION set: the user's rows once.
XTERM_CASES['scrollback_kept_vte'] = (scrollback_kept_once, {'before': 'seq 1 30', 'erase_pushes_rows': True,
                                                             'environment': {'VTE_VERSION': '7000'}})


def use_default_colours(text):
    """Says which console colours (FG,BG) the terminal's default colours stand for."""
    global DEFAULT
    DEFAULT = tuple(int(c) for c in text.split(','))


def main():
    parser = argument_parser(__doc__)
    parser.add_argument('--program', help='the command line that starts the program')
    parser.add_argument('--default-colours', metavar='FG,BG',
                        help='console colours that the terminal\'s default colours stand for (e.g. 7,0)')
    parser.add_argument('--terminal', choices=('tmux', 'xterm.js'), default='tmux',
                        help='the terminal the program runs in (xterm.js: its own cases)')
    options = parser.parse_args()
    if options.default_colours:
        use_default_colours(options.default_colours)
    cases = XTERM_CASES if options.terminal == 'xterm.js' else CASES
    if options.list:
        print('\n'.join(cases))  # not the Windows program's own
        return 0
    if not options.program:
        parser.error('--program is required')
    missing = xterm_terminal.missing() if options.terminal == 'xterm.js' else \
        'tmux is missing' if shutil.which('tmux') is None else None
    if missing:
        print('%s: end-to-end tests skipped' % missing)
        return SKIP
    known = dict(cases, **WINDOWS_CASES) if options.terminal == 'tmux' else cases
    terminal = XtermPane if options.terminal == 'xterm.js' else Pane

    def run_case(name):
        run, pane_options = known[name]
        pane = terminal(options.program, **pane_options) if pane_options is not None else None
        try:
            run(pane if pane else options.program)
        finally:
            if pane:
                pane.close()

    return run_cases(parser, options.case or list(cases), known, run_case)


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/python3
"""Browser tests: the program's web page served by python3 -m http.server's handler, in three
engines: headless Chromium over the DevTools protocol (devtools.py), headless Firefox ESR over
WebDriver BiDi (bidi.py) and WebKitGTK's MiniBrowser through WebKitWebDriver under xvfb-run
(webdriver.py). Keys are typed one by one as real key events; the screen is read from #screen
(one span per run of one attribute, data-attr the console attribute) and compared, text and
colours, with the same expected screens as the terminal's end-to-end tests.

    web_e2e.py --page build/web/page --case worked_1_-5_6
    web_e2e.py --engine firefox --page build/web/page --case worked_examples
    web_e2e.py [--engine webkit] --list

Exit codes: 0 pass, 1 fail, 77 skipped (no such browser, or no page built).
"""
import collections
import functools
import http.server
import os
import re
import shutil
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'e2e'))
sys.path.insert(0, os.path.join(HERE, '..'))
sys.path.insert(0, HERE)

import bidi  # noqa: E402
import devtools  # noqa: E402
import e2e  # noqa: E402
import webdriver  # noqa: E402
from script_driver import SKIP, Failure, argument_parser, check, run_cases  # noqa: E402

WAIT = 10.0
# The page's files: the program (its WebAssembly inside), the offline worker, the manifest, the icon.
PAGE_FILES = ('index.html', 'sw.js', 'manifest.webmanifest', 'icon.svg')
# The program's files are named by their content: its script, its WebAssembly, and the
# WebAssembly as a script for the page opened from disk.
# A served page fetches the script and the WebAssembly compressed (js.gz, wasm.gz); from disk it
# loads the script as it is and the WebAssembly as a script.
PROGRAM_FILE = re.compile(r'^quintoravela\.[0-9a-f]{12}\.(js|js\.gz|wasm\.gz|wasm\.js)$')
PROGRAM_KINDS = ('js', 'js.gz', 'wasm.gz', 'wasm.js')


def program_files(folder):
    """{'js': name, 'js.gz': name, 'wasm.gz': name, 'wasm.js': name} of the page's program."""
    return {PROGRAM_FILE.match(name).group(1): name for name in os.listdir(folder) if PROGRAM_FILE.match(name)}


def page_built(folder):
    return all(os.path.exists(os.path.join(folder, name)) for name in PAGE_FILES) and \
        sorted(program_files(folder)) == sorted(PROGRAM_KINDS)
ENGINES = ('chromium', 'firefox', 'webkit')

# --- Keys as a US keyboard types them --------------------------------------------------------

PUNCTUATION = {'-': ('Minus', '_'), '=': ('Equal', '+'), '[': ('BracketLeft', '{'), ']': ('BracketRight', '}'),
               ';': ('Semicolon', ':'), "'": ('Quote', '"'), '`': ('Backquote', '~'), '\\': ('Backslash', '|'),
               ',': ('Comma', '<'), '.': ('Period', '>'), '/': ('Slash', '?'), ' ': ('Space', ' ')}
SHIFTED_DIGITS = ')!@#$%^&*('
# Windows virtual-key codes of the punctuation keys, which Chromium wants beside the code.
PUNCTUATION_VK = {'Minus': 0xBD, 'Equal': 0xBB, 'BracketLeft': 0xDB, 'BracketRight': 0xDD, 'Semicolon': 0xBA,
                  'Quote': 0xDE, 'Backquote': 0xC0, 'Backslash': 0xDC, 'Comma': 0xBC, 'Period': 0xBE,
                  'Slash': 0xBF, 'Space': 0x20}
NAMED = {'Enter': ('Enter', 13, '\r'), 'Escape': ('Escape', 27, ''), 'Backspace': ('Backspace', 8, ''),
         'Tab': ('Tab', 9, ''), 'ArrowUp': ('ArrowUp', 38, ''), 'ArrowDown': ('ArrowDown', 40, ''),
         'Home': ('Home', 36, ''), 'F1': ('F1', 112, ''), 'F5': ('F5', 116, ''), 'F12': ('F12', 123, '')}
SHIFT = 8  # DevTools modifier bits: Alt 1, Ctrl 2, Meta 4, Shift 8
CTRL = 2
ALT = 1
# The same keys as WebDriver names them (its private-use code points), for Firefox and WebKit.
WEBDRIVER_KEYS = {'Enter': '\ue007', 'Escape': '\ue00c', 'Backspace': '\ue003', 'Tab': '\ue004',
                  'ArrowUp': '\ue013', 'ArrowDown': '\ue015', 'Home': '\ue011', 'F1': '\ue031',
                  'F5': '\ue035', 'F12': '\ue03c'}
WEBDRIVER_MODIFIERS = ((CTRL, '\ue009'), (ALT, '\ue00a'), (SHIFT, '\ue008'))


def key_of(character):
    """(code, key, virtual key code, shifted) of a printable ASCII character on a US keyboard."""
    if character.isalpha():
        return 'Key' + character.upper(), character, ord(character.upper()), character.isupper()
    if character.isdigit():
        return 'Digit' + character, character, ord(character), False
    if character in SHIFTED_DIGITS:
        digit = str(SHIFTED_DIGITS.index(character))
        return 'Digit' + digit, character, ord(digit), True
    for plain, (code, shifted) in PUNCTUATION.items():
        if character in (plain, shifted):
            return code, character, PUNCTUATION_VK[code], character == shifted and character != plain
    raise ValueError('no US key types %r' % character)


class Page:
    """The program's page in its own browser of one engine, served from its folder on a private port."""

    def __init__(self, folder, engine='chromium'):
        self.folder = folder
        self.engine = engine
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.server.requested = []  # the paths asked for, in order
        self.server.bytes_sent = 0
        self.server.failures = {}  # path: how many of its next requests get a 503
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.origin = 'http://127.0.0.1:%d' % self.server.server_address[1]
        self.browser = None
        try:
            self.start_browser()
        except Exception:
            self.close()
            raise

    def start_browser(self, profile=None):
        """The engine's browser on a fresh profile, or on the profile given (kept at its close)."""
        if self.engine == 'chromium':
            self.browser = devtools.Browser(profile=profile)
            self.browser.open_page()
            # Marks the moment the first prompt is in the page, and counts the timers the page sets.
            self.browser.call('Page.addScriptToEvaluateOnNewDocument', {'source': INSTRUMENT})
        elif self.engine == 'firefox':
            self.browser = bidi.Browser(profile=profile)
        else:
            self.browser = webdriver.Browser()

    def restart_browser(self):
        """The browser quit and started again on the same profile, as a user closes it and opens it
        again (not in WebKit, whose driver's browser keeps nothing between two starts)."""
        check(self.engine != 'webkit', "WebKit's driver starts its browser with no profile kept")
        quitting, self.browser = self.browser, None
        quitting.owns_profile = False
        quitting.close()
        try:
            self.start_browser(quitting.profile)
        finally:
            if self.browser:
                self.browser.owns_profile = True  # removed with the browser's last close
            else:
                shutil.rmtree(quitting.profile, ignore_errors=True)

    def close(self):
        if self.browser:
            self.browser.close()
        self.stop_server()

    def stop_server(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def navigate(self, url):
        if self.engine == 'chromium':
            self.browser.call('Page.navigate', {'url': url})
        else:
            self.browser.navigate(url)
        if self.engine == 'webkit':
            self.evaluate(COLLECT_ERRORS)

    def reload(self):
        if self.engine == 'chromium':
            self.browser.call('Page.reload')
        else:
            self.browser.reload()

    def open(self, path='/'):
        self.navigate(self.origin + path)
        self.wait_for_row(4, 'parametro a:')

    def evaluate(self, expression):
        return self.browser.evaluate(expression)

    def set_viewport(self, width, height, scale=1, mobile=False):
        if self.engine == 'chromium':
            self.browser.call('Emulation.setDeviceMetricsOverride', {'width': width, 'height': height,
                                                                     'deviceScaleFactor': scale, 'mobile': mobile})
        else:
            self.browser.set_viewport(width, height)

    def click(self, x, y):
        """A left click with the mouse at (x, y) in the viewport."""
        if self.engine == 'chromium':
            for kind in ('mousePressed', 'mouseReleased'):
                self.browser.call('Input.dispatchMouseEvent', {'type': kind, 'x': x, 'y': y, 'button': 'left',
                                                               'clickCount': 1})
        else:
            self.browser.perform([{'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
                                   'actions': [{'type': 'pointerMove', 'x': int(x), 'y': int(y)},
                                               {'type': 'pointerDown', 'button': 0},
                                               {'type': 'pointerUp', 'button': 0}]}])

    def check_no_exception(self):
        if self.engine == 'firefox':
            check(not self.browser.thrown(), 'the page threw: %s' % self.browser.thrown())
        if self.engine == 'webkit':
            thrown = self.evaluate('window.qvThrown || []')
            check(not thrown, 'the page threw: %s' % thrown)
        if self.engine != 'chromium':
            return
        self.evaluate('0')  # collects the events sent so far
        thrown = [e['params']['exceptionDetails'] for e in self.browser.events if e['method'] == 'Runtime.exceptionThrown']
        check(not thrown, 'the page threw: %s' % [(t.get('text'), t.get('exception', {}).get('description'))
                                                  for t in thrown])

    def first_prompt(self):
        """Milliseconds from the navigation's start until the program first waits for a key (a page
        that does not mark that moment: until now, after its prompt was seen)."""
        return self.evaluate("(performance.getEntriesByName('quintoravela-first-wait')[0] || performance).now ? "
                             "performance.now() : performance.getEntriesByName('quintoravela-first-wait')[0].startTime")

    # --- Keys ---

    def key(self, name, modifiers=0):
        if self.engine != 'chromium':
            self.browser.perform([{'type': 'key', 'id': 'keyboard', 'actions': webdriver_key(name, modifiers)}])
        elif name in NAMED:
            code, virtual_key, text = NAMED[name]
            self.dispatch(code, name, virtual_key, text, modifiers)
        else:
            code, key, virtual_key, shifted = key_of(name)
            self.dispatch(code, key, virtual_key, '' if modifiers & CTRL else name, modifiers | (SHIFT if shifted else 0))

    def dispatch(self, code, key, virtual_key, text, modifiers):
        down = {'type': 'keyDown' if text else 'rawKeyDown', 'code': code, 'key': key, 'text': text,
                'unmodifiedText': text, 'windowsVirtualKeyCode': virtual_key, 'modifiers': modifiers}
        self.browser.call('Input.dispatchKeyEvent', down)
        self.browser.call('Input.dispatchKeyEvent', {'type': 'keyUp', 'code': code, 'key': key,
                                                     'windowsVirtualKeyCode': virtual_key, 'modifiers': modifiers})

    def type(self, text):
        names = ['Enter' if character == '\r' else character for character in text]
        if self.engine != 'chromium':  # one request for the whole text, still one key event each
            actions = [action for name in names for action in webdriver_key(name)]
            self.browser.perform([{'type': 'key', 'id': 'keyboard', 'actions': actions}])
            return
        for name in names:
            self.key(name)

    def paste(self, text):
        """A paste event with the text on the focused text field, as the browser sends for Ctrl+V."""
        self.evaluate('''(() => {
            const data = new DataTransfer();
            data.setData('text/plain', %s);
            const event = new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true});
            document.getElementById('typing').dispatchEvent(event);
        })()''' % json_string(text))

    # --- The screen ---

    def state(self):
        return self.evaluate(READ_SCREEN)

    def screen(self, state=None):
        state = state or self.state()
        rows = []
        for runs in state['rows']:
            cells = []
            for attribute, text in runs:
                cells += [(character, attribute & 15, attribute >> 4) for character in text]
            rows.append(cells)
        while len(rows) < e2e.ROWS:
            rows.append([(' ', 'none', 'none')] * e2e.COLUMNS)
        return e2e.Screen(rows)

    def wait_for(self, condition, what, timeout=WAIT):
        deadline = time.monotonic() + timeout
        while True:
            state = self.state()
            screen = self.screen(state)
            if condition(screen, state):
                return screen, state
            if time.monotonic() > deadline:
                raise Failure('%s did not appear within %gs; the page shows:\n%s' % (what, timeout, screen.show()))
            time.sleep(0.02)

    def wait_for_row(self, row, text, timeout=WAIT):
        return self.wait_for(lambda screen, state: screen.text(row - 1) == text, 'row %d %r' % (row, text), timeout)

    def wait_for_text(self, text, timeout=WAIT):
        return self.wait_for(lambda screen, state: any(text in row for row in screen.texts()), repr(text), timeout)


def webdriver_key(name, modifiers=0):
    """WebDriver key actions: the modifiers held around one key (a named key or a character)."""
    held = [value for bit, value in WEBDRIVER_MODIFIERS if modifiers & bit]
    value = WEBDRIVER_KEYS.get(name, name)
    return ([{'type': 'keyDown', 'value': key} for key in held] +
            [{'type': 'keyDown', 'value': value}, {'type': 'keyUp', 'value': value}] +
            [{'type': 'keyUp', 'value': key} for key in reversed(held)])


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """python3 -m http.server's own handler, without its request log; it notes each path asked
    for, adds up the bytes it sends (headers and bodies), and answers 503 to the requests the test
    tells it to fail."""

    def setup(self):
        super().setup()
        server, write = self.server, self.wfile.write

        def counted(data):
            server.bytes_sent += len(data)
            return write(data)
        self.wfile.write = counted

    def send_head(self):
        path = self.path.split('?')[0]
        self.server.requested.append(path)
        if self.server.failures.get(path, 0) > 0:
            self.server.failures[path] -= 1
            self.send_error(503)
            return None
        return super().send_head()

    def log_message(self, *arguments):
        pass


def json_string(text):
    import json
    return json.dumps(text)


INSTRUMENT = r'''
(() => {
  window.qvTest = {firstPrompt: null, timers: 0};
  const watch = new MutationObserver(() => {
    const screen = document.getElementById('screen');
    if (window.qvTest.firstPrompt === null && screen && screen.textContent.includes('parametro a:')) {
      window.qvTest.firstPrompt = performance.now();
      watch.disconnect();
    }
  });
  watch.observe(document, {subtree: true, childList: true, characterData: true});
  for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame', 'requestIdleCallback']) {
    const original = window[name];
    if (original) window[name] = function (...args) { window.qvTest.timers++; return original.apply(this, args); };
  }
})();
'''

# Classic WebDriver reports no errors: the page collects those thrown after it loaded (the test
# cannot run a script before the page's own).
COLLECT_ERRORS = r'''
(() => {
  window.qvThrown = [];
  window.addEventListener('error', (event) => { window.qvThrown.push(String(event.message)); });
  window.addEventListener('unhandledrejection', (event) => {
    window.qvThrown.push('unhandled rejection: ' + String(event.reason && (event.reason.message || event.reason)));
  });
})()
'''

READ_SCREEN = r'''
(() => {
  const cursor = document.getElementById('cursor');
  const offer = document.querySelector('#ended > span');
  if (!cursor || !offer) return {rows: [], cursor: {}, title: document.title, ended: false};  // still loading
  return {
    rows: Array.from(document.getElementById('screen').children,
                     (row) => Array.from(row.children, (span) => [Number(span.dataset.attr), span.textContent])),
    spansPerRow: Array.from(document.getElementById('screen').children, (row) => row.childElementCount),
    rowTags: Array.from(document.getElementById('screen').children, (row) => row.tagName),
    cursor: {column: Number(cursor.dataset.column), row: Number(cursor.dataset.row), visible: !cursor.hidden,
             drawnInItsCell: (() => {  // where it is drawn: inside its cell, at the cell's bottom
               const row = document.getElementById('screen').children[Number(cursor.dataset.row)];
               if (!row || cursor.hidden) return false;
               const cell = row.getBoundingClientRect(), box = cursor.getBoundingClientRect();
               const left = cell.left + Number(cursor.dataset.column) * cell.width / row.textContent.length;
               return Math.abs(box.left - left) < 1 && box.top >= cell.top && Math.abs(box.bottom - cell.bottom) < 1;
             })()},
    title: document.title,
    ended: !offer.hidden,
  };
})()
'''


def expect_screen(page, name, timeout=WAIT):
    expected = e2e.Expected(os.path.join(e2e.SCREENS, name + '.screen'))
    last = []

    def matches(screen, state):
        last[:] = expected.differences(screen)
        return not last

    try:
        return page.wait_for(matches, 'screen ' + name, timeout)
    except Failure as failure:
        raise Failure('%s\ndifferences from %s:\n  %s' % (failure, expected.name, '\n  '.join(last[:10])))


def check_structure(state):
    """25 row elements of 80 cells; adjacent spans of a row differ in their attribute."""
    check(len(state['rows']) == e2e.ROWS, '%d rows in #screen' % len(state['rows']))
    for number, runs in enumerate(state['rows'], 1):
        check(sum(len(text) for _, text in runs) == e2e.COLUMNS, 'row %d has %d cells' %
              (number, sum(len(text) for _, text in runs)))
        for (first, _), (second, _) in zip(runs, runs[1:]):
            check(first != second, 'row %d: two adjacent spans with attribute %d' % (number, first))


def check_cursor(state, column, row):
    cursor = state['cursor']
    check(cursor['visible'] and (cursor['column'], cursor['row']) == (column - 1, row - 1),
          'cursor %s, want visible at column %d row %d' % (cursor, column, row))
    check(cursor['drawnInItsCell'], 'the cursor is not drawn in its cell: %s' % cursor)


def enter_trinomial(page, a, b, c):
    page.wait_for_row(4, 'parametro a:')
    page.type(a + '\r')
    page.wait_for_row(5, 'parametro b:')
    page.type(b + '\r')
    page.wait_for_row(6, 'parametro c:')
    page.type(c + '\r')


# --- Cases ------------------------------------------------------------------------------------

def worked_example(name):
    def run(page):
        page.open()
        _, state = page.wait_for_row(4, 'parametro a:')
        check_cursor(state, 14, 4)
        check(state['title'] == 'Quintoravela', 'title %r' % state['title'])
        enter_trinomial(page, *e2e.WORKED[name])
        screen, state = expect_screen(page, name)
        check_structure(state)
        # The key wait's cursor stands on the row below "Esc per finire.".
        check_cursor(state, 1, screen.texts().index('Esc per finire.') + 2)
    return run


def second_pass(page):
    """Any key starts a new pass, whose texts and cleared cells come out in colour 15."""
    page.open()
    enter_trinomial(page, '1', '-5', '6')
    expect_screen(page, 'worked_1_-5_6')
    page.type('x')
    page.wait_for_row(7, '')
    enter_trinomial(page, '1', '1', '1')
    _, state = expect_screen(page, 'second_pass_1_1_1')
    check_structure(state)


def example_path(page):
    """Enter alone at the first prompt: a random factorable trinomial whose factors multiply out."""
    page.open()
    page.key('Enter')
    screen, _ = expect_screen(page, 'example_path')
    lines = [t for t in screen.texts() if ' = ' in t]
    check(lines, 'no result line')
    for line in lines:
        check(e2e.multiplies_out(line), 'the factors do not give the trinomial: %r' % line)


def esc_ends(page):
    """Esc at the key wait ends the program: the last screen stays and the page offers to start
    again; Enter, or a click on the button, then starts the program anew."""
    page.open()
    enter_trinomial(page, '1', '-5', '6')
    expect_screen(page, 'worked_1_-5_6')
    page.key('Escape')
    page.wait_for(lambda screen, state: state['ended'], 'the offer to start again')
    time.sleep(0.2)
    _, state = expect_screen(page, 'worked_1_-5_6', timeout=0)
    check(state['title'] == 'Quintoravela', 'title %r after the end' % state['title'])
    page.type('7')  # no program, no key: the screen stays
    time.sleep(0.2)
    expect_screen(page, 'worked_1_-5_6', timeout=0)
    page.key('Enter')
    _, state = page.wait_for(lambda screen, state: screen.text(3) == 'parametro a:' and screen.text(6) == '',
                             'a new start after Enter')
    check(not state['ended'], 'the offer to start again stays after the new start')
    enter_trinomial(page, '2', '4', '2')
    expect_screen(page, 'worked_2_4_2')
    page.key('Escape')
    page.wait_for(lambda screen, state: state['ended'], 'the offer to start again')
    box = page.evaluate("(() => { const b = document.getElementById('again').getBoundingClientRect(); "
                        "return [b.x + b.width / 2, b.y + b.height / 2]; })()")
    page.click(*box)
    page.wait_for(lambda screen, state: screen.text(3) == 'parametro a:' and not state['ended'],
                  'a new start after a click on the button')


def browser_keys(page):
    """Keys the browser would act on (F5 reloads, Ctrl+R too) reach the program: each starts a new
    pass, and the page is not reloaded; so do F1, an arrow and Enter."""
    page.open()
    page.evaluate('window.notReloaded = true')
    for name, modifiers in (('F5', 0), ('r', CTRL), ('F1', 0), ('ArrowUp', 0), ('Enter', 0), ('F12', 0)):
        enter_trinomial(page, '1', '1', '1')
        page.wait_for_text('Esc per finire.')
        page.key(name, modifiers)
        page.wait_for(lambda screen, state: screen.text(3) == 'parametro a:' and screen.text(6) == '',
                      'a new pass after %s' % name)
    check(page.evaluate('window.notReloaded === true'), 'the page was reloaded')


def line_editing(page):
    """Backspace erases the last typed character; Esc, Tab and an arrow at a prompt type nothing
    (Tab moves the focus on, to the switch below the console: it comes back with a click)."""
    page.open()
    page.type('12')
    page.key('Backspace')
    page.key('Escape')
    page.key('Tab')
    page.wait_for(lambda screen, state: page.evaluate(
        "!document.getElementById('console').contains(document.activeElement)"), 'the focus past the console')
    box = page.evaluate("(() => { const b = document.getElementById('screen').getBoundingClientRect(); "
                        "return [b.x + b.width / 2, b.y + b.height / 2]; })()")
    page.click(*box)
    page.key('ArrowUp')
    page.type('\r-5\r6\r')
    expect_screen(page, 'worked_1_-5_6')


def paste(page):
    """A paste comes as typed keys: three lines give a whole pass; a paste longer than a line
    keeps its first 10,000 characters."""
    page.open()
    page.paste('1\r\n-5\n6\r')
    expect_screen(page, 'worked_1_-5_6')
    page.key('x')
    page.wait_for_row(4, 'parametro a:')
    kept = '1' + '0' * 9998 + '7'
    page.paste(kept + '9' * 10000)
    screen, _ = page.wait_for_row(e2e.ROWS, '0000000000007', timeout=30)
    check(not any('9' in row for row in screen.texts()), 'characters past the 10,000th were echoed')
    page.key('Backspace')
    page.wait_for_row(e2e.ROWS, '000000000000')
    page.key('Enter')
    page.wait_for_text('Esc per finire.')
    page.key('x')
    page.wait_for_row(4, 'parametro a:')
    # Characters outside code page 850 and control characters type nothing.
    page.paste('\u20ac\U0001F600\x01\x1b\x7f\u00e9\u00b2')
    page.wait_for_row(4, 'parametro a: \u00e9\u00b2')


def typed_ahead(page):
    """Keys typed before the program reads them are all kept, in order: two passes in one go."""
    page.open()
    page.type('1\r-5\r6\rx1\r1\r1\r')
    expect_screen(page, 'second_pass_1_1_1')


def on_screen_keyboard(page):
    """A touch on the screen focuses the text field; what an on-screen keyboard types into it
    comes as typed keys, and what it deletes as Backspace."""
    page.browser.call('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 1})
    page.open()
    box = page.evaluate("(() => { const b = document.getElementById('screen').getBoundingClientRect(); "
                        "return [b.x + b.width / 2, b.y + b.height / 2]; })()")
    for kind in ('touchStart', 'touchEnd'):
        points = [{'x': box[0], 'y': box[1]}] if kind == 'touchStart' else []
        page.browser.call('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})
    check(page.evaluate("document.activeElement === document.getElementById('typing')"),
          'a touch on the screen leaves the text field without focus')
    for text in ('1', '\n', '-', '55'):
        page.browser.call('Input.insertText', {'text': text})
    page.evaluate('''(() => {  // a keyboard's own delete: the field loses its last character
        const field = document.getElementById('typing');
        field.value = field.value.slice(0, -1);
        field.dispatchEvent(new InputEvent('input', {inputType: 'deleteContentBackward'}));
    })()''')
    page.browser.call('Input.insertText', {'text': '\n6\n'})
    expect_screen(page, 'worked_1_-5_6')


def phone_portrait(page):
    """On a phone held upright the text stays readable (at least 12 CSS pixels): the 80 columns
    scroll sideways and follow the cursor, which is always in view; a tap anywhere on the page,
    not only on the console, brings up the on-screen keyboard (focuses the text field)."""
    page.open()
    check_fits(page, 'a desktop window')
    page.browser.call('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 1})
    page.set_viewport(360, 740, scale=2, mobile=True)
    page.open()
    size = page.evaluate("parseFloat(getComputedStyle(document.getElementById('console')).fontSize)")
    print('font size on a 360 x 740 phone: %g CSS px' % size)
    check(size >= 12, 'the text is %g CSS px on a phone' % size)
    page.type('1' + ' ' * 59)  # the cursor 60 columns on, off a phone's window
    page.wait_for(lambda screen, state: state['cursor'].get('column') == 73, 'the cursor at column 74')
    check_cursor_in_view(page)
    tap_below = page.evaluate("document.documentElement.clientHeight - 5")
    for kind in ('touchStart', 'touchEnd'):
        points = [{'x': 180, 'y': tap_below}] if kind == 'touchStart' else []
        page.browser.call('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})
    check(page.evaluate("document.activeElement === document.getElementById('typing')"),
          'a tap below the console leaves the text field without focus')
    page.browser.call('Input.insertText', {'text': '\n'})
    page.wait_for_row(5, 'parametro b:')


FITS = """(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    const view = document.documentElement;
    const size = {width: box.width, height: box.height, top: box.top, view: [view.clientWidth, view.clientHeight],
                  scroll: [view.scrollWidth, view.scrollHeight]};
    size.fits = box.width > 0 && box.left >= 0 && box.right <= view.clientWidth && box.top >= 0 &&
                box.bottom <= view.clientHeight && view.scrollWidth <= view.clientWidth;
    return size;
})()"""


def check_fits(page, window):
    size = page.evaluate(FITS)
    check(size['fits'], 'the screen does not fit %s: %s' % (window, size))
    return size


def served_alone(page):
    """The page needs its own files from its own folder and nothing else."""
    page.open()
    requests = [url for url in page.browser.requests() if not url.startswith('data:')]
    strangers = [url for url in requests if not url.startswith(page.origin + '/')]
    check(not strangers, 'requests elsewhere: %s' % strangers)
    names = {url[len(page.origin) + 1:] or 'index.html' for url in requests}
    program = program_files(page.folder)
    check(names <= set(PAGE_FILES) | set(program.values()) and
          {'index.html', program['js.gz'], program['wasm.gz']} <= names,
          'requested %s' % sorted(names))


def idle(page):
    """An idle page runs nothing: no timer set, no style or layout work while the program waits
    for a key. Prints the renderer's processor time in 3 s."""
    page.open()
    time.sleep(0.5)
    before = page.browser.metrics()
    timers = page.evaluate('window.qvTest.timers')
    cpu = page.browser.renderer_cpu_seconds()
    time.sleep(3)
    cpu = page.browser.renderer_cpu_seconds() - cpu
    after = page.browser.metrics()
    print('idle at a prompt for 3 s: renderer processor time %.1f ms, script %.1f ms, tasks %.1f ms' %
          (cpu * 1000, (after['ScriptDuration'] - before['ScriptDuration']) * 1000,
           (after['TaskDuration'] - before['TaskDuration']) * 1000))
    check(page.evaluate('window.qvTest.timers') == timers, 'timers set while idle')
    for count in ('LayoutCount', 'RecalcStyleCount'):
        check(after[count] == before[count], '%s went from %d to %d while idle' % (count, before[count], after[count]))
    page.key('1')
    page.wait_for_row(4, 'parametro a: 1')


def size_budget(folder):
    """Everything the page is made of, the program, offline worker and manifest included: at most 300 kB."""
    sizes = {name: os.path.getsize(os.path.join(folder, name)) for name in PAGE_FILES + tuple(program_files(folder).values())}
    print('sizes: %s; in all %d bytes' % (sizes, sum(sizes.values())))
    check(sum(sizes.values()) <= 300 * 1000, 'over 300 kB')


def worked_examples(page):
    """Every worked example, each typed after a fresh load, in one browser."""
    for name in e2e.WORKED:
        worked_example(name)(page)


WINDOWS = ((1024, 768), (800, 600), (600, 740), (447, 600))


def fits_the_window(page):
    """At each window size the whole screen shows, none of its columns cut off on either side."""
    page.open()
    for width, height in WINDOWS:
        page.set_viewport(width, height)
        try:
            page.wait_for(lambda screen, state: page.evaluate(FITS)['fits'], 'the screen fitted', timeout=3)
        except Failure:
            raise Failure('the screen does not fit %d x %d: %s' % (width, height, page.evaluate(FITS)))
        check(page.evaluate("document.getElementById('screen').children[3].textContent").startswith('parametro a:'),
              'row 4 changed at %d x %d' % (width, height))


# The offline worker is in charge and its one store holds the page's five files (the page, its
# program's two files, the manifest and the icon).
OFFLINE_READY = """(async () => {
    if (!navigator.serviceWorker || !navigator.serviceWorker.controller) return false;
    const names = await caches.keys();
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length === 5;
})()"""


def one_download_per_load(page):
    """The program is downloaded once per load, exactly once on the first: a first visit and two
    reloads, after which nothing at all is downloaded twice in one load. (On the first visit an
    engine whose cache the offline store cannot read, WebKit, fetches the page's small files again
    to keep them.) Prints the time to the first prompt."""
    loads = []
    for load in range(3):
        before = len(page.server.requested)
        if load == 0:
            page.open()
        else:
            page.reload()
            page.wait_for_row(4, 'parametro a:')
        # A second download would come from the offline worker's install: done once its store
        # holds the page's files and it is in charge.
        page.wait_for(lambda screen, state: page.evaluate(OFFLINE_READY),
                      'the offline store holding the page\'s files')
        loads.append(collections.Counter(page.server.requested[before:]))
        print('%s: first prompt after %.0f ms; requests %s' % ('first load' if load == 0 else 'reload',
                                                               page.first_prompt(), dict(loads[-1])))
    program = ['/' + program_files(page.folder)[kind] for kind in ('js.gz', 'wasm.gz')]
    for path in program:
        check(loads[0][path] == 1, 'the first load asked for %s %d times' % (path, loads[0][path]))
    for number, load in enumerate(loads):
        twice = {path: count for path, count in load.items() if count > 1 and (number > 0 or path in program)}
        check(not twice, 'load %d downloaded more than once: %s' % (number + 1, twice))


# What a first visit may transfer, the offline worker's downloads included.
FIRST_VISIT_BYTES = 110 * 1000


def first_visit_bytes(page):
    """A first visit transfers at most 110 kB, counted by the server until the offline worker is
    in charge with the page's files (all it will fetch)."""
    page.open()
    page.wait_for(lambda screen, state: page.evaluate(OFFLINE_READY),
                  'the offline store holding the page\'s files')
    print('first visit: %d bytes sent by the server; requests %s' % (page.server.bytes_sent, page.server.requested))
    check(page.server.bytes_sent <= FIRST_VISIT_BYTES, 'a first visit transfers %d bytes' % page.server.bytes_sent)


def from_disk(page):
    """The page opened from its folder on disk (file://) works as served: the worked example."""
    page.navigate('file://' + os.path.abspath(os.path.join(page.folder, 'index.html')))
    page.wait_for_row(4, 'parametro a:')
    enter_trinomial(page, '1', '-5', '6')
    expect_screen(page, 'worked_1_-5_6')


def no_accessibility_violations(page):
    """axe-core finds nothing to report: at a prompt, and with the offer to start again."""
    axe = os.path.join(HERE, 'node_modules', 'axe-core', 'axe.min.js')
    check(os.path.exists(axe), 'axe-core is not installed (scripts/install-test-dependencies.sh installs it)')
    page.open()
    with open(axe, encoding='utf-8') as source:
        page.evaluate(source.read() + '\n;0')
    run = ("axe.run(document).then((r) => r.violations.map((v) => v.id + ': ' + v.help + ' ' + "
           "v.nodes.map((n) => n.target.join(' ')).join(', ')))")
    violations = page.evaluate(run)
    check(not violations, 'axe-core at a prompt: %s' % violations)
    enter_trinomial(page, '1', '-5', '6')
    expect_screen(page, 'worked_1_-5_6')
    page.key('Escape')
    page.wait_for(lambda screen, state: state['ended'], 'the offer to start again')
    violations = page.evaluate(run)
    check(not violations, 'axe-core at the end: %s' % violations)


SPOKEN = """(() => ({
    role: document.getElementById('spoken').getAttribute('role'),
    describedBy: (document.getElementById('console').getAttribute('aria-describedby') || '').split(' '),
    lines: Array.from(document.getElementById('spoken').children, (line) => line.textContent),
    typed: document.getElementById('typed').textContent,
}))()"""


def spoken_lines(page):
    """Screen readers hear what the program writes: the log (role=log) gets the prompts, the
    result lines, "Non trovo la soluzione" and "Esc per finire.", each once, never the whole
    screen again; the line being typed is exposed as the console's description."""
    page.open()
    page.type('-1')
    page.wait_for_row(4, 'parametro a: -1')
    spoken = page.evaluate(SPOKEN)
    check(spoken['role'] == 'log', 'the lines are in a %r' % spoken['role'])
    check(spoken['typed'] == 'parametro a: -1', 'the line being typed reads %r' % spoken['typed'])
    check('typed' in spoken['describedBy'], 'the console is described by %s' % spoken['describedBy'])
    check('parametro a: -1' not in spoken['lines'], 'each typed character was announced: %s' % spoken['lines'])
    page.key('Backspace')
    page.key('Backspace')
    page.type('1\r-5\r6\r')
    screen, _ = expect_screen(page, 'worked_1_-5_6')
    results = [row for row in screen.texts() if ' = ' in row]
    page.key('x')
    page.wait_for_row(4, 'parametro a:')
    enter_trinomial(page, '1', '1', '1')
    page.wait_for_text('Non trovo la soluzione')
    page.wait_for_text('Esc per finire.')
    lines = page.wait_for(lambda screen, state: page.evaluate(SPOKEN)['lines'][-1:] == ['Esc per finire.'],
                          'the last line spoken')
    lines = page.evaluate(SPOKEN)['lines']
    print('spoken: %s' % lines)
    for line in results + ['Non trovo la soluzione', 'parametro b:', 'parametro c:']:
        check(line in lines, '%r was not spoken: %s' % (line, lines))
    for line in results + ['Scomposizione del trinomio ax\u00b2+bx+c']:
        check(lines.count(line) == 1, '%r was spoken %d times: %s' % (line, lines.count(line), lines))
    check(lines.count('Esc per finire.') == 2, 'two passes, "Esc per finire." spoken %d times' %
          lines.count('Esc per finire.'))
    check(len(lines) < 2 * e2e.ROWS, '%d lines spoken for two passes' % len(lines))


LAST_KEY = """(() => {
    window.qvLastKey = null;
    window.addEventListener('keydown', (event) => { window.qvLastKey = [event.key, event.defaultPrevented]; });
})()"""


def tab_leaves(page):
    """Tab leaves the console (no keyboard trap); the page says so; the console has the keys at
    the start and again after a click on it."""
    page.open()
    in_console = "document.getElementById('console').contains(document.activeElement)"
    check(page.evaluate(in_console), 'the console does not have the keys at the start')
    check('Tab' in page.evaluate("document.getElementById('help').textContent"), 'the page does not name Tab')
    page.evaluate(LAST_KEY)
    page.key('Tab')
    check(page.evaluate('window.qvLastKey') == ['Tab', False], 'Tab was taken: %s' % page.evaluate('window.qvLastKey'))
    check(not page.evaluate(in_console), 'Tab left the focus in the console')
    box = page.evaluate("(() => { const b = document.getElementById('screen').getBoundingClientRect(); "
                        "return [b.x + b.width / 2, b.y + b.height / 2]; })()")
    page.click(*box)
    check(page.evaluate(in_console), 'a click on the console does not give it the keys')
    page.type('1\r-5\r6\r')
    expect_screen(page, 'worked_1_-5_6')


# Browser keys that the program has no use for, at a prompt or at the key wait: (key, code, Ctrl,
# Alt, Shift). Zoom, find, the address bar, full screen, history, print, save, bookmark, downloads,
# open, source, select all, find next, caret browsing, the menu bar, the home page and the hard
# reloads.
BROWSER_KEYS = (('=', 'Equal', True, False, False), ('-', 'Minus', True, False, False),
                ('0', 'Digit0', True, False, False), ('+', 'Equal', True, False, True),
                ('f', 'KeyF', True, False, False), ('F11', 'F11', False, False, False),
                ('F6', 'F6', False, False, False), ('l', 'KeyL', True, False, False),
                ('d', 'KeyD', False, True, False), ('ArrowLeft', 'ArrowLeft', False, True, False),
                ('ArrowRight', 'ArrowRight', False, True, False), ('p', 'KeyP', True, False, False),
                ('s', 'KeyS', True, False, False), ('d', 'KeyD', True, False, False),
                ('h', 'KeyH', True, False, False), ('j', 'KeyJ', True, False, False),
                ('o', 'KeyO', True, False, False), ('u', 'KeyU', True, False, False),
                ('a', 'KeyA', True, False, False), ('g', 'KeyG', True, False, False),
                ('F3', 'F3', False, False, False), ('F3', 'F3', False, False, True),
                ('G', 'KeyG', True, False, True), ('F7', 'F7', False, False, False),
                ('F10', 'F10', False, False, False), ('Home', 'Home', False, True, False),
                ('R', 'KeyR', True, False, True), ('F5', 'F5', True, False, False),
                ('F5', 'F5', False, False, True), ('Tab', 'Tab', False, False, True),
                ('c', 'KeyC', True, False, False), ('t', 'KeyT', True, False, False),
                ('w', 'KeyW', True, False, False), ('n', 'KeyN', True, False, False))
# Keys the program reads, which the page keeps from the browser: characters, Enter, Backspace,
# Esc, the console's extended keys (any of them starts a new pass), F5 and Ctrl+R (a reload by
# mistake would wipe the results), and AltGr (Ctrl+Alt) typing a character.
PROGRAM_KEYS = (('7', 'Digit7', False, False, False), ('A', 'KeyA', False, False, True),
                ('Enter', 'Enter', False, False, False), ('Backspace', 'Backspace', False, False, False),
                ('Escape', 'Escape', False, False, False), ('ArrowUp', 'ArrowUp', False, False, False),
                ('Home', 'Home', False, False, False), ('F1', 'F1', False, False, False),
                ('F5', 'F5', False, False, False), ('F12', 'F12', False, False, False),
                ('r', 'KeyR', True, False, False), ('@', 'KeyQ', True, True, False))
TAKEN = """(%s).filter(([key, code, ctrlKey, altKey, shiftKey]) => {
    const event = new KeyboardEvent('keydown', {key, code, ctrlKey, altKey, shiftKey, bubbles: true,
                                                cancelable: true});
    return !document.getElementById('console').dispatchEvent(event);
})"""


def keys_left_to_browser(page):
    """Browser keys that the program has no use for keep their browser meaning: the page does not
    take them (they are not cancelled) and the program never sees them, at a prompt or at the key
    wait, where any key it saw would start a new pass; the keys the program reads are taken, and
    AltGr with the same keys (Ctrl+Alt) still types for the program."""
    page.open()
    taken = page.evaluate(TAKEN % json_string(BROWSER_KEYS))
    check(not taken, 'the page takes these browser keys: %s' % taken)
    page.wait_for_row(4, 'parametro a:', timeout=0)
    page.key('0', CTRL | ALT)  # AltGr+0 on a keyboard where it types a character
    page.wait_for_row(4, 'parametro a: 0')
    page.key('Backspace')
    page.type('1\r-5\r6\r')
    expect_screen(page, 'worked_1_-5_6')
    taken = page.evaluate(TAKEN % json_string(BROWSER_KEYS))
    check(not taken, 'at the key wait the page takes these browser keys: %s' % taken)
    page.type('7')  # the first key the program gets starts the new pass: none before it did
    page.wait_for(lambda screen, state: screen.text(3) in ('parametro a:', 'parametro a: 7') and
                  screen.text(4) == '', 'a new pass')
    page.type('1')
    page.wait_for_row(4, 'parametro a: 1')
    # Last, as the program gets them: the keys it reads are taken.
    taken = page.evaluate(TAKEN % json_string(PROGRAM_KEYS))
    check(len(taken) == len(PROGRAM_KEYS), 'the page leaves the program\'s keys to the browser: %s' %
          [key for key in PROGRAM_KEYS if key not in taken])


WINDOW_ZOOM = "parseFloat(getComputedStyle(document.getElementById('console')).fontSize) * devicePixelRatio"


CURSOR_IN_VIEW = """(() => {  // the cursor inside the part of the page on the screen, and not hidden by a scroller
    const box = document.getElementById('cursor').getBoundingClientRect();
    const view = visualViewport;
    const clip = document.getElementById('console').getBoundingClientRect();
    return [box.left - view.offsetLeft, box.right - view.offsetLeft, box.top - view.offsetTop,
            box.bottom - view.offsetTop, view.width, view.height, box.left >= clip.left - 0.5 &&
            box.right <= clip.right + 0.5];
})()"""


def check_cursor_in_view(page):
    left, right, top, bottom, width, height, inside = page.evaluate(CURSOR_IN_VIEW)
    check(0 <= left and right <= width and 0 <= top and bottom <= height and inside,
          'the cursor is out of view at %s in %d x %d (inside its console: %s)' %
          ((left, right, top, bottom), width, height, inside))


def zoom(page):
    """Zooming in to 200% enlarges the text on the screen at least 1.8 times, as on any page (the
    page's viewport halves in CSS pixels, each of which takes two of the screen's): the console
    does not shrink back to fit; where its 80 columns no longer fit they scroll sideways inside
    it, following the cursor, and the page itself is no wider than the window."""
    for width, height in ((1280, 800), (1024, 768)):
        page.set_viewport(width, height)
        page.open()
        normal = page.evaluate(WINDOW_ZOOM)
        page.set_viewport(width // 2, height // 2, scale=2)
        page.wait_for(lambda screen, state: page.evaluate('devicePixelRatio') == 2 and
                      page.evaluate('innerWidth') == width // 2, 'the zoomed page')
        zoomed = page.evaluate(WINDOW_ZOOM)
        print('%d x %d: text on the screen %.1f px at 100%%, %.1f px at 200%%' % (width, height, normal, zoomed))
        check(zoomed >= 1.8 * normal, 'at 200%% the text is %.1f screen pixels, at 100%% %.1f' % (zoomed, normal))
        size = page.evaluate(FITS)
        check(size['scroll'][0] <= size['view'][0], 'the zoomed page is wider than the window: %s' % size)
        page.type('1' + ' ' * 59)  # the cursor 60 columns on, past the window's right edge
        page.wait_for(lambda screen, state: state['cursor'].get('column') == 73, 'the cursor at column 74')
        check_cursor_in_view(page)
        page.type('\r')
        page.wait_for_row(5, 'parametro b:')
        check_cursor_in_view(page)


# The colours as drawn: each attribute's text colour, the cursor's and the colour behind them, with
# the contrast between each and the background (WCAG's relative luminance).
DRAWN_COLOURS = r"""(() => {
    const rgb = (colour) => (colour.match(/[\d.]+/g) || []).slice(0, 4).map(Number);
    const opaque = (colour) => { const c = rgb(colour); return c.length === 3 || (c.length === 4 && c[3] > 0); };
    const backdrop = (element) => {
        for (let e = element; e; e = e.parentElement) {
            const colour = getComputedStyle(e).backgroundColor;
            if (opaque(colour)) return colour;
        }
        return 'rgb(255, 255, 255)';
    };
    const luminance = (colour) => {
        const [r, g, b] = rgb(colour).map((v) => v / 255).map((v) => v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = (one, two) => {
        const [light, dark] = [luminance(one), luminance(two)].sort((x, y) => y - x);
        return (light + 0.05) / (dark + 0.05);
    };
    const text = {};
    for (const span of document.querySelectorAll('#screen span')) {
        if (!span.textContent.trim() || !span.getClientRects().length) continue;
        const colour = getComputedStyle(span).color, behind = backdrop(span);
        text[span.dataset.attr] = [colour, behind, contrast(colour, behind)];
    }
    const cursor = document.getElementById('cursor');
    const cursorColour = getComputedStyle(cursor).backgroundColor;
    const behindCursor = backdrop(document.getElementById('screen'));
    return {text, cursor: [cursorColour, behindCursor, contrast(cursorColour, behindCursor), !cursor.hidden &&
                           cursor.getBoundingClientRect().height > 0]};
})()"""


def forced_colours(page):
    """With forced colours (a high-contrast theme), light and dark, the page draws in the system's
    colours: the cursor stands out from the background, the text keeps a contrast of 4.5:1, and the
    factors stay apart from the trinomial."""
    for scheme in ('dark', 'light'):
        page.browser.call('Emulation.setEmulatedMedia', {'features': [
            {'name': 'forced-colors', 'value': 'active'}, {'name': 'prefers-color-scheme', 'value': scheme}]})
        page.open()
        check(page.evaluate("matchMedia('(forced-colors: active)').matches"), 'no forced colours emulated')
        drawn = page.evaluate(DRAWN_COLOURS)
        check(drawn['cursor'][3] and drawn['cursor'][2] >= 3, '%s: the cursor is %s on %s (%.1f:1)' %
              (scheme, drawn['cursor'][0], drawn['cursor'][1], drawn['cursor'][2]))
        enter_trinomial(page, '1', '-5', '6')
        expect_screen(page, 'worked_1_-5_6')
        drawn = page.evaluate(DRAWN_COLOURS)
        print('%s: %s' % (scheme, drawn))
        for attribute, (colour, behind, ratio) in drawn['text'].items():
            check(ratio >= 4.5, '%s: text in attribute %s is %s on %s (%.1f:1)' % (scheme, attribute, colour, behind,
                                                                                  ratio))
        check(drawn['text']['11'][0] != drawn['text']['15'][0], '%s: the factors and the trinomial are both %s' %
              (scheme, drawn['text']['11'][0]))
        check(drawn['cursor'][3] and drawn['cursor'][2] >= 3, '%s: the cursor at the key wait is %s on %s' %
              (scheme, drawn['cursor'][0], drawn['cursor'][1]))
        page.type('x')
        enter_trinomial(page, '1', '1', '1')
        expect_screen(page, 'second_pass_1_1_1')
        drawn = page.evaluate(DRAWN_COLOURS)
        colour, behind, ratio = drawn['text']['14']
        check(ratio >= 4.5 and colour != drawn['text']['15'][0], '%s: "Non trovo la soluzione" is %s on %s (%.1f:1), '
              'the trinomial %s' % (scheme, colour, behind, ratio, drawn['text']['15'][0]))


PRINTED = """(() => {
    const shown = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
    const chrome = Array.from(document.querySelectorAll('body *')).filter((element) =>
        !element.closest('#console, .unseen, script, noscript') && !element.contains(document.getElementById('console')) &&
        element.matches('p, button, kbd, h1, div, span') &&
        shown(element) && element.textContent.trim());
    return {chrome: chrome.map((element) => element.id || element.tagName),
            cursor: shown(document.getElementById('cursor')),
            width: document.getElementById('console').scrollWidth,
            clipped: document.getElementById('console').scrollWidth > document.getElementById('console').clientWidth};
})()"""


def printing(page):
    """Printed, the page gives the console's text alone, black on white (every line at 4.5:1 at
    least, the faint grey ones too), no cursor, no buttons or help, the 80 columns whole within
    a page's width."""
    page.open()
    enter_trinomial(page, '1', '-5', '6')
    expect_screen(page, 'worked_1_-5_6')
    page.browser.call('Emulation.setEmulatedMedia', {'media': 'print'})
    drawn = page.evaluate(DRAWN_COLOURS)
    printed = page.evaluate(PRINTED)
    print('printed: %s %s' % (drawn['text'], printed))
    check(set(drawn['text']) >= {'7', '11', '15'}, 'lines missing from the print: %s' % drawn['text'])
    for attribute, (colour, behind, ratio) in drawn['text'].items():
        check(ratio >= 4.5 and behind == 'rgb(255, 255, 255)', 'attribute %s prints %s on %s (%.1f:1)' %
              (attribute, colour, behind, ratio))
    check(not printed['chrome'], 'the print shows the page around the console: %s' % printed['chrome'])
    check(not printed['cursor'], 'the print shows the cursor')
    check(not printed['clipped'] and printed['width'] <= 672, 'the console prints %d px wide (clipped: %s)' %
          (printed['width'], printed['clipped']))


PAGE_STATE = """(() => ({scale: visualViewport.scale, view: [visualViewport.width, visualViewport.height],
    layout: [innerWidth, innerHeight], scroll: document.documentElement.scrollWidth,
    size: getComputedStyle(document.getElementById('console')).fontSize,
    box: Math.round(document.getElementById('console').getBoundingClientRect().width)}))()"""


def phone_rotated(page):
    """A phone turned sideways after a pass shows the page as if it had been loaded that way: not
    magnified, the same text size and console; in portrait the page is never wider than the phone
    (the console's columns scroll inside it)."""
    page.browser.call('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 1})
    for width, height in ((360, 740), (390, 844)):
        page.set_viewport(height, width, scale=3, mobile=True)
        page.open()
        landscape = page.evaluate(PAGE_STATE)
        page.set_viewport(width, height, scale=3, mobile=True)
        page.open()
        enter_trinomial(page, '1', '-5', '6')
        expect_screen(page, 'worked_1_-5_6')
        portrait = page.evaluate(PAGE_STATE)
        check(portrait['layout'][0] == width and portrait['scroll'] <= width,
              'in portrait the page is wider than the phone: %s' % portrait)
        page.set_viewport(height, width, scale=3, mobile=True)
        try:
            page.wait_for(lambda screen, state: page.evaluate(PAGE_STATE) == landscape, 'the page as loaded sideways')
        except Failure:
            raise Failure('%d x %d turned: %s, loaded sideways: %s' % (width, height, page.evaluate(PAGE_STATE),
                                                                       landscape))


def touch_key_bar(page):
    """On a touch screen a key bar offers Esc, which a phone's keyboard lacks: a button that a tap,
    the keyboard (Tab, then Enter) and a screen reader reach; a tap leaves the on-screen keyboard
    up (the text field keeps the focus). The help says nothing of Tab there. Without a touch
    screen there is no bar."""
    page.open()
    check(not page.evaluate("document.getElementById('esc').getClientRects().length"), 'a key bar without touch')
    page.browser.call('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 1})
    page.set_viewport(360, 740, scale=3, mobile=True)
    page.open()
    help_text = page.evaluate("document.getElementById('help').innerText")
    check('Tab' not in help_text, 'the help tells a phone user to press Tab: %r' % help_text)
    axe = os.path.join(HERE, 'node_modules', 'axe-core', 'axe.min.js')
    with open(axe, encoding='utf-8') as source:
        page.evaluate(source.read() + '\n;0')
    violations = page.evaluate("axe.run(document).then((r) => r.violations.map((v) => v.id + ': ' + "
                               "v.nodes.map((n) => n.target.join(' ')).join(', ')))")
    check(not violations, 'axe-core with the key bar: %s' % violations)
    tree = page.browser.call('Accessibility.getFullAXTree')['nodes']
    buttons = [node['name']['value'] for node in tree if not node.get('ignored') and
               node.get('role', {}).get('value') == 'button' and 'name' in node]
    check(any(name.startswith('Esc') for name in buttons), 'a screen reader finds no Esc button: %s' % buttons)
    enter_trinomial(page, '1', '-5', '6')
    expect_screen(page, 'worked_1_-5_6')
    page.evaluate("document.getElementById('typing').focus()")
    box = page.evaluate("(() => { const b = document.getElementById('esc').getBoundingClientRect(); "
                        "return [b.x + b.width / 2, b.y + b.height / 2, b.width, b.height]; })()")
    check(box[2] >= 24 and box[3] >= 24, 'the Esc button is %g x %g px' % (box[2], box[3]))
    for kind in ('touchStart', 'touchEnd'):
        points = [{'x': box[0], 'y': box[1]}] if kind == 'touchStart' else []
        page.browser.call('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})
    page.wait_for(lambda screen, state: state['ended'], 'the end after a tap on Esc')
    check(page.evaluate("document.activeElement === document.getElementById('typing')"),
          'a tap on Esc took the focus from the text field')
    page.key('Enter')
    enter_trinomial(page, '2', '4', '2')
    expect_screen(page, 'worked_2_4_2')
    page.evaluate("document.getElementById('console').focus()")
    page.key('Tab')
    check(page.evaluate("document.activeElement.id") == 'esc', 'Tab from the console reaches %r' %
          page.evaluate("document.activeElement.id"))
    page.key('Enter')
    page.wait_for(lambda screen, state: state['ended'], 'the end after Enter on the Esc button')


SPOKEN_LINES = "Array.from(document.getElementById('spoken').children, (line) => line.textContent)"


def spoken_long_line(page):
    """A line longer than the screen is wide is one line for a screen reader: a 100 kB paste is
    never announced row by row, and the line it typed is announced once at most."""
    page.open()
    page.paste('7' * 100000)
    page.wait_for_row(e2e.ROWS, '7' * 13, timeout=30)
    page.key('Enter')  # the 10,000 sevens read as 0: a random example follows
    page.wait_for(lambda screen, state: page.evaluate(SPOKEN_LINES)[-1:] == ['Esc per finire.'], 'the pass spoken')
    lines = page.evaluate(SPOKEN_LINES)
    print('spoken: %s' % [line[:20] + ('... (%d)' % len(line) if len(line) > 20 else '') for line in lines])
    sevens = [line for line in lines if '7777' in line]
    check(len(sevens) <= 1, '%d lines of sevens spoken (%s)' % (len(sevens), [len(line) for line in sevens]))


def spoken_paste_of_passes(page):
    """A paste that holds a whole pass and the key that starts the next one announces the first
    pass's result lines, though the next pass cleared the screen before the page drew again."""
    page.open()
    page.paste('1\n-5\n6\nx')
    # The second pass's texts are in colour 15, the first one's in 7.
    page.wait_for(lambda screen, state: screen.text(3) == 'parametro a:' and screen.text(4) == '' and
                  state['rows'][3][0][0] == 15, 'the second pass')
    page.wait_for(lambda screen, state: page.evaluate(SPOKEN_LINES)[-1:] == ['parametro a:'], 'the prompt spoken')
    lines = page.evaluate(SPOKEN_LINES)
    print('spoken: %s' % lines)
    for line in ('(x\u00b2-5x+6) = (x-3)(x-2)', '(x\u00b2-5x+6) = (x-2)(x-3)', 'Esc per finire.'):
        check(lines.count(line) == 1, '%r was spoken %d times: %s' % (line, lines.count(line), lines))


REACH = """(() => {
    const view = document.documentElement;
    const styles = [getComputedStyle(document.body).overflow, getComputedStyle(view).overflow];
    const parts = ['console', 'ended', 'help'].filter((id) => document.getElementById(id)).map((id) => {
        const box = document.getElementById(id).getBoundingClientRect();
        return [id, box.left + scrollX, box.top + scrollY, box.right + scrollX, box.bottom + scrollY];
    });
    return {styles, parts, scroll: [view.scrollWidth, view.scrollHeight]};
})()"""


def tiny_window(page):
    """In a 100 x 100 window every part of the page can be scrolled to: nothing lies above or to
    the left of the page's start, nothing is clipped away."""
    page.set_viewport(100, 100)
    page.open()
    reach = page.evaluate(REACH)
    check('hidden' not in reach['styles'], 'the page cannot scroll: overflow %s' % reach['styles'])
    for name, left, top, right, bottom in reach['parts']:
        check(left >= 0 and top >= 0 and right <= reach['scroll'][0] + 0.5 and bottom <= reach['scroll'][1] + 0.5,
              '#%s at %s is out of reach in %s' % (name, (left, top, right, bottom), reach['scroll']))


def offline(page):
    """After one visit the page loads and runs without a connection, and can be installed."""
    page.open()
    check(page.evaluate('Promise.race([navigator.serviceWorker.ready.then(() => true), '
                        'new Promise((resolve) => setTimeout(resolve, %d, false))])' % (WAIT * 1000)),
          'no service worker took the page within %gs' % WAIT)
    page.wait_for(lambda screen, state: page.evaluate(
        "caches.keys().then((names) => names.length === 1 ? caches.open(names[0]) : null)"
        ".then((c) => c ? c.keys() : []).then((k) => k.length)") >= 4, 'the stored files')
    errors = page.browser.call('Page.getInstallabilityErrors')['installabilityErrors']
    check(not errors, 'not installable: %s' % errors)
    page.stop_server()
    page.reload()
    page.wait_for_row(4, 'parametro a:')
    enter_trinomial(page, '1', '-5', '6')
    expect_screen(page, 'worked_1_-5_6')


def download_retry(page):
    """A failed download of the program is not final: the page says what went wrong, and Enter
    tries again."""
    page.server.failures['/' + program_files(page.folder)['js.gz']] = 1
    page.navigate(page.origin + '/')
    _, state = page.wait_for(lambda screen, state: state['ended'], 'the failure shown')
    why = page.evaluate("document.getElementById('why').textContent")
    check('503' in why, 'the page says %r' % why)
    page.key('Enter')
    page.wait_for_row(4, 'parametro a:')
    enter_trinomial(page, '1', '-5', '6')
    expect_screen(page, 'worked_1_-5_6')


def composition(page):
    """An input method's composed text that the console cannot show types nothing, and its
    replacement takes nothing back: ê2.5, then に, にほ composed and 日本 committed leave ê2.5."""
    page.browser.call('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 1})
    page.open()
    page.evaluate("document.getElementById('typing').focus()")
    for text in ('\u00ea', '2', '.', '5'):
        page.browser.call('Input.insertText', {'text': text})
    page.wait_for_row(4, 'parametro a: \u00ea2.5')
    for text in ('\u306b', '\u306b\u307b'):
        page.browser.call('Input.imeSetComposition', {'text': text, 'selectionStart': len(text),
                                                      'selectionEnd': len(text)})
    page.browser.call('Input.insertText', {'text': '\u65e5\u672c'})
    page.browser.call('Input.insertText', {'text': '7'})
    page.wait_for_row(4, 'parametro a: \u00ea2.57')


# Each case with the engines it runs in.
CASES = {name: (worked_example(name), ('chromium',)) for name in e2e.WORKED}
EVERY_ENGINE = {'worked_examples': worked_examples, 'esc_ends': esc_ends, 'fits_the_window': fits_the_window,
                'keys_left_to_browser': keys_left_to_browser,
                'one_download_per_load': one_download_per_load, 'from_disk': from_disk}
CASES.update({name: (case, ENGINES if name != 'worked_examples' else ('firefox', 'webkit'))
              for name, case in EVERY_ENGINE.items()})
# Firefox takes no clipboard data in a paste event made by a script.
CASES.update({name: (case, ('chromium', 'webkit')) for name, case in {
    'spoken_long_line': spoken_long_line,
    'spoken_paste_of_passes': spoken_paste_of_passes,
}.items()})
CASES.update({name: (case, ('chromium',)) for name, case in {
    'second_pass': second_pass,
    'example_path': example_path,
    'browser_keys': browser_keys,
    'line_editing': line_editing,
    'paste': paste,
    'typed_ahead': typed_ahead,
    'on_screen_keyboard': on_screen_keyboard,
    'phone_portrait': phone_portrait,
    'served_alone': served_alone,
    'idle': idle,
    'no_accessibility_violations': no_accessibility_violations,
    'spoken_lines': spoken_lines,
    'tab_leaves': tab_leaves,
    'zoom': zoom,
    'tiny_window': tiny_window,
    'offline': offline,
    'download_retry': download_retry,
    'composition': composition,
    'forced_colours': forced_colours,
    'printing': printing,
    'phone_rotated': phone_rotated,
    'touch_key_bar': touch_key_bar,
    'first_visit_bytes': first_visit_bytes,
}.items()})
FOLDER_CASES = {'size_budget': size_budget}  # need no browser
MISSING = {'chromium': devtools.chromium_missing, 'firefox': bidi.firefox_missing, 'webkit': webdriver.webkit_missing}


def run_in_page(folder, engine, case):
    """Runs a case in a page of its own, which must have thrown nothing."""
    page = Page(folder, engine)
    try:
        case(page)
        page.check_no_exception()
    finally:
        page.close()


def main():
    parser = argument_parser(__doc__)
    parser.add_argument('--page', help='the folder with the built page')
    parser.add_argument('--engine', choices=ENGINES, default='chromium', help='the browser engine (chromium)')
    options = parser.parse_args()
    known = {name: case for name, (case, engines) in CASES.items() if options.engine in engines}
    if options.engine == 'chromium':
        known.update(FOLDER_CASES)
    if options.list:
        print('\n'.join(known))
        return 0
    if not options.page:
        parser.error('--page is required')
    if not page_built(options.page):
        print('no page built in %s: browser tests skipped' % options.page)
        return SKIP
    names = options.case or list(known)
    if any(name in CASES for name in names) and MISSING[options.engine]():
        print('%s is missing: browser tests skipped' % options.engine)
        return SKIP

    def run_case(name):
        if name in FOLDER_CASES:
            FOLDER_CASES[name](options.page)
            return
        run_in_page(options.page, options.engine, known[name])

    return run_cases(parser, names, known, run_case,
                     (Failure, devtools.ProtocolError, bidi.ProtocolError, webdriver.ProtocolError))


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/python3
"""Browser tests: the program's web page served by python3 -m http.server's handler, in headless
Chromium driven over the DevTools protocol. Keys are typed one by one as real key events; the
screen is read from #screen (one span per run of one attribute, data-attr the console attribute)
and compared, text and colours, with the same expected screens as the terminal's end-to-end tests.

    web_e2e.py --page build/web/page --case worked_1_-5_6
    web_e2e.py --list

Exit codes: 0 pass, 1 fail, 77 skipped (no Chromium, or no page built).
"""
import functools
import http.server
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'e2e'))
sys.path.insert(0, os.path.join(HERE, '..'))
sys.path.insert(0, HERE)

import devtools  # noqa: E402
import e2e  # noqa: E402
from script_driver import SKIP, Failure, argument_parser, check, run_cases  # noqa: E402

WAIT = 10.0
PAGE_FILES = ('index.html', 'quintoravela.js', 'quintoravela.wasm')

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
    """The program's page in its own browser, served from its folder on a private port."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.origin = 'http://127.0.0.1:%d' % self.server.server_address[1]
        self.browser = None
        try:
            self.browser = devtools.Browser()
            self.browser.open_page()
            # Marks the moment the first prompt is in the page, and counts the timers the page sets.
            self.browser.call('Page.addScriptToEvaluateOnNewDocument', {'source': INSTRUMENT})
        except Exception:
            self.close()
            raise

    def close(self):
        if self.browser:
            self.browser.close()
        self.server.shutdown()
        self.server.server_close()

    def open(self, path='/'):
        self.browser.call('Page.navigate', {'url': self.origin + path})
        self.wait_for_row(4, 'parametro a:')

    def evaluate(self, expression):
        return self.browser.evaluate(expression)

    def check_no_exception(self):
        self.evaluate('0')  # collects the events sent so far
        thrown = [e['params']['exceptionDetails'] for e in self.browser.events if e['method'] == 'Runtime.exceptionThrown']
        check(not thrown, 'the page threw: %s' % [(t.get('text'), t.get('exception', {}).get('description'))
                                                  for t in thrown])

    # --- Keys ---

    def key(self, name, modifiers=0):
        if name in NAMED:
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
        for character in text:
            self.key('Enter' if character == '\r' else character)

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


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """python3 -m http.server's own handler, without its request log."""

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
    for kind in ('mousePressed', 'mouseReleased'):
        page.browser.call('Input.dispatchMouseEvent', {'type': kind, 'x': box[0], 'y': box[1], 'button': 'left',
                                                       'clickCount': 1})
    page.wait_for(lambda screen, state: screen.text(3) == 'parametro a:' and not state['ended'],
                  'a new start after a click on the button')


def browser_keys(page):
    """Keys the browser would act on (F5 reloads, Ctrl+R too) reach the program: each starts a new
    pass, and the page is not reloaded; so do F1, an arrow, Tab and Enter."""
    page.open()
    page.evaluate('window.notReloaded = true')
    for name, modifiers in (('F5', 0), ('r', CTRL), ('F1', 0), ('ArrowUp', 0), ('Tab', 0), ('Enter', 0), ('F12', 0)):
        enter_trinomial(page, '1', '1', '1')
        page.wait_for_text('Esc per finire.')
        page.key(name, modifiers)
        page.wait_for(lambda screen, state: screen.text(3) == 'parametro a:' and screen.text(6) == '',
                      'a new pass after %s' % name)
    check(page.evaluate('window.notReloaded === true'), 'the page was reloaded')


def line_editing(page):
    """Backspace erases the last typed character; Esc, Tab and an arrow at a prompt type nothing."""
    page.open()
    page.type('12')
    page.key('Backspace')
    page.key('Escape')
    page.key('Tab')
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
    """The screen fits the window, and again when the window changes: on a phone held upright the
    whole 80 x 25 screen shows, smaller."""
    page.open()
    check_fits(page, 'a desktop window')
    page.browser.call('Emulation.setDeviceMetricsOverride', {'width': 360, 'height': 740, 'deviceScaleFactor': 2,
                                                             'mobile': True})
    page.wait_for(lambda screen, state: page.evaluate(FITS)['fits'], 'the screen fitted to a phone')
    size = check_fits(page, 'a phone held upright')
    check(size['width'] < 361, 'the screen is wider than the phone: %s' % size)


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
    """The page needs its three files from its own folder and nothing else."""
    page.open()
    requests = page.browser.requests()
    strangers = [url for url in requests if not url.startswith(page.origin + '/')]
    check(not strangers, 'requests elsewhere: %s' % strangers)
    names = sorted({url[len(page.origin) + 1:] or 'index.html' for url in requests})
    check(names == sorted(PAGE_FILES), 'requested %s' % names)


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
    """The page's .js and .wasm together: at most 300 kB."""
    sizes = {name: os.path.getsize(os.path.join(folder, name)) for name in PAGE_FILES}
    print('sizes: %s; .js + .wasm = %d bytes' % (sizes, sizes['quintoravela.js'] + sizes['quintoravela.wasm']))
    check(sizes['quintoravela.js'] + sizes['quintoravela.wasm'] <= 300 * 1000, 'over 300 kB')


CASES = {name: worked_example(name) for name in e2e.WORKED}
CASES.update({
    'second_pass': second_pass,
    'example_path': example_path,
    'esc_ends': esc_ends,
    'browser_keys': browser_keys,
    'line_editing': line_editing,
    'paste': paste,
    'typed_ahead': typed_ahead,
    'on_screen_keyboard': on_screen_keyboard,
    'phone_portrait': phone_portrait,
    'served_alone': served_alone,
    'idle': idle,
})
FOLDER_CASES = {'size_budget': size_budget}  # need no browser


def main():
    parser = argument_parser(__doc__)
    parser.add_argument('--page', help='the folder with the built page')
    options = parser.parse_args()
    known = dict(CASES, **FOLDER_CASES)
    if options.list:
        print('\n'.join(known))
        return 0
    if not options.page:
        parser.error('--page is required')
    if not all(os.path.exists(os.path.join(options.page, name)) for name in PAGE_FILES):
        print('no page built in %s: browser tests skipped' % options.page)
        return SKIP
    names = options.case or list(known)
    if any(name in CASES for name in names) and devtools.chromium_missing():
        print('Chromium is missing: browser tests skipped')
        return SKIP

    def run_case(name):
        if name in FOLDER_CASES:
            FOLDER_CASES[name](options.page)
            return
        page = Page(options.page)
        try:
            CASES[name](page)
            page.check_no_exception()
        finally:
            page.close()

    return run_cases(parser, names, known, run_case, (Failure, devtools.ProtocolError))


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/python3
"""Browser tests of i passaggi on the page: the switch "Mostra i passaggi" (by keyboard, remembered,
turned on by ?passi in the address), the panel that shows each pass's steps typeset in MathML
(laid out as MathML in every engine), beside the console on a wide window and below it on a
phone, announced once per pass, printed black on white, offline, and without axe-core findings.
The page, browsers and keys are web_e2e.py's.

    steps_e2e.py --page build/web/page [--engine firefox|webkit] [--case NAME]
    steps_e2e.py --page build/web/page --picture doc/page-passi.png

--picture draws the README's picture of the panel (headless Chromium, 1280 x 800) and exits.
Exit codes: 0 pass, 1 fail, 77 skipped (no such browser, or no page built).
"""
import base64
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import web_e2e  # noqa: E402
from web_e2e import DRAWN_COLOURS, Page, enter_trinomial, expect_screen  # noqa: E402
from script_driver import SKIP, Failure, argument_parser, check, run_cases  # noqa: E402

# The switch, the panel and the summary for screen readers, as the page shows them.
STEPS = r"""(() => {
    const panel = document.getElementById('steps');
    const button = document.getElementById('show-steps');
    let stored = null;
    try { stored = localStorage.getItem('quintoravela-passi'); } catch (error) {}
    return {pressed: button.getAttribute('aria-pressed'), focused: document.activeElement === button,
            shown: !panel.hidden && panel.getClientRects().length > 0,
            heading: document.getElementById('steps-heading').textContent,
            maths: panel.querySelectorAll('math').length, said: document.getElementById('steps-said').textContent,
            stored};
})()"""

# How the engine laid out the panel's MathML for 6x²+5x+1: Δ as an identifier, each fraction's
# numerator above its denominator, each superscript raised above its base. A page whose engine
# ignored MathML would run them all on one line.
TYPESET = r"""(() => {
    const panel = document.getElementById('steps');
    const box = (element) => element.getBoundingClientRect();
    const deltas = Array.from(panel.querySelectorAll('mi')).filter((mi) => mi.textContent === '\u0394');
    const fractions = Array.from(panel.querySelectorAll('mfrac'), (mfrac) => {
        const [over, under] = mfrac.children;
        return {text: [over.textContent, under.textContent], stacked: box(over).bottom <= box(under).top + 1};
    });
    const squares = Array.from(panel.querySelectorAll('msup'), (msup) => {
        const [base, power] = msup.children;
        return {text: [base.textContent, power.textContent], raised: box(power).bottom < box(base).bottom - 1,
                smaller: parseFloat(getComputedStyle(power).fontSize) < parseFloat(getComputedStyle(base).fontSize)};
    });
    return {deltas: deltas.length, fractions, squares, text: panel.textContent.replace(/\s+/g, ' ')};
})()"""

# Changes to the summary for screen readers, counted from now on.
COUNT_SAID = r"""(() => {
    window.qvSaid = [];
    new MutationObserver(() => window.qvSaid.push(document.getElementById('steps-said').textContent))
        .observe(document.getElementById('steps-said'), {subtree: true, childList: true, characterData: true});
})()"""

SPOKEN_LINES = "Array.from(document.getElementById('spoken').children, (line) => line.textContent)"


def steps(page):
    return page.evaluate(STEPS)


def wait_for_steps(page, what, condition):
    page.wait_for(lambda screen, state: condition(steps(page)), what)
    return steps(page)


def pass_of_6_5_1(page):
    """A pass of 6x²+5x+1 with the switch on: its steps in the console and in the panel."""
    enter_trinomial(page, '6', '5', '1')
    expect_screen(page, 'passi_6_5_1')
    wait_for_steps(page, 'the steps in the panel', lambda state: state['maths'] > 0)


def press_switch_by_keyboard(page):
    """Tab from the console until the switch has the focus, then Space (a click where the focus
    is in Firefox, whose WebDriver keys never activate a button)."""
    page.evaluate("document.getElementById('console').focus()")
    for _ in range(6):
        page.key('Tab')
        if steps(page)['focused']:
            break
    check(steps(page)['focused'], 'Tab from the console does not reach the switch: the focus is on %r' %
          page.evaluate('document.activeElement.id || document.activeElement.tagName'))
    before = steps(page)['pressed']
    if page.engine == 'firefox':
        page.click(*page.evaluate("(() => { const b = document.activeElement.getBoundingClientRect(); "
                                  "return [b.x + b.width / 2, b.y + b.height / 2]; })()"))
    else:
        page.key(' ')
    wait_for_steps(page, 'the switch turned', lambda state: state['pressed'] != before)


def check_mathml_of_6_5_1(page):
    typeset = page.evaluate(TYPESET)
    print('typeset: %s' % {key: value for key, value in typeset.items() if key != 'text'})
    check(typeset['deltas'] >= 2, 'Δ is an identifier %d times: %s' % (typeset['deltas'], typeset['text']))
    halves = [fraction for fraction in typeset['fractions'] if fraction['text'] == ['1', '2']]
    check(halves and all(fraction['stacked'] for fraction in typeset['fractions']),
          'the roots\' fractions are not stacked: %s' % typeset['fractions'])
    squares = [square for square in typeset['squares'] if square['text'] == ['x', '2']]
    check(squares and all(square['raised'] and square['smaller'] for square in squares),
          'x² is not typeset as a superscript: %s' % typeset['squares'])
    for words in ('Raccoglimento totale', 'Spezzo il termine di primo grado', 'Raccoglimento parziale', 'Verifica',
                  '(3x+1)(2x+1)'):
        check(words in typeset['text'], '%r is not in the panel: %s' % (words, typeset['text']))


# --- Cases ------------------------------------------------------------------------------------

def switch_by_keyboard(page):
    """The switch is reached with Tab and turned with Space; it is remembered at the next visit.
    Turned on at the end of a pass, the panel shows that pass's steps at once; the console shows
    its steps from the next pass on. Turned off, the panel goes and the next pass has no steps."""
    page.open()
    state = steps(page)
    check(state['pressed'] == 'false' and not state['shown'], 'on at a first visit: %s' % state)
    enter_trinomial(page, '6', '5', '1')
    page.wait_for_text('Esc per finire.')
    pass_without_steps = page.screen().texts()
    check(not any('passaggi' in row for row in pass_without_steps), 'steps in the console with the switch off')
    press_switch_by_keyboard(page)
    state = wait_for_steps(page, 'the last pass\'s steps in the panel', lambda state: state['maths'] > 0)
    check(state['pressed'] == 'true' and state['stored'] == '1', 'the switch on: %s' % state)
    check(state['heading'].startswith('I passaggi per'), 'the panel\'s heading reads %r' % state['heading'])
    check_mathml_of_6_5_1(page)
    check(page.screen().texts() == pass_without_steps, 'the console\'s pass changed')
    page.reload()
    page.wait_for_row(4, 'parametro a:')
    state = steps(page)
    check(state['pressed'] == 'true' and state['shown'], 'not remembered after a reload: %s' % state)
    pass_of_6_5_1(page)
    press_switch_by_keyboard(page)
    state = steps(page)
    check(state['pressed'] == 'false' and not state['shown'] and state['stored'] == '0', 'the switch off: %s' % state)
    page.evaluate("document.getElementById('console').focus()")
    page.type('x')
    enter_trinomial(page, '1', '-5', '6')
    page.wait_for_text('Esc per finire.')
    check(not any('passaggi' in row for row in page.screen().texts()), 'steps in the console with the switch off')
    page.reload()
    page.wait_for_row(4, 'parametro a:')
    check(steps(page)['pressed'] == 'false', 'off not remembered: %s' % steps(page))


def address_turns_on(page):
    """?passi in the address turns the switch on: the console and the panel show the steps of
    6x²+5x+1 from the first pass, the panel's typeset in MathML (Δ, the roots as fractions, x²)."""
    page.open('/?passi')
    state = steps(page)
    check(state['pressed'] == 'true' and state['shown'], '?passi leaves the switch %s' % state)
    pass_of_6_5_1(page)
    check_mathml_of_6_5_1(page)


BOXES = r"""(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    const view = document.documentElement;
    return {console: box('console'), panel: box('steps'), view: [view.clientWidth, view.clientHeight],
            scroll: view.scrollWidth, size: getComputedStyle(document.getElementById('console')).fontSize};
})()"""


def beside_or_below(page):
    """On a wide window the panel stands beside the console, on a phone below it; the console
    keeps the size it has without the panel, and the page is never wider than the window."""
    for width, height, phone in ((1400, 900, False), (390, 844, True)):
        if phone:
            page.browser.call('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 1})
        page.set_viewport(width, height, scale=3 if phone else 1, mobile=phone)
        page.open('/')
        alone = page.evaluate(BOXES)
        page.open('/?passi')
        pass_of_6_5_1(page)
        boxes = page.evaluate(BOXES)
        print('%d x %d: %s' % (width, height, boxes))
        console, panel = boxes['console'], boxes['panel']
        if phone:
            check(panel['top'] >= console['bottom'] and panel['width'] > 0.8 * width,
                  'on a phone the panel is not below the console: %s' % boxes)
        else:
            check(panel['left'] >= console['right'] and panel['top'] < console['bottom'] and
                  panel['right'] <= width, 'on a wide window the panel is not beside the console: %s' % boxes)
        check(boxes['size'] == alone['size'], 'the console is %s with the panel, %s without' %
              (boxes['size'], alone['size']))
        check(boxes['scroll'] <= width, 'the page is wider than the window: %s' % boxes)


def announced_once(page):
    """The panel's steps are announced once per pass by a short summary in a status region, never
    again on the frames that follow; the steps' lines reach the log once, as the console's."""
    page.open('/?passi')
    page.evaluate(COUNT_SAID)
    enter_trinomial(page, '6', '5', '1')
    expect_screen(page, 'passi_6_5_1')
    wait_for_steps(page, 'the summary', lambda state: state['said'] != '')
    said = steps(page)['said']
    check(said == 'Passaggi per 6x\u00b2+5x+1', 'the summary reads %r' % said)
    check(page.evaluate('document.getElementById("steps-said").getAttribute("role")') == 'status',
          'the summary is not in a status region')
    page.type('x')  # frames of the next pass: a cleared screen, the prompts, typed keys
    page.wait_for_row(4, 'parametro a:')
    page.type('1\r-5\r')
    page.wait_for_row(6, 'parametro c:')
    check(page.evaluate('window.qvSaid') == [said], 'the summary changed on later frames: %s' %
          page.evaluate('window.qvSaid'))
    page.type('6\r')
    wait_for_steps(page, 'the second summary', lambda state: state['said'] == 'Passaggi per x\u00b2-5x+6')
    check(len(page.evaluate('window.qvSaid')) == 2, 'two passes, summaries %s' % page.evaluate('window.qvSaid'))
    page.wait_for(lambda screen, state: page.evaluate(SPOKEN_LINES)[-1:] == ['Esc per finire.'], 'the pass spoken')
    lines = page.evaluate(SPOKEN_LINES)
    for line in ('I passaggi per 6x\u00b2+5x+1', 'I passaggi per x\u00b2-5x+6'):
        check(lines.count(line) == 1, '%r spoken %d times: %s' % (line, lines.count(line), lines))
    check(not any(line.startswith('Passaggi per') for line in lines), 'the summary is in the log: %s' % lines)


def no_accessibility_violations(page):
    """axe-core finds nothing to report while the panel shows the steps of two passes."""
    axe = os.path.join(HERE, 'node_modules', 'axe-core', 'axe.min.js')
    check(os.path.exists(axe), 'axe-core is not installed (scripts/install-test-dependencies.sh installs it)')
    page.open('/?passi')
    with open(axe, encoding='utf-8') as source:
        page.evaluate(source.read() + '\n;0')
    run = ("axe.run(document).then((r) => r.violations.map((v) => v.id + ': ' + v.help + ' ' + "
           "v.nodes.map((n) => n.target.join(' ')).join(', ')))")
    check(not page.evaluate(run), 'axe-core with the empty panel: %s' % page.evaluate(run))
    for trinomial, screen in ((('6', '5', '1'), 'passi_6_5_1'), (('1', '4', '2'), None)):
        enter_trinomial(page, *trinomial)
        if screen:
            expect_screen(page, screen)
        page.wait_for_text('Esc per finire.')
        wait_for_steps(page, 'the steps in the panel', lambda state: state['maths'] > 0)
        violations = page.evaluate(run)
        check(not violations, 'axe-core with the steps of %s: %s' % (trinomial, violations))
        page.type('x')


PRINTED_PANEL = r"""(() => {
    const panel = document.getElementById('steps');
    const shown = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
    return {panel: shown(panel), below: panel.getBoundingClientRect().top >=
                document.getElementById('console').getBoundingClientRect().bottom,
            switchShown: shown(document.getElementById('show-steps')),
            colours: Array.from(panel.querySelectorAll('h2, p, math, mn, mi, mo, samp'),
                                (element) => getComputedStyle(element).color)
                .filter((colour, index, all) => all.indexOf(colour) === index),
            background: getComputedStyle(panel).backgroundColor};
})()"""


def printing(page):
    """Printed, the panel comes with the console's text, below it, black on white; the switch is
    not printed."""
    page.open('/?passi')
    pass_of_6_5_1(page)
    page.browser.call('Emulation.setEmulatedMedia', {'media': 'print'})
    printed = page.evaluate(PRINTED_PANEL)
    print('printed: %s' % printed)
    check(printed['panel'] and printed['below'], 'the panel does not print below the console: %s' % printed)
    check(printed['colours'] == ['rgb(0, 0, 0)'], 'the panel prints in %s' % printed['colours'])
    check(printed['background'] in ('rgb(255, 255, 255)', 'rgba(0, 0, 0, 0)'),
          'the panel prints on %s' % printed['background'])
    check(not printed['switchShown'], 'the switch is printed')
    for attribute, (colour, behind, ratio) in page.evaluate(DRAWN_COLOURS)['text'].items():
        check(ratio >= 4.5, 'the console prints attribute %s as %s on %s' % (attribute, colour, behind))


def offline(page):
    """With the switch on, after one visit the page gives the steps without a connection: they
    are the program's own, which the offline worker keeps."""
    page.open('/?passi')
    page.wait_for(lambda screen, state: page.evaluate(
        "caches.keys().then((names) => names.length === 1 ? caches.open(names[0]) : null)"
        ".then((c) => c ? c.keys() : []).then((k) => k.length)") >= 5, 'the stored files')
    page.wait_for(lambda screen, state: page.evaluate('navigator.serviceWorker.controller !== null'),
                  'the offline worker in charge')
    page.stop_server()
    page.reload()
    page.wait_for_row(4, 'parametro a:')
    pass_of_6_5_1(page)
    check_mathml_of_6_5_1(page)


def picture(folder, path):
    """The README's picture: the page at 1280 x 800 with the steps of 6x²+5x+1 beside the console."""
    page = Page(folder)
    try:
        page.set_viewport(1280, 800)
        page.open('/?passi')
        pass_of_6_5_1(page)
        page.evaluate("document.activeElement.blur()")  # no focus ring in the picture
        shot = page.browser.call('Page.captureScreenshot', {'format': 'png'})
        with open(path, 'wb') as out:
            out.write(base64.b64decode(shot['data']))
    finally:
        page.close()


CASES = {'switch_by_keyboard': (switch_by_keyboard, web_e2e.ENGINES),
         'address_turns_on': (address_turns_on, web_e2e.ENGINES),
         'beside_or_below': (beside_or_below, ('chromium',)),
         'announced_once': (announced_once, ('chromium', 'firefox', 'webkit')),
         'no_accessibility_violations': (no_accessibility_violations, ('chromium',)),
         'printing': (printing, ('chromium',)),
         'offline': (offline, ('chromium',))}


def main():
    parser = argument_parser(__doc__)
    parser.add_argument('--page', help='the folder with the built page')
    parser.add_argument('--engine', choices=web_e2e.ENGINES, default='chromium', help='the browser engine (chromium)')
    parser.add_argument('--picture', help='draw the README\'s picture of the panel into this PNG file and exit')
    options = parser.parse_args()
    known = {name: case for name, (case, engines) in CASES.items() if options.engine in engines}
    if options.list:
        print('\n'.join(known))
        return 0
    if not options.page:
        parser.error('--page is required')
    if not web_e2e.page_built(options.page):
        print('no page built in %s: browser tests skipped' % options.page)
        return SKIP
    if web_e2e.MISSING['chromium' if options.picture else options.engine]():
        print('%s is missing: browser tests skipped' % options.engine)
        return SKIP
    if options.picture:
        picture(options.page, options.picture)
        return 0

    def run_case(name):
        web_e2e.run_in_page(options.page, options.engine, known[name])

    return run_cases(parser, options.case or list(known), known, run_case,
                     (Failure, web_e2e.devtools.ProtocolError, web_e2e.bidi.ProtocolError,
                      web_e2e.webdriver.ProtocolError))


if __name__ == '__main__':
    sys.exit(main())

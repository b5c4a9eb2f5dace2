#!/usr/bin/python3
"""Browser tests of how the page reaches its users: a new version replacing the old one on a plain
static server, and what the offline worker answers for. Served as web_e2e.py serves the page
(python3 -m http.server's handler: Last-Modified, no Cache-Control), from a folder of its own
whose files are 10 days old, as plain static hosting serves a page deployed days ago.

Two versions, A and B, are the built page made again (web/pack_page.py) from the same program and
sources, each marked in its HTML (a meta element) and in its program (a global its script sets,
a custom section in its WebAssembly): a load shows which HTML runs which program.

    update_e2e.py --page build/web/page --program build/web/program --source web --case reloads
    update_e2e.py --engine firefox ... --list

Exit codes: 0 pass, 1 fail, 77 skipped (no such browser, or no page built).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
sys.path.insert(0, HERE)

import bidi  # noqa: E402
import devtools  # noqa: E402
import web_e2e  # noqa: E402
import webdriver  # noqa: E402
from script_driver import SKIP, Failure, argument_parser, check, run_cases  # noqa: E402

PACK = os.path.join(HERE, '..', '..', 'web', 'pack_page.py')
DAY = 24 * 3600
WAIT = 30.0  # a new version installs itself in the background: generous on a busy machine

# What the page in the tab is: its marks, whether it reached the prompt, the update offer.
LOADED = r'''(() => {
  const screen = document.getElementById('screen');
  const offer = document.querySelector('#update > span');
  const mark = document.querySelector('meta[name=qv-version]');
  return {
    fresh: !window.qvSeen,
    href: location.href,
    parsed: document.readyState !== 'loading',
    html: mark ? mark.content : null,
    program: self.qvProgramVersion || null,
    prompt: !!screen && screen.textContent.includes('parametro a:'),
    controlled: !!(navigator.serviceWorker && navigator.serviceWorker.controller),
    offer: offer && !offer.hidden ? offer.textContent.replace(/\s+/g, ' ').trim() : null,
  };
})()'''


# The offline worker of the page's first published version, as it was: one store for everything,
# every navigation answered with the stored page, every answer stored for the next time.
FIRST_WORKER = r''''use strict';
// Serves the page's files without a connection: the page stores them on its first visit
// (web/page.js); each is served from the store at once, while the network's copy replaces it
// for the next visit.

const STORE = 'quintoravela';

self.addEventListener('install', () => self.skipWaiting());

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(STORE).then(async (store) => {
    // The page itself under either of its names (/ or /index.html).
    const name = request.mode === 'navigate' ? './' : request;
    const stored = await store.match(name, {ignoreSearch: true});
    const fresh = fetch(request).then((response) => {
      if (!response.ok) return response;
      return store.put(name, response.clone()).then(() => response);
    });
    if (!stored) return fresh;
    event.waitUntil(fresh.catch(() => {}));
    return stored;
  }));
});
'''


def custom_section(name, payload):
    """A WebAssembly custom section (id 0): the program runs the same with it."""
    def leb(number):
        out = bytearray()
        while True:
            byte, number = number & 0x7F, number >> 7
            out.append(byte | (0x80 if number else 0))
            if not number:
                return bytes(out)
    body = leb(len(name)) + name + payload
    return b'\0' + leb(len(body)) + body


# What the first published version's page did with its worker, in the page's script as it is now:
# it registered the worker as a plain script and never asked a waiting worker to take over.
FIRST_VERSION_PAGE = {"workers.register('sw.js', {updateViaCache: 'none'})": "workers.register('sw.js')",
                      "worker.postMessage('take over')": "undefined"}


def make_version(options, mark, work, first_version=False):
    """The page packed again from the build's program and the page's sources, marked; with
    first_version, its worker and what its page does with it are those of the first published
    version."""
    sources = os.path.join(work, 'source-' + mark)
    shutil.copytree(options.source, sources)
    if first_version:
        with open(os.path.join(sources, 'page.js'), encoding='utf-8') as script:
            text = script.read()
        for now, then in FIRST_VERSION_PAGE.items():
            check(now in text, 'page.js no longer has %r' % now)
            text = text.replace(now, then)
        with open(os.path.join(sources, 'page.js'), 'w', encoding='utf-8') as script:
            script.write(text)
        with open(os.path.join(sources, 'sw.js'), 'w', encoding='utf-8') as worker:
            worker.write(FIRST_WORKER)
    with open(os.path.join(sources, 'index.html'), encoding='utf-8') as page:
        html = page.read()
    check('<head>' in html, 'index.html has no <head>')
    with open(os.path.join(sources, 'index.html'), 'w', encoding='utf-8') as page:
        page.write(html.replace('<head>', '<head>\n<meta name="qv-version" content="%s">' % mark, 1))
    program = os.path.join(work, 'program-' + mark)
    os.makedirs(program)
    with open(os.path.join(options.program, 'quintoravela.js'), 'rb') as script:
        text = script.read()
    with open(os.path.join(program, 'quintoravela.js'), 'wb') as script:
        script.write(text + b"\nself.qvProgramVersion = '%s';\n" % mark.encode())
    with open(os.path.join(options.program, 'quintoravela.wasm'), 'rb') as wasm:
        binary = wasm.read()
    with open(os.path.join(program, 'quintoravela.wasm'), 'wb') as wasm:
        wasm.write(binary + custom_section(b'qv-version', mark.encode()))
    folder = os.path.join(work, 'page-' + mark)
    subprocess.run([sys.executable, PACK, '--program', os.path.join(program, 'quintoravela.js'),
                    '--wasm', os.path.join(program, 'quintoravela.wasm'), '--source', sources, '--out', folder],
                   check=True)
    return folder


def deploy(folder, site, age):
    """The site's files replaced by the folder's, all last modified age seconds ago."""
    for name in os.listdir(site):
        os.remove(os.path.join(site, name))
    when = time.time() - age
    for name in os.listdir(folder):
        shutil.copyfile(os.path.join(folder, name), os.path.join(site, name))
        os.utime(os.path.join(site, name), (when, when))


def build_of(folder):
    with open(os.path.join(folder, 'index.html'), encoding='utf-8') as page:
        html = page.read()
    start = html.index('data-build="') + len('data-build="')
    return html[start:html.index('"', start)]


class Site:
    """Versions A and B of the page, and the folder the test server serves, holding A at first."""

    def __init__(self, options, engine):
        self.options = options
        self.work = tempfile.mkdtemp(prefix='qv-update-')
        self.versions = {mark: make_version(options, mark, self.work) for mark in 'AB'}
        self.folder = os.path.join(self.work, 'site')
        os.makedirs(self.folder)
        deploy(self.versions['A'], self.folder, 10 * DAY)
        self.page = web_e2e.Page(self.folder, engine)

    def deploy_b(self):
        deploy(self.versions['B'], self.folder, 10 * DAY - 3600)  # copied an hour after A

    def close(self):
        self.page.close()
        shutil.rmtree(self.work, ignore_errors=True)


def loaded(page, what, condition=lambda state: True, timeout=WAIT):
    """The state of a new document (not the one marked as seen) once it reached its prompt and
    the condition holds; the document is then marked as seen."""
    deadline = time.monotonic() + timeout
    state = None
    while True:
        try:
            state = page.evaluate(LOADED)
        except (devtools.ProtocolError, bidi.ProtocolError, webdriver.ProtocolError):
            state = None  # between two documents
        if state and state['fresh'] and state['prompt'] and state['program'] and condition(state):
            page.evaluate('window.qvSeen = true')
            return state
        if time.monotonic() > deadline:
            raise Failure('%s did not come within %gs: the tab shows %s' % (what, timeout, state))
        time.sleep(0.05)


def wait_state(page, what, condition, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while True:
        state = page.evaluate(LOADED)
        if condition(state):
            return state
        if time.monotonic() > deadline:
            raise Failure('%s did not come within %gs: the tab shows %s' % (what, timeout, state))
        time.sleep(0.05)


def first_visit(site):
    page = site.page
    page.navigate(page.origin + '/')
    state = loaded(page, 'the first visit')
    check((state['html'], state['program']) == ('A', 'A'), 'the first visit shows %s' % state)
    wait_state(page, 'the offline worker in charge', lambda state: state['controlled'])


def stored_files(page):
    """{store: [the paths it keeps]} of the page's origin."""
    return page.evaluate('''caches.keys().then((names) => Promise.all(names.map((name) => caches.open(name)
        .then((store) => store.keys()).then((requests) => [name, requests.map((r) => new URL(r.url).pathname)]))))
        .then((pairs) => Object.fromEntries(pairs))''')


def check_stores_hold(page, folder):
    """One store, of the folder's build, holding that build's own files and nothing else."""
    program = web_e2e.program_files(folder)
    expected = {'/', '/' + program['js.gz'], '/' + program['wasm.gz'], '/manifest.webmanifest', '/icon.svg'}
    stores = stored_files(page)
    check(list(stores) == ['quintoravela-' + build_of(folder)] and set(sum(stores.values(), [])) == expected,
          'stored: %s; want only %s of build %s' % (stores, sorted(expected), build_of(folder)))


# --- Cases ------------------------------------------------------------------------------------

def check_load(page, what, seen):
    """The load that follows: whole (its HTML and its program of one version), noted in seen; while
    it is A, the new version is offered in Italian before the test goes on."""
    state = loaded(page, what)
    seen.append((state['html'], state['program']))
    print('%s: HTML %s, program %s' % (what, state['html'], state['program']))
    check(state['html'] == state['program'], '%s runs HTML %s with program %s' %
          (what, state['html'], state['program']))
    if state['html'] == 'A':
        state = wait_state(page, 'the offer of the new version', lambda state: state['offer'])
        print('offered: %r' % state['offer'])
        check('nuova versione' in state['offer'] and 'Ricarica' in state['offer'],
              'the offer reads %r' % state['offer'])
    return state


def reloads_into_b(site):
    """B deployed over the A in the tab, and the tab reloaded four times: every load whole, B by
    the second and after it, and only B's files stored in the end."""
    page = site.page
    site.deploy_b()
    seen = []
    for number in range(1, 5):
        page.reload()
        check_load(page, 'reload %d' % number, seen)
    check(seen[1:] == [('B', 'B')] * 3, 'B did not come by the second reload, or did not stay: %s' % seen)
    check_stores_hold(page, site.versions['B'])


def reloads(site):
    """A visited once, then B deployed: no load ever runs one version's HTML with the other's
    program; B comes by the second reload, and stays; while B waits, the page says so in Italian
    with a button to reload. Only B's files are stored in the end."""
    page = site.page
    first_visit(site)
    reloads_into_b(site)


def restarted(reloads_first):
    def run(site):
        """A visited once, B deployed, the page reloaded so many times, then the browser quit and
        started again on the same profile, the page opened and reloaded: no load ever runs one
        version's HTML with the other's program, B comes by the second load after the update at the
        latest (the restart's counted as one), and stays. Only B's files are stored in the end."""
        page = site.page
        first_visit(site)
        site.deploy_b()
        seen = []
        for number in range(1, reloads_first + 1):
            page.reload()
            check_load(page, 'reload %d' % number, seen)
        page.restart_browser()
        page.navigate(page.origin + '/')
        check_load(page, 'the page after the restart', seen)
        for number in range(1, 3):
            page.reload()
            check_load(page, 'reload %d after the restart' % number, seen)
        check(seen[1:] == [('B', 'B')] * (len(seen) - 1), 'B did not come by the second load after the update, '
              'or did not stay: %s' % seen)
        check_stores_hold(page, site.versions['B'])
    return run


def from_first_version(site):
    """A user of the page's first published version has its worker in charge and its one store
    holding the page and its program: here A is served with that worker, its page doing with it
    what the first version's did, visited, and visited again so that the worker stores what it
    serves. Then B, the page as it is now, is deployed: no load ever runs one version's HTML with
    the other's program, B comes by the second reload and stays, and only B's files are stored in
    the end, the old store gone. (A's page keeps today's offer, which shows when B's worker has
    taken over: the moment the test reloads.)"""
    page = site.page
    first = os.path.join(site.work, 'first')
    os.makedirs(first)
    site.versions['A'] = make_version(site.options, 'A', first, first_version=True)
    deploy(site.versions['A'], site.folder, 10 * DAY)
    first_visit(site)
    page.reload()
    state = loaded(page, 'the second visit')
    check((state['html'], state['program']) == ('A', 'A'), 'the second visit shows %s' % state)
    program = web_e2e.program_files(site.versions['A'])
    kept = {'/', '/' + program['js.gz'], '/' + program['wasm.gz']}
    deadline = time.monotonic() + WAIT
    while not kept <= set(stored_files(page).get('quintoravela', [])):
        check(time.monotonic() < deadline, 'the first worker did not store %s: %s' % (sorted(kept), stored_files(page)))
        time.sleep(0.05)
    # The page's own store of its build, which the first version never made.
    page.evaluate("caches.delete('quintoravela-%s')" % build_of(site.versions['A']))
    print('the first worker stores %s' % stored_files(page))
    reloads_into_b(site)


def offer_by_keyboard(site):
    """The offer of a waiting version is in a live region, and its button, reached with Tab from
    the console and pressed with Enter (clicked in engines whose driver's Enter presses no
    button), loads B."""
    page = site.page
    first_visit(site)
    site.deploy_b()
    page.reload()
    loaded(page, 'the reload')
    wait_state(page, 'the offer of the new version', lambda state: state['offer'])
    live = page.evaluate("document.getElementById('update').getAttribute('aria-live')")
    check(live in ('polite', 'assertive'), 'the offer is not announced: aria-live %r' % live)
    page.evaluate("document.getElementById('console').focus()")
    for _ in range(8):
        page.key('Tab')
        if page.evaluate("document.activeElement && document.activeElement.id === 'reload'"):
            break
    else:
        raise Failure('Tab never reaches the button that reloads: the focus is on %s' %
                      page.evaluate("document.activeElement && document.activeElement.outerHTML.slice(0, 80)"))
    if page.engine == 'chromium':
        page.key('Enter')
    else:  # WebDriver's keys in Firefox never activate a button: a click where the focus is
        box = page.evaluate("(() => { const b = document.activeElement.getBoundingClientRect(); "
                            "return [b.x + b.width / 2, b.y + b.height / 2]; })()")
        page.click(*box)
    state = loaded(page, 'the page after the button')
    check((state['html'], state['program']) == ('B', 'B'), 'the button loaded %s' % state)


def visit(page, path):
    """The tab's document once a navigation to the path has parsed it (or failed: an error page)."""
    try:
        page.navigate(page.origin + path)
    except (devtools.ProtocolError, bidi.ProtocolError, webdriver.ProtocolError):
        pass  # an engine that reports a failed navigation as an error
    what = 'the document of %s' % path

    def arrived(state):
        return state['parsed'] and state['fresh'] and (state['href'] == page.origin + path or
                                                           not state['href'].startswith(page.origin))

    deadline = time.monotonic() + WAIT
    state = None
    while True:
        try:
            state = page.evaluate(LOADED)
            if arrived(state):
                page.evaluate('window.qvSeen = true')
                return state
        except (devtools.ProtocolError, bidi.ProtocolError, webdriver.ProtocolError) as error:
            state = error
        if time.monotonic() > deadline:
            raise Failure('%s did not come: the tab shows %s' % (what, state))
        time.sleep(0.05)


DOCUMENT = '''(() => ({
  console: document.getElementById('console') !== null,
  notes: document.getElementById('notes') !== null,
  svg: document.documentElement.localName === 'svg',
  text: (document.body || document.documentElement).textContent.slice(0, 200),
}))()'''


def check_document(page, path, want):
    visit(page, path)
    document = page.evaluate(DOCUMENT)
    if want == 'console':
        page.wait_for_row(4, 'parametro a:', timeout=WAIT)
    check(document['console'] == (want == 'console'), '%s shows %s, want the %s' % (path, document, want))
    if want == 'manifest':
        check('"short_name"' in document['text'], '%s shows %s, want the manifest' % (path, document))
    if want == 'notes':
        check(document['notes'], '%s shows %s, want the notes' % (path, document))
    if want == 'icon':
        check(document['svg'], '%s shows %s, want the icon' % (path, document))


def worker_scope(site):
    """The worker answers only for the page's own files: the manifest, a notes.html beside the
    page and the icon, opened in the tab in turn, each show themselves, and the page itself again
    after them; nothing of theirs is stored. Without the server, the page and its files still
    come, and notes.html does not come as the page."""
    page = site.page
    with open(os.path.join(site.folder, 'notes.html'), 'w', encoding='utf-8') as notes:
        notes.write('<!DOCTYPE html>\n<html lang="it"><title>Appunti</title><p id="notes">Appunti accanto '
                    'alla pagina.</p></html>\n')
    first_visit(site)
    page.evaluate('window.qvSeen = true')
    for path, want in (('/manifest.webmanifest', 'manifest'), ('/notes.html', 'notes'), ('/icon.svg', 'icon'),
                       ('/', 'console'), ('/notes.html', 'notes'), ('/', 'console')):
        check_document(page, path, want)
    check_stores_hold(page, site.versions['A'])
    page.stop_server()
    for path, want in (('/', 'console'), ('/manifest.webmanifest', 'manifest'), ('/icon.svg', 'icon'),
                       ('/', 'console')):
        check_document(page, path, want)
    visit(page, '/notes.html')
    document = page.evaluate(DOCUMENT)
    # The browser's own cache may still have it: what matters is that the worker does not answer.
    check(not document['console'], 'without the server /notes.html shows %s' % document)


LOADING = r'''(() => {
  const status = document.querySelector('[role=status]');
  const bar = document.querySelector('progress');
  const screen = document.getElementById('screen');
  return {
    said: status && status.getClientRects().length ? status.innerText.trim() : null,
    progress: bar && bar.getClientRects().length ? (bar.hasAttribute('value') ? bar.value : 'unknown') : null,
    prompt: !!screen && screen.textContent.includes('parametro a:'),
  };
})()'''


def loading_shown(site):
    """On a slow connection (Chromium's network emulation, 200 kbit/s) the page shows and
    announces that it is loading (a status in Italian) before the program arrives, and a progress
    bar that moves while the WebAssembly downloads; both go once the prompt is there."""
    page = site.page
    page.browser.call('Network.emulateNetworkConditions', {'offline': False, 'latency': 150,
                                                            'downloadThroughput': 25000, 'uploadThroughput': 25000})
    page.navigate(page.origin + '/')
    moving = None
    deadline = time.monotonic() + 60
    while moving is None:
        state = page.evaluate(LOADING)
        check(not state['prompt'], 'the prompt came before a moving progress bar was seen: %s' % state)
        if isinstance(state['progress'], (int, float)) and 0 < state['progress'] < 1:
            moving = state
        check(time.monotonic() < deadline, 'no progress shown within 60 s: %s' % state)
        time.sleep(0.02)
    print('while loading: %s' % moving)
    check(moving['said'] and 'Caricamento' in moving['said'], 'the status says %r while loading' % moving['said'])
    page.wait_for_row(4, 'parametro a:', timeout=60)
    state = page.evaluate(LOADING)
    check(not state['said'] and state['progress'] is None, 'still shown at the prompt: %s' % state)


CASES = {'reloads': reloads, 'restart_after_update': restarted(0), 'restart_after_offer': restarted(1),
         'from_first_version': from_first_version, 'offer_by_keyboard': offer_by_keyboard, 'worker_scope': worker_scope, 'loading_shown': loading_shown}
# WebKit's driver starts its browser in a private session: nothing is kept from one start to the next.
ENGINE_CASES = {'chromium': list(CASES),
                'firefox': ['reloads', 'restart_after_update', 'restart_after_offer', 'from_first_version',
                            'offer_by_keyboard', 'worker_scope'],
                'webkit': ['reloads', 'from_first_version', 'offer_by_keyboard', 'worker_scope']}


def main():
    parser = argument_parser(__doc__)
    parser.add_argument('--page', help='the folder with the built page')
    parser.add_argument('--program', help="the folder with the linked program (emscripten's script and .wasm)")
    parser.add_argument('--source', help="the page's sources (web/)")
    parser.add_argument('--engine', choices=web_e2e.ENGINES, default='chromium', help='the browser engine (chromium)')
    options = parser.parse_args()
    known = {name: CASES[name] for name in ENGINE_CASES[options.engine]}
    if options.list:
        print('\n'.join(known))
        return 0
    if not (options.page and options.program and options.source):
        parser.error('--page, --program and --source are required')
    if not os.path.exists(os.path.join(options.program, 'quintoravela.wasm')):
        print('no program built in %s: browser tests skipped' % options.program)
        return SKIP
    if web_e2e.MISSING[options.engine]():
        print('%s is missing: browser tests skipped' % options.engine)
        return SKIP

    def run_case(name):
        site = Site(options, options.engine)
        try:
            known[name](site)
            site.page.check_no_exception()
        finally:
            site.close()

    return run_cases(parser, options.case or list(known), known, run_case,
                     (Failure, devtools.ProtocolError, bidi.ProtocolError, webdriver.ProtocolError))


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/python3
"""Figures of the web page on this machine (not a test: it prints them), in headless Chromium
or, with --engine, in Firefox ESR or WebKitGTK (first prompts only).

    measure.py --page build/web/page [--engine chromium] [--starts 10] [--passes 20]

- sizes of the page's files;
- first prompt: milliseconds from the navigation's start until "parametro a:" is in #screen,
  for a first visit (fresh browser profile) and for reloads;
- typed ahead: a number of whole passes typed in one go, key by key, before the program has read
  any of them; the time until the last pass's screen shows, and whether every pass was kept;
- idle: the renderer's processor time and the page's task time while it waits at a prompt;
- slow connection (Chromium's network emulation, 1.6 Mbit/s down and up, 150 ms round trip; a
  first visit in a fresh profile): when the page first shows and announces something (a live
  region with text, or the prompt), the first prompt, and the bytes the server sent for the
  whole first visit (the offline worker's downloads included) until the page is quiet.
"""
import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import web_e2e  # noqa: E402


def first_prompt(page):
    if page.engine == 'chromium':
        return page.evaluate('window.qvTest.firstPrompt')  # seen by the page's own observer
    # Elsewhere no script runs before the page's own: the time just after the test saw the prompt
    # (an upper bound, within one poll of it), measured alike on any version of the page.
    return page.evaluate('performance.now()')


def first_prompts(folder, starts, engine):
    cold, warm = [], []
    for _ in range(starts):
        page = web_e2e.Page(folder, engine)
        try:
            page.open()
            cold.append(first_prompt(page))
            for _ in range(3):
                page.reload()
                page.wait_for(lambda screen, state: screen.text(3) == 'parametro a:', 'the prompt after a reload')
                warm.append(first_prompt(page))
        finally:
            page.close()
    return cold, warm


def typed_ahead(folder, passes):
    """Pass n types a = 1, b = -(n + 1), c = n: its result line names both numbers."""
    page = web_e2e.Page(folder)
    try:
        page.open()
        keys = 'x'.join('1\r-%d\r%d\r' % (n + 1, n) for n in range(1, passes + 1))
        started = time.monotonic()
        page.type(keys)
        typed = time.monotonic()
        screen, _ = page.wait_for(lambda screen, state: 'Esc per finire.' in screen.texts() and
                                  screen.text(5) == 'parametro c: %d' % passes, 'the last pass', timeout=60)
        shown = time.monotonic()
        header = '(x\u00b2-%dx+%d) = ' % (passes + 1, passes)
        kept = (screen.texts()[3:5] == ['parametro a: 1', 'parametro b: -%d' % (passes + 1)] and
                any(row.startswith(header) for row in screen.texts()))
        return len(keys), typed - started, shown - typed, kept
    finally:
        page.close()


def idle(folder, seconds):
    page = web_e2e.Page(folder)
    try:
        page.open()
        time.sleep(1)
        cpu, metrics = page.browser.renderer_cpu_seconds(), page.browser.metrics()
        time.sleep(seconds)
        cpu = page.browser.renderer_cpu_seconds() - cpu
        after = page.browser.metrics()
        return cpu, after['TaskDuration'] - metrics['TaskDuration'], after['ScriptDuration'] - metrics['ScriptDuration']
    finally:
        page.close()


SLOW = {'offline': False, 'latency': 150, 'downloadThroughput': 1600 * 1000 / 8, 'uploadThroughput': 1600 * 1000 / 8}

# The first moment something is shown and announced: a live region (role status, alert or log,
# or aria-live) with visible text, or the prompt.
FIRST_SHOWN = r'''
(() => {
  window.qvShown = null;
  const seen = () => {
    const screen = document.getElementById('screen');
    if (screen && screen.textContent.includes('parametro a:')) return true;
    return Array.from(document.querySelectorAll('[role=status], [role=alert], [aria-live]')).some(
        (region) => region.innerText.trim() !== '');
  };
  const watch = new MutationObserver(() => {
    if (window.qvShown === null && seen()) {
      window.qvShown = performance.now();
      watch.disconnect();
    }
  });
  watch.observe(document, {subtree: true, childList: true, characterData: true, attributes: true});
})();
'''


def slow_first_visit(folder):
    page = web_e2e.Page(folder)
    try:
        page.browser.call('Network.emulateNetworkConditions', SLOW)
        page.browser.call('Page.addScriptToEvaluateOnNewDocument', {'source': FIRST_SHOWN})
        page.open()
        prompt = page.evaluate('window.qvTest.firstPrompt')
        shown = page.evaluate('window.qvShown')
        # Quiet: the offline worker is in charge, and then no request for a whole second.
        page.evaluate('navigator.serviceWorker.ready.then(() => true)')
        count = -1
        while count != len(page.server.requested):
            count = len(page.server.requested)
            time.sleep(1)
        return shown, prompt, page.server.bytes_sent, list(page.server.requested)
    finally:
        page.close()


def describe(values):
    return 'median %.0f ms, min %.0f, max %.0f (%d runs)' % (statistics.median(values), min(values), max(values),
                                                              len(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--page', required=True)
    parser.add_argument('--starts', type=int, default=10)
    parser.add_argument('--passes', type=int, default=20)
    parser.add_argument('--idle-seconds', type=float, default=10)
    parser.add_argument('--engine', choices=web_e2e.ENGINES, default='chromium')
    parser.add_argument('--slow-only', action='store_true', help='only the first visits on a slow connection')
    options = parser.parse_args()
    sizes = {name: os.path.getsize(os.path.join(options.page, name)) for name in sorted(os.listdir(options.page))}
    print('sizes: %s; in all %d bytes' % (sizes, sum(sizes.values())))
    if options.engine == 'chromium':
        visits = [slow_first_visit(options.page) for _ in range(options.starts if options.slow_only else 3)]
        for shown, prompt, sent, requested in visits:
            print('slow connection, first visit: shown and announced at %s ms, first prompt %.0f ms, '
                  '%d bytes sent by the server; requests %s' % ('%.0f' % shown if shown is not None else 'never',
                                                              prompt, sent, requested))
        print('slow connection, first prompt: %s' % describe([prompt for _, prompt, _, _ in visits]))
        if options.slow_only:
            return 0
    cold, warm = first_prompts(options.page, options.starts, options.engine)
    print('%s, first prompt, first visit: %s' % (options.engine, describe(cold)))
    print('%s, first prompt, reload:      %s' % (options.engine, describe(warm)))
    if options.engine != 'chromium':
        return 0
    keys, typing, catching_up, kept = typed_ahead(options.page, options.passes)
    print('typed ahead: %d passes (%d keys) sent in %.2f s; the last pass shown %.0f ms after the last key; '
          'every pass kept in order: %s' % (options.passes, keys, typing, catching_up * 1000, kept))
    cpu, tasks, script = idle(options.page, options.idle_seconds)
    print('idle at a prompt for %g s: renderer processor time %.0f ms, page tasks %.1f ms, script %.1f ms' %
          (options.idle_seconds, cpu * 1000, tasks * 1000, script * 1000))
    return 0


if __name__ == '__main__':
    sys.exit(main())

"""A small DevTools-protocol client: headless Chromium driven over --remote-debugging-pipe.

Messages are JSON texts ended by a NUL byte, written to the browser's descriptor 3 and read
from its descriptor 4; one page target is attached with a flat session.
"""
import fcntl
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

CHROMIUM = '/usr/bin/chromium'
FLAGS = ['--no-sandbox', '--headless', '--disable-gpu', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run', '--no-default-browser-check',
         '--window-size=1024,768', '--remote-debugging-pipe']


class ProtocolError(Exception):
    pass


def chromium_missing():
    return not (os.path.exists(CHROMIUM) and os.access(CHROMIUM, os.X_OK))


class Browser:
    """One headless Chromium on a fresh profile of its own, removed at close; or on the profile
    given, kept at close (a browser quit and started again on it)."""

    def __init__(self, profile=None):
        self.owns_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix='qv-web-profile-')
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def place_pipes():
            # The browser reads commands on descriptor 3 and writes answers on descriptor 4; the
            # ends are first moved out of the way, since either may be 3 or 4 already.
            reading = fcntl.fcntl(to_browser_read, fcntl.F_DUPFD, 10)
            writing = fcntl.fcntl(from_browser_write, fcntl.F_DUPFD, 10)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        self.process = subprocess.Popen([CHROMIUM] + FLAGS + ['--user-data-dir=' + self.profile, 'about:blank'],
                                        preexec_fn=place_pipes, pass_fds=(3, 4),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b''
        self.next_id = 0
        self.events = []
        self.session = None

    def close(self):
        try:
            self.call('Browser.close', timeout=5)
        except Exception:
            pass
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        for descriptor in (self.to_browser, self.from_browser):
            try:
                os.close(descriptor)
            except OSError:
                pass
        if self.owns_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def _read_message(self, deadline):
        while b'\0' not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.from_browser], [], [], left)[0]:
                raise ProtocolError('no answer from the browser in time')
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                raise ProtocolError('the browser closed its end of the pipe')
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b'\0', 1)
        return json.loads(message)

    def call(self, method, params=None, session=True, timeout=30):
        """Sends one command (to the page's session unless session is False) and returns its result."""
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params or {}}
        if session and self.session:
            message['sessionId'] = self.session
        data = json.dumps(message).encode() + b'\0'
        while data:
            data = data[os.write(self.to_browser, data):]
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get('id') == self.next_id:
                if 'error' in answer:
                    raise ProtocolError('%s: %s' % (method, answer['error'].get('message')))
                return answer.get('result', {})
            if 'method' in answer:
                self.events.append(answer)

    def open_page(self):
        target = self.call('Target.createTarget', {'url': 'about:blank'}, session=False)['targetId']
        self.session = self.call('Target.attachToTarget', {'targetId': target, 'flatten': True},
                                 session=False)['sessionId']
        for domain in ('Page', 'Runtime', 'Network', 'Performance'):
            self.call(domain + '.enable')

    def evaluate(self, expression):
        result = self.call('Runtime.evaluate', {'expression': expression, 'returnByValue': True,
                                                'awaitPromise': True})
        if 'exceptionDetails' in result:
            details = result['exceptionDetails']
            raise ProtocolError('%s: %s' % (expression.strip()[:60], details.get('exception', {}).get('description',
                                                                                       details.get('text'))))
        return result['result'].get('value')

    def metrics(self):
        return {m['name']: m['value'] for m in self.call('Performance.getMetrics')['metrics']}

    def renderer_cpu_seconds(self):
        """The processor time of the page's renderer processes (SystemInfo, browser-wide)."""
        info = self.call('SystemInfo.getProcessInfo', session=False)['processInfo']
        return sum(p['cpuTime'] for p in info if p['type'] == 'renderer')

    def requests(self):
        return [e['params']['request']['url'] for e in self.events if e['method'] == 'Network.requestWillBeSent']

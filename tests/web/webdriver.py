"""A small classic WebDriver client (HTTP and JSON): WebKitGTK's MiniBrowser driven by
WebKitWebDriver, on an X display of its own made by xvfb-run.

Keys and clicks are real input actions (POST .../actions); the window is sized so that the page's
viewport has the size asked for.
"""
import json
import os
import shutil
import signal
import socket
import subprocess
import time
import urllib.error
import urllib.request

DRIVER = '/usr/bin/WebKitWebDriver'
MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'


class ProtocolError(Exception):
    pass


def webkit_missing():
    return not all(os.access(path, os.X_OK) for path in (DRIVER, MINIBROWSER)) or not shutil.which('xvfb-run')


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


class Browser:
    """One MiniBrowser in one WebDriver session."""

    def __init__(self, width=1024, height=768):
        port = free_port()
        self.base = 'http://127.0.0.1:%d' % port
        self.session = None
        self.process = subprocess.Popen(['xvfb-run', '--auto-servernum', '--server-args=-screen 0 1600x1200x24',
                                         DRIVER, '--port=%d' % port],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            deadline = time.monotonic() + 30
            while True:
                try:
                    self._request('GET', '/status', timeout=2)
                    break
                except (OSError, ProtocolError):
                    if time.monotonic() > deadline or self.process.poll() is not None:
                        raise ProtocolError('WebKitWebDriver did not start')
                    time.sleep(0.05)
            options = {'binary': MINIBROWSER, 'args': ['--automation']}
            self.session = self._request('POST', '/session', {'capabilities': {'alwaysMatch': {
                'webkitgtk:browserOptions': options}}}, timeout=60)['sessionId']
            self.set_viewport(width, height)
        except Exception:
            self.close()
            raise

    def close(self):
        if self.session:
            try:
                self._request('DELETE', '/session/' + self.session, timeout=10)
            except Exception:
                pass
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()

    def _request(self, method, path, body=None, timeout=30):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={'Content-Type': 'application/json'})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as answer:
                return json.loads(answer.read())['value']
        except urllib.error.HTTPError as error:
            value = json.loads(error.read() or b'{}').get('value', {})
            raise ProtocolError('%s %s: %s: %s' % (method, path, value.get('error'), value.get('message')))

    def call(self, method, path, body=None, timeout=30):
        return self._request(method, '/session/%s%s' % (self.session, path), body, timeout)

    # --- What every engine's client offers the tests ---

    def navigate(self, url):
        self.call('POST', '/url', {'url': url}, timeout=60)

    def reload(self):
        self.call('POST', '/refresh', {}, timeout=60)

    def evaluate(self, expression):
        """The expression's value (awaited when a promise), through JSON."""
        value = self.call('POST', '/execute/async', {
            'script': 'const done = arguments[arguments.length - 1];'
                      '(async () => JSON.stringify(await (%s)))().then(done, (e) => done(JSON.stringify('
                      '{evaluationError: String(e && e.stack || e)})));' % expression, 'args': []})
        value = None if value is None else json.loads(value)
        if isinstance(value, dict) and 'evaluationError' in value:
            raise ProtocolError('%s: %s' % (expression.strip()[:60], value['evaluationError']))
        return value

    def perform(self, actions):
        self.call('POST', '/actions', {'actions': actions})
        self.call('DELETE', '/actions')

    def set_viewport(self, width, height):
        """Sizes the window so that its viewport is width x height (the window adds its own frame)."""
        self.call('POST', '/window/rect', {'width': width, 'height': height})
        inner = self.evaluate('[innerWidth, innerHeight]')
        self.call('POST', '/window/rect', {'width': 2 * width - inner[0], 'height': 2 * height - inner[1]})

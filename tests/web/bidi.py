"""A small WebDriver BiDi client: headless Firefox ESR driven over its own WebSocket
(--remote-debugging-port), with a WebSocket client of the standard library's sockets.

Firefox prints the socket's address on standard error; one session drives the window's one
browsing context. Keys and clicks are real input actions (input.performActions).
"""
import base64
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time

FIREFOX = '/usr/bin/firefox-esr'


class ProtocolError(Exception):
    pass


def firefox_missing():
    return not (os.path.exists(FIREFOX) and os.access(FIREFOX, os.X_OK))


class WebSocket:
    """Text messages over one client WebSocket (RFC 6455): masked frames out, any frames in."""

    def __init__(self, host, port, path, timeout=30):
        self.socket = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.socket.sendall(('GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
                             'Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n' %
                             (path, host, port, key)).encode())
        answer = b''
        while b'\r\n\r\n' not in answer:
            chunk = self.socket.recv(4096)
            if not chunk:
                raise ProtocolError('the browser closed the WebSocket during its handshake')
            answer += chunk
        head, self.buffer = answer.split(b'\r\n\r\n', 1)
        if not head.startswith(b'HTTP/1.1 101'):
            raise ProtocolError('WebSocket handshake refused: %r' % head.split(b'\r\n')[0])

    def close(self):
        try:
            self.socket.close()
        except OSError:
            pass

    def send(self, text):
        self._send_frame(0x1, text.encode())

    def _send_frame(self, opcode, payload):
        header = bytes([0x80 | opcode])
        if len(payload) < 126:
            header += bytes([0x80 | len(payload)])
        elif len(payload) < 1 << 16:
            header += bytes([0x80 | 126]) + struct.pack('!H', len(payload))
        else:
            header += bytes([0x80 | 127]) + struct.pack('!Q', len(payload))
        mask = os.urandom(4)
        masked = bytes(byte ^ mask[i % 4] for i, byte in enumerate(payload))
        self.socket.sendall(header + mask + masked)

    def _read(self, count, deadline):
        while len(self.buffer) < count:
            left = deadline - time.monotonic()
            if left <= 0:
                raise ProtocolError('no message from the browser in time')
            self.socket.settimeout(left)
            try:
                chunk = self.socket.recv(1 << 16)
            except socket.timeout:
                raise ProtocolError('no message from the browser in time')
            if not chunk:
                raise ProtocolError('the browser closed the WebSocket')
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def receive(self, deadline):
        """The next text message, its fragments joined; answers pings on the way."""
        message = b''
        while True:
            first, second = self._read(2, deadline)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack('!H', self._read(2, deadline))[0]
            elif length == 127:
                length = struct.unpack('!Q', self._read(8, deadline))[0]
            mask = self._read(4, deadline) if second & 0x80 else None
            payload = self._read(length, deadline)
            if mask:
                payload = bytes(byte ^ mask[i % 4] for i, byte in enumerate(payload))
            opcode = first & 0x0F
            if opcode == 0x8:
                raise ProtocolError('the browser closed the WebSocket')
            if opcode == 0x9:
                self._send_frame(0xA, payload)
                continue
            if opcode in (0x0, 0x1):
                message += payload
                if first & 0x80:
                    return message.decode()


class Browser:
    """One headless Firefox with a fresh profile (removed at close) or the profile given (kept),
    one BiDi session, its first browsing context."""

    def __init__(self, width=1024, height=768, profile=None):
        self.owns_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix='qv-web-firefox-')
        self.process = subprocess.Popen([FIREFOX, '--headless', '--no-remote', '--profile', self.profile,
                                         '--remote-debugging-port=0', '--window-size=%d,%d' % (width, height),
                                         'about:blank'],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        start_new_session=True)
        self.socket = None
        self.next_id = 0
        self.events = []
        try:
            host, port = self._listening_address(time.monotonic() + 60)
            self.socket = WebSocket(host, port, '/session')
            self.call('session.new', {'capabilities': {'alwaysMatch': {'acceptInsecureCerts': True}}})
            # Errors that the page's scripts throw come as log entries of type "javascript".
            self.call('session.subscribe', {'events': ['log.entryAdded']})
            self.context = self.call('browsingContext.getTree', {})['contexts'][0]['context']
            self.set_viewport(width, height)
        except Exception:
            self.close()
            raise

    def _listening_address(self, deadline):
        # Firefox names the address on standard error, among other lines; the rest is drained.
        lines = []
        while time.monotonic() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            lines.append(line)
            found = re.search(rb'WebDriver BiDi listening on ws://([\d.]+):(\d+)', line)
            if found:
                threading.Thread(target=self._drain, daemon=True).start()
                return found.group(1).decode(), int(found.group(2))
        raise ProtocolError('Firefox named no WebDriver BiDi address: %r' % b''.join(lines[-5:]))

    def _drain(self):
        try:
            while self.process.stderr.read(1 << 16):
                pass
        except (OSError, ValueError):
            pass

    def close(self):
        if self.socket:
            try:
                self.call('browser.close', {}, timeout=5)
            except Exception:
                pass
            self.socket.close()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, 9)
            self.process.wait()
        if self.owns_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def call(self, method, params, timeout=30):
        self.next_id += 1
        self.socket.send(json.dumps({'id': self.next_id, 'method': method, 'params': params}))
        deadline = time.monotonic() + timeout
        while True:
            answer = json.loads(self.socket.receive(deadline))
            if answer.get('id') == self.next_id:
                if answer.get('type') == 'error':
                    raise ProtocolError('%s: %s: %s' % (method, answer.get('error'), answer.get('message')))
                return answer.get('result', {})
            if answer.get('type') == 'event':
                self.events.append(answer)

    # --- What every engine's client offers the tests ---

    def thrown(self):
        """The errors the page's scripts threw so far."""
        self.evaluate('0')  # collects the events sent so far
        return [e['params'].get('text') for e in self.events
                if e.get('method') == 'log.entryAdded' and e['params'].get('type') == 'javascript']

    def navigate(self, url):
        self.call('browsingContext.navigate', {'context': self.context, 'url': url, 'wait': 'complete'}, timeout=60)

    def reload(self):
        self.call('browsingContext.reload', {'context': self.context, 'wait': 'complete'}, timeout=60)

    def evaluate(self, expression):
        """The expression's value (awaited when a promise), through JSON."""
        result = self.call('script.evaluate', {
            'expression': '(async () => JSON.stringify(await (%s)))()' % expression,
            'target': {'context': self.context}, 'awaitPromise': True, 'resultOwnership': 'none'})
        if result.get('type') == 'exception':
            details = result.get('exceptionDetails', {})
            raise ProtocolError('%s: %s' % (expression.strip()[:60], details.get('text')))
        value = result['result'].get('value')
        return None if value is None else json.loads(value)

    def perform(self, actions):
        self.call('input.performActions', {'context': self.context, 'actions': actions})

    def set_viewport(self, width, height):
        self.call('browsingContext.setViewport', {'context': self.context,
                                                  'viewport': {'width': width, 'height': height}})

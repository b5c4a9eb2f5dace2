"""xterm.js, headless under node, as a terminal for the end-to-end tests: a command runs on a
real pseudo-terminal whose output xterm.js takes, and whose input gets the keys typed and
xterm.js's own answers to the program's queries.

    terminal = XtermTerminal(['/bin/sh', '-c', command], environment)
    terminal.send(b'1\\r')
    dump = terminal.dump()   # {'screen': rows of [char, fg, bg], 'cursor': [x, y], 'scrollback': [...]}
"""
import base64
import fcntl
import json
import os
import shutil
import struct
import subprocess
import termios
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, 'xterm', 'terminal.js')
MODULE = os.path.join(HERE, 'xterm', 'node_modules', '@xterm', 'headless')


def missing():
    """Why xterm.js cannot run here, or None."""
    if shutil.which('node') is None:
        return 'node is missing'
    if not os.path.isdir(MODULE):
        return '@xterm/headless is missing (scripts/install-test-dependencies.sh installs it)'
    return None


class XtermTerminal:
    def __init__(self, command, environment, columns=80, rows=25, erase_pushes_rows=False):
        self.master, slave = os.openpty()
        self.tty_name = os.ttyname(slave)
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack('HHHH', rows, columns, 0, 0))
        arguments = ['node', SCRIPT, str(columns), str(rows)] + (['vte'] if erase_pushes_rows else [])
        self.node = subprocess.Popen(arguments, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, env=environment,
                                        start_new_session=True,
                                        preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.replies = {}
        self.replied = threading.Condition()
        self.next_id = 0
        self.node_lock = threading.Lock()
        threading.Thread(target=self._program_to_terminal, daemon=True).start()
        threading.Thread(target=self._terminal_to_program, daemon=True).start()

    def _tell_node(self, line):
        with self.node_lock:
            try:
                self.node.stdin.write(line.encode() + b'\n')
                self.node.stdin.flush()
            except (BrokenPipeError, ValueError):
                pass

    def _program_to_terminal(self):
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            self._tell_node('write ' + base64.b64encode(data).decode())

    def _terminal_to_program(self):
        for line in self.node.stdout:
            message = json.loads(line)
            if 'answer' in message:
                try:
                    os.write(self.master, base64.b64decode(message['answer']))
                except OSError:
                    pass
            else:
                with self.replied:
                    self.replies[message['dump']] = message
                    self.replied.notify_all()

    def send(self, data):
        """Bytes typed on the keyboard."""
        os.write(self.master, data)

    def dump(self, timeout=10):
        self.next_id += 1
        key = str(self.next_id)
        self._tell_node('dump ' + key)
        with self.replied:
            if not self.replied.wait_for(lambda: key in self.replies, timeout):
                raise TimeoutError('xterm.js did not answer')
            return self.replies.pop(key)

    def close(self):
        try:
            os.killpg(self.process.pid, 9)
        except OSError:
            pass
        self.process.wait()
        os.close(self.master)
        self.node.stdin.close()
        self.node.wait()

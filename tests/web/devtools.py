"""Headless Chromium driven through its DevTools protocol, with a small
WebSocket client of the standard library's own, and a server for a folder
of pages on 127.0.0.1."""
import base64
import functools
import http.server
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
import urllib.request


class WebSocket:
    """The client side of RFC 6455: text frames out (masked), frames in."""

    def __init__(self, url):
        assert url.startswith('ws://')
        hostport, _, path = url[len('ws://'):].partition('/')
        host, _, port = hostport.partition(':')
        self.sock = socket.create_connection((host, int(port)))
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(('GET /%s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
                           'Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n'
                           % (path, hostport, key)).encode())
        head = b''
        while b'\r\n\r\n' not in head:
            chunk = self.sock.recv(1)
            if not chunk:
                raise ConnectionError('the browser closed the connection during the handshake')
            head += chunk
        if b' 101 ' not in head.split(b'\r\n')[0]:
            raise ConnectionError('no WebSocket upgrade: ' + head.decode(errors='replace'))

    def send(self, text):
        data = text.encode()
        n = len(data)
        header = bytes([0x81])
        if n < 126:
            header += bytes([0x80 | n])
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack('>H', n)
        else:
            header += bytes([0x80 | 127]) + struct.pack('>Q', n)
        mask = os.urandom(4)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _read(self, n):
        buf = bytearray()
        while len(buf) < n:
            chunk = self.sock.recv(n - len(buf))
            if not chunk:
                raise ConnectionError('the browser closed the connection')
            buf += chunk
        return bytes(buf)

    def receive(self):
        message = b''
        while True:
            b0, b1 = self._read(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack('>H', self._read(2))[0]
            elif n == 127:
                n = struct.unpack('>Q', self._read(8))[0]
            payload = self._read(n)
            opcode = b0 & 0x0F
            if opcode == 8:
                raise ConnectionError('the browser closed the connection')
            if opcode in (0, 1, 2):
                message += payload
                if b0 & 0x80:
                    return message.decode()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{'.wasm': 'application/wasm'})

    def log_message(self, *args):
        pass


def serve(folder):
    """Serves folder on 127.0.0.1; returns the server (its port in server_port)."""
    handler = functools.partial(_QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Browser:
    """One headless Chromium with one page; console errors and uncaught
    exceptions collected in errors."""

    def __init__(self, chromium='chromium', extra_args=()):
        self.profile = tempfile.mkdtemp(prefix='skyvex-chromium-')
        self.proc = subprocess.Popen(
            [chromium, '--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
             '--no-default-browser-check', '--remote-debugging-port=0', '--remote-debugging-address=127.0.0.1',
             '--user-data-dir=' + self.profile, *extra_args, 'about:blank'],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, 'DevToolsActivePort')
        deadline = time.time() + 60
        while not (os.path.exists(port_file) and open(port_file).read().count('\n') >= 1):
            if time.time() > deadline or self.proc.poll() is not None:
                self.close()
                raise RuntimeError('chromium did not start its DevTools server')
            time.sleep(0.05)
        port = int(open(port_file).read().split('\n')[0])
        targets = json.load(urllib.request.urlopen('http://127.0.0.1:%d/json/list' % port))
        page = next(t for t in targets if t['type'] == 'page')
        self.ws = WebSocket(page['webSocketDebuggerUrl'])
        self.next_id = 0
        self.errors = []
        self.events = []
        for domain in ('Runtime', 'Log', 'Page'):
            self.call(domain + '.enable')

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _note(self, message):
        method, params = message.get('method'), message.get('params', {})
        self.events.append(message)
        if method == 'Runtime.consoleAPICalled' and params['type'] == 'error':
            self.errors.append(' '.join(str(a.get('value', a.get('description', ''))) for a in params['args']))
        elif method == 'Runtime.exceptionThrown':
            details = params['exceptionDetails']
            self.errors.append(details.get('exception', {}).get('description', details.get('text', '')))
        elif method == 'Log.entryAdded' and params['entry']['level'] == 'error':
            self.errors.append(params['entry']['text'] + ' ' + params['entry'].get('url', ''))

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({'id': my_id, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.ws.receive())
            if message.get('id') == my_id:
                if 'error' in message:
                    raise RuntimeError('%s: %s' % (method, message['error']))
                return message['result']
            self._note(message)

    def evaluate(self, expression):
        """The value of a JavaScript expression (awaited when a promise)."""
        result = self.call('Runtime.evaluate', expression=expression, returnByValue=True, awaitPromise=True)
        if 'exceptionDetails' in result:
            raise RuntimeError('%s: %s' % (expression, result['exceptionDetails']))
        return result['result'].get('value')

    def open(self, url, timeout=60):
        """Loads url and waits for its load event: from then on every
        expression sees the new page, never the one before."""
        del self.events[:]
        self.call('Page.navigate', url=url)
        deadline = time.time() + timeout
        while not any(e.get('method') == 'Page.loadEventFired' for e in self.events):
            if time.time() > deadline:
                raise RuntimeError('the page did not load: ' + url)
            self._note(json.loads(self.ws.receive()))

    def wait_for(self, expression, timeout):
        """Polls until the expression is true; its last value. While the
        page is still loading, an expression that throws counts as false."""
        deadline = time.time() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except RuntimeError:
                value = None
            if value or time.time() > deadline:
                return value
            time.sleep(0.1)

    def key(self, kind, code, key, vk, repeat=False, modifiers=0):
        """A key event as a real keyboard gives it: kind keyDown or keyUp."""
        self.call('Input.dispatchKeyEvent', type=kind, code=code, key=key, windowsVirtualKeyCode=vk,
                  autoRepeat=repeat, modifiers=modifiers)

"""The browser build in headless Chromium: the page starts with no error
and the console pane's start-up lines; a fixed-step run ends with the
title of its exit status and the canvas holding, byte for byte, the
picture the headless runner captures of the same frame; a key before Caps
Lock ends the program, P pauses it; a bad address parameter is reported
and the defaults used; the maths functions give the game the same values
as on the desktop.

usage: web_page_test.py BUILD_WEB_DIR SKYVEX_RUN SKYVEX_MATHS [CHROMIUM]"""
import base64
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

TIMEOUT = 120  # seconds for a page to end, on a busy machine


def read_png_rgb(path):
    """An 8-bit RGB PNG (as writePng makes them): width, height, bytes R, G, B."""
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    at, idat = 8, b''
    while at < len(data):
        n, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert (depth, colour, interlace) == (8, 2, 0), 'not an 8-bit RGB PNG: ' + path
        elif kind == b'IDAT':
            idat += body
        at += 12 + n
    raw = zlib.decompress(idat)
    stride = width * 3
    out = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += row
        prev = row
    return width, height, bytes(out)


# The canvas's pixels as bytes R, G, B (its alpha is always 255).
CANVAS_RGB = """(() => {
  const c = document.getElementById('display');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const rgb = new Uint8Array(c.width * c.height * 3);
  let opaque = true;
  for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
    rgb[j] = d[i]; rgb[j + 1] = d[i + 1]; rgb[j + 2] = d[i + 2];
    opaque = opaque && d[i + 3] === 255;
  }
  let s = '';
  for (let i = 0; i < rgb.length; i += 32768) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 32768));
  return {width: c.width, height: c.height, opaque: opaque, rgb: btoa(s)};
})()"""

SOME_FRAMES = 'new Promise((r) => setTimeout(r, 200))'
ENDED = "document.title.startsWith('Skyvex: exit') && document.title"
PANE = "document.getElementById('console').textContent"


def run_page(browser, url):
    """Opens url and waits for the program to end; its title."""
    browser.open(url)
    return browser.wait_for(ENDED, TIMEOUT)


def main():
    build_web, runner, maths = sys.argv[1], sys.argv[2], sys.argv[3]
    chromium = sys.argv[4] if len(sys.argv) > 4 else 'chromium'
    server = devtools.serve(build_web)
    base = 'http://127.0.0.1:%d/skyvex.html' % server.server_port
    failures = []

    def check(ok, what):
        print(('ok   ' if ok else 'FAIL ') + what)
        if not ok:
            failures.append(what)

    with devtools.Browser(chromium) as browser:
        # Start-up: the console pane's lines, nothing wrong in the page.
        browser.open(base)
        pane = browser.wait_for(PANE + ".includes('Hit Caps to gain keyboard usage') && " + PANE, TIMEOUT)
        check(bool(pane), 'the console pane shows the start-up lines')
        check(browser.errors == [], 'no error in the browser console at start-up: %s' % browser.errors)

        # A fixed-step run against the runner's capture of its last frame.
        with tempfile.TemporaryDirectory(prefix='skyvex-web-') as captures:
            for query, runner_args in [
                ('seed=7&step_ms=16&frames=201', []),
                ('seed=7&step_ms=16&frames=201&resolution=1001x751', ['--resolution', '1001x751']),
            ]:
                del browser.errors[:]
                title = run_page(browser, base + '?' + query)
                check(title == 'Skyvex: exit 0', '%s ends with the title "Skyvex: exit 0" (%r)' % (query, title))
                check(browser.errors == [], '%s: no error in the browser console: %s' % (query, browser.errors))
                folder = os.path.join(captures, str(len(runner_args)))
                subprocess.run([runner, '--frames', '201', '--seed', '7', '--capture', folder,
                                '--capture-every', '201', *runner_args],
                               check=True, stdout=subprocess.DEVNULL)
                width, height, want = read_png_rgb(os.path.join(folder, 'frame-000201.png'))
                got = browser.evaluate(CANVAS_RGB)
                check((got['width'], got['height']) == (width, height),
                      '%s: the canvas is %dx%d as the capture (%dx%d)' % (query, got['width'], got['height'],
                                                                          width, height))
                pixels = base64.b64decode(got['rgb'])
                differ = sum(1 for i in range(0, min(len(pixels), len(want)), 3) if pixels[i:i + 3] != want[i:i + 3])
                check(got['opaque'] and pixels == want,
                      '%s: the canvas equals the runner\'s frame 201 (%d pixels differ)' % (query, differ))

        # Keys as the desktop has them: any key but Caps Lock before it
        # ends the program.
        del browser.errors[:]
        browser.open(base + '?seed=7')
        browser.wait_for(PANE + ".includes('Hit Caps')", TIMEOUT)
        browser.wait_for("document.getElementById('display').width > 0", TIMEOUT)
        browser.key('keyDown', 'KeyT', 't', ord('T'))
        title = browser.wait_for(ENDED, 30)
        check(title == 'Skyvex: exit 0', 'T before Caps Lock ends the program (%r)' % title)

        # After Caps Lock, P pauses: the picture stands still.
        browser.open(base + '?seed=7&step_ms=16')
        browser.wait_for(PANE + ".includes('Hit Caps')", TIMEOUT)
        # Each key held for a few frames, as a hand would.
        for code, key, vk in (('CapsLock', 'CapsLock', 0x14), ('KeyP', 'p', ord('P'))):
            browser.key('keyDown', code, key, vk)
            browser.evaluate(SOME_FRAMES)
            browser.key('keyUp', code, key, vk)
            browser.evaluate(SOME_FRAMES)
        paused = browser.wait_for(PANE + ".includes('Paused') && " + PANE, 30)
        check(bool(paused), 'P after Caps Lock says Paused on the console pane')
        first = browser.evaluate(CANVAS_RGB)['rgb']
        browser.evaluate(SOME_FRAMES)
        check(browser.evaluate(CANVAS_RGB)['rgb'] == first, 'paused, two pictures some frames apart are the same')
        check(browser.errors == [], 'no error in the browser console with keys: %s' % browser.errors)

        # A bad value in the address: the settings file's report, the default size.
        browser.open(base + '?resolution=99999x1&frames=5&seed=banana')
        title = browser.wait_for(ENDED, TIMEOUT)
        pane = browser.evaluate(PANE)
        check(title == 'Skyvex: exit 0', 'resolution=99999x1 and seed=banana: the page runs on (%r)' % title)
        check('resolution' in pane and 'line ignored' in pane, 'the bad resolution is reported on the pane')
        check('seed=banana' in pane, 'the bad seed is reported on the pane')
        size = browser.evaluate("[document.getElementById('display').width, document.getElementById('display').height]")
        check(size == [640, 480], 'the display is 640 x 480 (%s)' % size)

        # The game's values of sin, cos, atan and asin: the browser's C
        # library against the desktop's, over the inputs the game uses.
        want = subprocess.run([maths], check=True, stdout=subprocess.PIPE, text=True).stdout.split('\n')[:-1]
        browser.open(base.replace('skyvex.html', 'skyvex-maths.html'))
        deadline_lines = []
        for _ in range(600):
            deadline_lines = [str(a.get('value')) for e in browser.events
                              if e.get('method') == 'Runtime.consoleAPICalled'
                              for a in e['params']['args'] if str(a.get('value', '')).startswith(('sin', 'cos', 'atan', 'asin'))]
            if len(deadline_lines) >= len(want):
                break
            browser.evaluate('new Promise((r) => setTimeout(r, 100))')
        got = deadline_lines[-len(want):]
        for w, g in zip(want, got + [''] * len(want)):
            name = w.split()[0]
            check(w.split()[2] == (g.split() + ['', '', ''])[2], '%s: the game keeps the same values (%s / %s)' % (name, w, g))
            print('     %s: the library\'s own results %s' % (name, 'agree' if w == g else 'differ in the last bits'))

    if failures:
        print('%d check(s) failed' % len(failures))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())

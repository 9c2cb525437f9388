"""The browser build in headless Chromium: the page starts with no error
and the console pane's start-up lines, and a fixed-step run ends with the
title of its exit status and the canvas holding, byte for byte, the
picture the headless runner captures of the same frame.

usage: web_page_test.py BUILD_WEB_DIR SKYVEX_RUN [CHROMIUM]"""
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

ENDED = "document.title.startsWith('Skyvex: exit') && document.title"
PANE = "document.getElementById('console').textContent"


def run_page(browser, url):
    """Opens url and waits for the program to end; its title."""
    browser.open(url)
    return browser.wait_for(ENDED, TIMEOUT)


def main():
    build_web, runner = sys.argv[1], sys.argv[2]
    chromium = sys.argv[3] if len(sys.argv) > 3 else 'chromium'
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

    if failures:
        print('%d check(s) failed' % len(failures))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())

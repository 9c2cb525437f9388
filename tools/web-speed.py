#!/usr/bin/env python3
"""The browser build's speed against the desktop's on one thread: frames
per second of the same fixed-step run (seed 7, 16 ms steps, no wait for
the display's refresh) in headless Chromium and in skyvex-run --threads 1
(8 for the threaded module),
in pairs, browser and desktop in turn; per module and size, the median
ratio with its smallest and largest. Also the page's size and the time to
its first picture.

usage: web-speed.py BUILD_WEB_DIR SKYVEX_RUN [PAIRS [FRAMES]]"""
import gzip
import os
import re
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import devtools  # noqa: E402

# The module, the desktop's pixel loops that are its own (the SIMD and
# threaded modules run the SSE2 loops on WebAssembly's vectors) and the
# desktop's drawing threads that match it (the threaded module draws on 8
# where the browser says it has as many processors).
MODULES = [('simd', 'sse2', 1), ('plain', 'plain', 1), ('threads', 'sse2', 8)]
SIZES = ['640x480', '1280x960']
ENDED = "document.title.startsWith('Skyvex: exit') && Module.page.timing"


def page_fps(browser, base, module, size, frames):
    browser.open('%s?seed=7&step_ms=16&frames=%d&vsync=no&resolution=%s&module=%s' % (base, frames, size, module))
    t = browser.wait_for(ENDED, 600)
    return (t['pictures'] - 1) * 1000.0 / (t['ended'] - t['firstPicture']), t['firstPicture']


def native_fps(runner, size, frames, loops, threads):
    env = dict(os.environ, SKYVEX_CPU=loops) if loops else os.environ
    err = subprocess.run([runner, '--threads', str(threads), '--timing', '--frames', str(frames), '--seed', '7',
                          '--resolution', size], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, check=True).stderr
    return float(re.search(r'timing .* fps=([0-9.]+)', err).group(1))


def spread(values):
    return '%.3g (%.3g to %.3g)' % (statistics.median(values), min(values), max(values))


def main():
    build_web, runner = sys.argv[1], sys.argv[2]
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    frames = int(sys.argv[4]) if len(sys.argv) > 4 else 2000
    server = devtools.serve(build_web)
    base = 'http://127.0.0.1:%d/skyvex.html' % server.server_port
    print('| module | size | desktop threads | browser fps | desktop fps, same loops | ratio | desktop fps, best loops | ratio |')
    print('|---|---|---|---|---|---|---|---|')
    starts = []
    with devtools.Browser() as browser:
        for module, loops, threads in MODULES:
            for size in SIZES:
                web, same, best = [], [], []
                for _ in range(pairs):
                    fps, first = page_fps(browser, base, module, size, frames)
                    web.append(fps)
                    starts.append(first)
                    same.append(native_fps(runner, size, frames, loops, threads))
                    best.append(native_fps(runner, size, frames, None, threads))
                print('| %s | %s | %d | %s | %s | %s | %s | %s |' % (
                    module, size, threads, spread(web), spread(same), spread([w / n for w, n in zip(web, same)]),
                    spread(best), spread([w / n for w, n in zip(web, best)])))
    print()
    print('time to the first picture (ms from the page\'s start): %s' % spread(starts))
    for folder, names in (('', ['skyvex.html', 'skyvex.js', 'skyvex.wasm', 'skyvex.data']),
                          ('plain', ['skyvex.js', 'skyvex.wasm', 'skyvex.data']),
                          ('threads', ['skyvex.js', 'skyvex.worker.js', 'skyvex.wasm', 'skyvex.data'])):
        raw = packed = 0
        for name in names:
            data = open(os.path.join(build_web, folder, name), 'rb').read()
            raw += len(data)
            packed += len(gzip.compress(data, 9))
        print('%s module%s: %d bytes, %d gzip-compressed' % (folder or 'SIMD', '' if folder else ' and the page', raw, packed))


if __name__ == '__main__':
    main()

"""The browser build in headless Chromium: the page starts with no error
and the console pane's start-up lines; a fixed-step run ends with the
title of its exit status and the canvas holding, byte for byte, the
picture the headless runner captures of the same frame, on the SIMD module
and on the plain one; a key before Caps Lock ends the program; Caps Lock,
Y and held arrows give the runner's picture of the same keys at the same
frames (the page keeps a record of them); P pauses; the pointer is held
only under the desktop's rules; the sound plays after a gesture and Alt+M
silences it; Alt+S downloads the picture, Alt+Enter puts it at full
screen; a game pad plugged in steers as the runner's joystick does; a bad
address parameter is reported and the defaults used; the maths functions
give the game the same values as on the desktop.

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


def canvas_pixels(browser):
    """The canvas's size and pixels (bytes R, G, B); None when not all opaque."""
    got = browser.evaluate(CANVAS_RGB)
    return got['width'], got['height'], base64.b64decode(got['rgb']) if got['opaque'] else None


def runner_frame(runner, folder, frames, args):
    """The picture skyvex-run draws at its last frame: width, height, bytes R, G, B."""
    subprocess.run([runner, '--frames', str(frames), '--seed', '7', '--capture', folder,
                    '--capture-every', str(frames), *args], check=True, stdout=subprocess.DEVNULL)
    return read_png_rgb(os.path.join(folder, 'frame-%06d.png' % frames))


def differing(a, b):
    return sum(1 for i in range(0, min(len(a), len(b)), 3) if a[i:i + 3] != b[i:i + 3])


# The keys the tests press: DevTools' code and key, the virtual-key code,
# and skyvex-run's name.
KEYS = {
    'caps': ('CapsLock', 'CapsLock', 0x14), 'p': ('KeyP', 'p', ord('P')), 'y': ('KeyY', 'y', ord('Y')),
    'j': ('KeyJ', 'j', ord('J')), 't': ('KeyT', 't', ord('T')), 'm': ('KeyM', 'm', ord('M')),
    's': ('KeyS', 's', ord('S')), 'enter': ('Enter', 'Enter', 0x0D), 'space': ('Space', ' ', 0x20),
    'up': ('ArrowUp', 'ArrowUp', 0x26), 'left': ('ArrowLeft', 'ArrowLeft', 0x25), 'v': ('KeyV', 'v', ord('V')),
}
RUNNER_NAMES = {vk: name for name, (_, _, vk) in KEYS.items()}
ALT = 1  # DevTools' modifier bit


def press(browser, name, hold=SOME_FRAMES, modifiers=0):
    """A key held for a few frames, as a hand would, then some frames more."""
    code, key, vk = KEYS[name]
    browser.key('keyDown', code, key, vk, modifiers=modifiers)
    browser.evaluate(hold)
    browser.key('keyUp', code, key, vk, modifiers=modifiers)
    browser.evaluate(SOME_FRAMES)


def alt(browser, name):
    """Alt+NAME, Alt pressed first and let go last."""
    browser.key('keyDown', 'AltLeft', 'Alt', 0x12, modifiers=ALT)
    press(browser, name, modifiers=ALT)
    browser.key('keyUp', 'AltLeft', 'Alt', 0x12)


def runner_keys(seen, leave_out=()):
    """The page's record of the keys ([frame, down, key]) as skyvex-run's
    --key (a key the game takes once), --hold (a key held down) and --tap
    (pressed and let go before the same frame)."""
    args, down_at = [], {}
    for frame, down, vk in seen:
        if down:
            down_at[vk] = frame
            continue
        name = RUNNER_NAMES[vk]
        first = down_at.pop(vk)
        if name in leave_out:
            continue
        if frame == first:
            args += ['--tap', '%d:%s' % (first, name)]
        elif name in ('up', 'left', 'space'):
            args += ['--hold', '%d-%d:%s' % (first, frame - 1, name)]
        else:
            args += ['--key', '%d:%s' % (first, name)]
    return args


def click(browser):
    for kind in ('mousePressed', 'mouseReleased'):
        browser.call('Input.dispatchMouseEvent', type=kind, x=50, y=80, button='left', clickCount=1)
    browser.evaluate(SOME_FRAMES)


POINTER_HELD = "document.pointerLockElement === document.getElementById('display')"
SOUND = 'Module.page.soundCounts()'

# A game pad the page's tests plug in: the Gamepad API's standard layout,
# the left stick to the right and up, A held.
FAKE_PAD = """(() => {
  window.testPad = null;
  navigator.getGamepads = () => [window.testPad];
  window.plugTestPad = () => {
    const buttons = [];
    for (let b = 0; b < 17; b++) buttons.push({pressed: b === 0, touched: b === 0, value: b === 0 ? 1 : 0});
    window.testPad = {id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
                      axes: [0.5, -0.25, 0, 0], buttons: buttons};
  };
})()"""
# What skyvex-run's --joy gives for it: X, Y, Z at its end (as no Z at
# all does to the game), button 1.
PAD_AS_RUNNER = '49152,24576,65535,1'


def main():
    build_web, runner, maths = sys.argv[1], sys.argv[2], sys.argv[3]
    chromium = sys.argv[4] if len(sys.argv) > 4 else 'chromium'
    server = devtools.serve(build_web)
    base = 'http://127.0.0.1:%d/skyvex.html' % server.server_port
    failures = []
    work = tempfile.TemporaryDirectory(prefix='skyvex-web-')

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
        check(browser.evaluate('Module.moduleName') == 'simd', 'this browser gets the SIMD module')

        # A browser without WebAssembly SIMD (its check refusing every
        # module): the plain module, and a line on the pane saying so.
        script = browser.call('Page.addScriptToEvaluateOnNewDocument',
                              source='WebAssembly.validate = () => false;')['identifier']
        browser.open(base + '?seed=7&step_ms=16&frames=5')
        title = browser.wait_for(ENDED, TIMEOUT)
        browser.call('Page.removeScriptToEvaluateOnNewDocument', identifier=script)
        check(title == 'Skyvex: exit 0' and browser.evaluate('Module.moduleName') == 'plain',
              'without SIMD the page runs the plain module (%r)' % title)
        check('no WebAssembly SIMD' in browser.evaluate(PANE), 'and says so on the pane')

        # A fixed-step run against the runner's capture of its last frame,
        # on each module (the threaded one with as many drawing threads as
        # the browser says it has processors, at most 8).
        for module in ('simd', 'plain', 'threads'):
            for query, runner_args in [
                ('seed=7&step_ms=16&frames=201', []),
                ('seed=7&step_ms=16&frames=201&resolution=1001x751', ['--resolution', '1001x751']),
            ]:
                query += '&module=' + module
                del browser.errors[:]
                title = run_page(browser, base + '?' + query)
                check(title == 'Skyvex: exit 0', '%s ends with the title "Skyvex: exit 0" (%r)' % (query, title))
                check(browser.evaluate('Module.moduleName') == module, '%s runs the %s module' % (query, module))
                check(browser.errors == [], '%s: no error in the browser console: %s' % (query, browser.errors))
                folder = os.path.join(work.name, 'capture-%s-%d' % (module, len(runner_args)))
                want = runner_frame(runner, folder, 201, runner_args)
                got = canvas_pixels(browser)
                check(got[:2] == want[:2], '%s: the canvas is %dx%d as the capture (%dx%d)' % (query, *got[:2], *want[:2]))
                check(got[2] == want[2], '%s: the canvas equals the runner\'s frame 201 (%d pixels differ)'
                      % (query, differing(got[2] or b'', want[2])))

        # Keys as the desktop has them: any key but Caps Lock before it
        # ends the program.
        del browser.errors[:]
        browser.open(base + '?seed=7')
        browser.wait_for(PANE + ".includes('Hit Caps')", TIMEOUT)
        browser.wait_for("document.getElementById('display').width > 0", TIMEOUT)
        browser.key('keyDown', 'KeyT', 't', ord('T'))
        title = browser.wait_for(ENDED, 30)
        check(title == 'Skyvex: exit 0', 'T before Caps Lock ends the program (%r)' % title)

        # Caps Lock, Y and held arrows: the run the runner makes of the same
        # keys at the same frames, and another picture than without the arrows.
        browser.open(base + '?seed=7&step_ms=16&frames=400')
        browser.wait_for(PANE + ".includes('Hit Caps')", TIMEOUT)
        pressed = ('caps', 'y', 'up', 'left')
        for name in pressed:
            press(browser, name, hold='new Promise((r) => setTimeout(r, 400))')
        title = browser.wait_for(ENDED, TIMEOUT)
        seen = browser.evaluate('Module.page.keysSeen')
        got_keys = [RUNNER_NAMES.get(vk, hex(vk)) for _, down, vk in seen if down]
        check(got_keys == list(pressed), 'the program gets the keys pressed, with their codes: %s' % got_keys)
        check(title == 'Skyvex: exit 0' and 'Piloting' in browser.evaluate(PANE),
              'Caps Lock, Y and arrows: the page pilots a ship and ends at frame 400 (%r)' % title)
        if got_keys == list(pressed):
            got = canvas_pixels(browser)[2]
            keys = runner_keys(seen)
            want = runner_frame(runner, os.path.join(work.name, 'keys'), 400, keys)[2]
            check(got == want, 'keys at frames %s: the canvas equals the runner\'s with the same keys '
                  '(%d pixels differ)' % (' '.join(keys), differing(got or b'', want)))
            without = runner_frame(runner, os.path.join(work.name, 'no-arrows'), 400,
                                   runner_keys(seen, ('up', 'left')))[2]
            check(without != want, 'the held arrows change the picture')

        # After Caps Lock, P pauses: the picture stands still. With
        # crosshair=yes, V's cockpit view has the crosshair over the canvas.
        browser.open(base + '?seed=7&step_ms=16&crosshair=yes')
        browser.wait_for(PANE + ".includes('Hit Caps')", TIMEOUT)
        check(browser.evaluate("document.getElementById('overlay-crosshair').hidden") is True,
              'no crosshair in the chase view')
        press(browser, 'caps')
        press(browser, 'v')
        press(browser, 'p')
        paused = browser.wait_for(PANE + ".includes('Paused') && " + PANE, 30)
        check(bool(paused), 'P after Caps Lock says Paused on the console pane')
        check(browser.evaluate("document.getElementById('overlay-crosshair').hidden") is False,
              'crosshair=yes: the crosshair over the cockpit view')
        first = browser.evaluate(CANVAS_RGB)['rgb']
        browser.evaluate(SOME_FRAMES)
        check(browser.evaluate(CANVAS_RGB)['rgb'] == first, 'paused, two pictures some frames apart are the same')
        check(browser.errors == [], 'no error in the browser console with keys: %s' % browser.errors)

        # The pointer: held after a click only after Caps Lock, while not
        # paused and while the display has the focus.
        browser.open(base + '?seed=7')
        browser.wait_for(PANE + ".includes('Hit Caps')", TIMEOUT)
        browser.wait_for("document.getElementById('display').width > 0", TIMEOUT)
        steps = [
            ('before Caps Lock, a click', [click], False),
            ('after Caps Lock, a click', [lambda b: press(b, 'caps'), click], True),
            ('paused', [lambda b: press(b, 'p')], False),
            ('paused, a click', [click], False),
            ('resumed, a click', [lambda b: press(b, 'p'), click], True),
            ('the page without the focus', [lambda b: b.evaluate("window.dispatchEvent(new FocusEvent('blur'))"),
                                            lambda b: b.evaluate(SOME_FRAMES)], False),
            ('without the focus, a click', [click], False),
            ('the focus back, a click', [lambda b: b.evaluate("window.dispatchEvent(new FocusEvent('focus'))"),
                                         lambda b: b.evaluate(SOME_FRAMES), click], True),
        ]
        for what, actions, held in steps:
            for action in actions:
                action(browser)
            check(browser.evaluate(POINTER_HELD) == held, 'the pointer is %s: %s' % ('held' if held else 'free', what))
        check(not browser.evaluate(ENDED), 'the clicks before Caps Lock did not end the program')

        # The sound, Alt+M, Alt+S and Alt+Enter, on the real clock.
        browser.call('Page.setDownloadBehavior', behavior='allow', downloadPath=os.path.join(work.name, 'downloads'))
        browser.open(base + '?seed=7')
        browser.wait_for(PANE + ".includes('Hit Caps')", TIMEOUT)
        check(browser.evaluate(SOUND)['state'] == 'suspended', 'no sound before a gesture')
        for name in ('caps', 'y'):
            press(browser, name)
        press(browser, 'space', hold='new Promise((r) => setTimeout(r, 500))')
        heard = browser.wait_for(SOUND + '.heard > 0 && ' + SOUND, 5)
        check(bool(heard), 'after Caps Lock, Y and Space, Web Audio plays samples that are not silent (%s)' % heard)
        alt(browser, 'm')
        browser.evaluate('new Promise((r) => setTimeout(r, 300))')  # the fade and what was on its way
        muted_from = browser.evaluate(SOUND)
        browser.evaluate('new Promise((r) => setTimeout(r, 1000))')
        muted_to = browser.evaluate(SOUND)
        check(muted_to['played'] > muted_from['played'] and muted_to['heard'] == muted_from['heard'],
              'Alt+M: the output plays on, silent (%s, then %s)' % (muted_from, muted_to))
        alt(browser, 'm')
        again = browser.wait_for(SOUND + '.heard > %d' % muted_to['heard'], 5)
        check(bool(again), 'Alt+M again: the sound is heard again')
        press(browser, 'p')
        alt(browser, 's')
        shown = canvas_pixels(browser)
        downloads = os.path.join(work.name, 'downloads')
        for _ in range(100):
            files = [f for f in os.listdir(downloads) if f.endswith('.png')] if os.path.isdir(downloads) else []
            if files:
                break
            browser.evaluate('new Promise((r) => setTimeout(r, 100))')
        check(len(files) == 1 and files[0].startswith('skyvex-'), 'Alt+S downloads a screenshot (%s)' % files)
        if files:
            check(read_png_rgb(os.path.join(downloads, files[0])) == shown,
                  'the screenshot holds the paused canvas\'s picture')
        alt(browser, 'enter')
        check(browser.evaluate(POINTER_HELD.replace('pointerLockElement', 'fullscreenElement')),
              'Alt+Enter puts the canvas at full screen')
        alt(browser, 'enter')
        check(browser.evaluate('document.fullscreenElement === null'), 'Alt+Enter again puts it back in the page')
        check(browser.errors == [], 'no error in the browser console with sound and Alt keys: %s' % browser.errors)

        # A game pad plugged in while the program runs, J to use it: the
        # runner's run with its joystick from then on.
        script = browser.call('Page.addScriptToEvaluateOnNewDocument', source=FAKE_PAD)['identifier']
        browser.open(base + '?seed=7&step_ms=16&frames=400')
        browser.wait_for(PANE + ".includes('Hit Caps')", TIMEOUT)
        for name in ('caps', 'y'):
            press(browser, name)
        browser.evaluate('plugTestPad()')
        press(browser, 'j')
        title = browser.wait_for(ENDED, TIMEOUT)
        browser.call('Page.removeScriptToEvaluateOnNewDocument', identifier=script)
        check(title == 'Skyvex: exit 0' and 'Joystick on' in browser.evaluate(PANE),
              'the pad plugged in, J: "Joystick on" (%r)' % title)
        seen = browser.evaluate('Module.page.keysSeen')
        keys = runner_keys(seen)
        # Piloting without a pad switched the joystick off; the pad counts
        # from J on.
        j_frame = next(frame for frame, down, vk in seen if down and vk == ord('J'))
        got = canvas_pixels(browser)[2]
        want = runner_frame(runner, os.path.join(work.name, 'pad'), 400,
                            keys + ['--joy', '%d:%s' % (j_frame, PAD_AS_RUNNER)])[2]
        check(got == want, 'the pad as the runner\'s joystick %s, keys %s: the same picture (%d pixels differ)'
              % (PAD_AS_RUNNER, ' '.join(keys), differing(got or b'', want)))
        without = runner_frame(runner, os.path.join(work.name, 'no-pad'), 400, keys)[2]
        check(without != want, 'the pad\'s stick changes the picture')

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

    work.cleanup()
    if failures:
        print('%d check(s) failed' % len(failures))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())

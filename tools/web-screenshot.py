#!/usr/bin/env python3
"""A picture of the page in headless Chromium, for the README: the run of
seed 7 to frame 201 on its 16 ms steps, the display and the console pane
side by side, with show_fps on.

usage: web-screenshot.py BUILD_WEB_DIR OUT.png"""
import base64
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import devtools  # noqa: E402

WIDTH, HEIGHT = 1400, 560


def main():
    build_web, out = sys.argv[1], sys.argv[2]
    server = devtools.serve(build_web)
    with devtools.Browser() as browser:
        browser.call('Emulation.setDeviceMetricsOverride', width=WIDTH, height=HEIGHT, deviceScaleFactor=1,
                     mobile=False)
        browser.open('http://127.0.0.1:%d/skyvex.html?seed=7&step_ms=16&frames=201&show_fps=yes'
                     % server.server_port)
        if browser.wait_for("document.title === 'Skyvex: exit 0'", 120) is None:
            sys.exit('the page did not end with exit 0')
        shot = browser.call('Page.captureScreenshot', format='png')['data']
    with open(out, 'wb') as f:
        f.write(base64.b64decode(shot))


if __name__ == '__main__':
    main()

// The page around the program (joined in front of the module's own code):
// the address's settings, the console pane, the canvas and the text over
// it, dialogs, the browser's turn in the frame loop and the title at exit.
Module.page = (function () {
  'use strict';
  const kConsoleRows = 30;
  // The run settings the address may give, as skyvex-run's --seed,
  // --step-ms and --frames, with their ranges.
  const kRunSettings = {
    seed: [0, 4294967295],
    step_ms: [0, 2147483647],
    frames: [1, 2147483647],
  };
  const run = {};
  const problems = [];  // lines for the pane before the program's own
  let settingsText = '';
  new URLSearchParams(location.search).forEach(function (value, name) {
    const range = kRunSettings[name];
    if (!range) {
      // Everything else is a line of the settings file, which reports
      // what it cannot use; a value cannot start another line.
      settingsText += name.replace(/[\r\n]/g, ' ') + ' = ' + value.replace(/[\r\n]/g, ' ') + '\n';
      return;
    }
    const n = /^[0-9]{1,10}$/.test(value) ? Number(value) : NaN;
    if (n >= range[0] && n <= range[1])
      run[name] = n;
    else
      problems.push('address: ' + name + '=' + value + ': expected a whole number from ' + range[0] +
                    ' to ' + range[1] + ', not used');
  });

  const byId = (id) => document.getElementById(id);
  // The console: the rows the game draws into, and those scrolled off the
  // top above them.
  const rows = new Array(kConsoleRows).fill('');
  const scrolledOff = problems.slice();
  let consoleDirty = true;
  function showConsole() {
    if (!consoleDirty) return;
    consoleDirty = false;
    let last = rows.length;
    while (last > 0 && rows[last - 1].trim() === '') last--;
    const pane = byId('console');
    pane.textContent = scrolledOff.concat(rows.slice(0, last)).join('\n').replace(/^\n+/, '');
    pane.scrollTop = pane.scrollHeight;
  }

  let canvas = null, context = null;
  let pointerWanted = false;
  function askForPointer() {
    if (!canvas || !pointerWanted || document.pointerLockElement === canvas) return;
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    // A refusal (no focus, no gesture) is no error: the next one asks again.
    const asked = canvas.requestPointerLock();
    if (asked && asked.catch) asked.catch(() => {});
  }
  window.addEventListener('keydown', askForPointer);
  window.addEventListener('mousedown', askForPointer);
  const channel = new MessageChannel();
  let wake = null;
  channel.port1.onmessage = () => { const w = wake; wake = null; if (w) w(); };

  return {
    settingsText: settingsText,
    runSetting: (name) => run[name],
    consoleTitle(title) { byId('console-title').textContent = title; },
    consoleText(column, row, text) {
      if (row < 0 || row >= rows.length) return;
      const line = rows[row].padEnd(column);
      rows[row] = line.slice(0, column) + text + line.slice(column + text.length);
      consoleDirty = true;
    },
    consoleScroll(top, bottom, lines) {
      top = Math.max(top, 0);
      bottom = Math.min(bottom, rows.length);
      for (; lines < 0; lines++) {
        const gone = rows.splice(top, 1)[0];
        if (top === 0) scrolledOff.push(gone.trimEnd());
        rows.splice(bottom - 1, 0, '');
      }
      for (; lines > 0; lines--) {
        rows.splice(bottom - 1, 1);
        rows.splice(top, 0, '');
      }
      consoleDirty = true;
    },
    displayOpen(width, height) {
      canvas = byId('display');
      canvas.width = width;
      canvas.height = height;
      context = canvas.getContext('2d');
    },
    displayPut(bytes, width, height) {
      const pixels = new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, width * height * 4);
      context.putImageData(new ImageData(pixels, width, height), 0, 0);
    },
    displayShow(shown) { byId('display-box').hidden = !shown; },
    overlay(corner, centre, panel) {
      byId('overlay-corner').textContent = corner;
      byId('overlay-centre').textContent = centre;
      byId('overlay-panel').textContent = panel;
      byId('overlay-panel').hidden = panel === '';
    },
    messageBox(caption, text) {
      showConsole();
      const box = byId('message');
      byId('message-caption').textContent = caption;
      byId('message-text').textContent = text;
      if (!box.open) box.show();
    },
    // The browser holds the pointer only when asked in answer to a click
    // or a key: while the program wants it, each of those asks again.
    holdPointer(on) {
      pointerWanted = on;
      if (on)
        askForPointer();
      else if (document.pointerLockElement)
        document.exitPointerLock();
    },
    yieldFrame(vsync) {
      showConsole();
      return new Promise((resolve) => {
        if (vsync) {
          requestAnimationFrame(() => resolve());
        } else {
          wake = resolve;
          channel.port2.postMessage(0);
        }
      });
    },
    ended(line, title) {
      scrolledOff.push(...rows.filter((r) => r.trim() !== '').map((r) => r.trimEnd()));
      rows.fill('');
      scrolledOff.push(line);
      consoleDirty = true;
      showConsole();
      document.title = title;
    },
  };
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // One drawing thread: this module has no others. The settings file is
  // the address's.
  ENV.SKYVEX_THREADS = '1';
  ENV.XDG_CONFIG_HOME = '/address';
  FS.mkdirTree('/address/skyvex');
  FS.writeFile('/address/skyvex/skyvex.conf', Module.page.settingsText);
});
// exit() ends the program by throwing through the frame loop's resumption
// into the page: that is its end, no error of the page's.
function isExit(e) { return e && e.name === 'ExitStatus'; }
window.addEventListener('error', (event) => { if (isExit(event.error)) event.preventDefault(); });
window.addEventListener('unhandledrejection', (event) => { if (isExit(event.reason)) event.preventDefault(); });
Module.print = (text) => console.log(text);
Module.printErr = (text) => console.warn(text);
Module.onExit = (code) => Module.page.ended('The program has ended (exit ' + code + ').', 'Skyvex: exit ' + code);
Module.onAbort = (what) => Module.page.ended('The program has stopped: ' + what, 'Skyvex: stopped');

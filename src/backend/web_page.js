// The page around the program (joined in front of the module's own code):
// the address's settings, the console pane, the canvas and the text over
// it, dialogs, the browser's turn in the frame loop and the title at exit.
// The threaded module's drawing threads run this too, in workers, which
// have no page: there it sets up nothing.
const kInPage = typeof document === 'object';
// The drawing threads the threaded module's workers give at most.
const kMostThreads = 8;
Module.page = kInPage && (function () {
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
  // Lines for the pane before the program's own: the loader's, then the
  // address's problems.
  const problems = (Module.pageNotes || []).slice();
  let settingsText = '';
  new URLSearchParams(location.search).forEach(function (value, name) {
    if (name === 'module') return;  // the loader's (web_page.html)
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

  // The sound: an audio worklet plays the frames the program writes from
  // a ring of its own, as the desktop's audio thread does: half a second
  // of room, what still waits when a frame's sound comes cut to 20 ms (so
  // a sound is heard soon after its frame), muting faded over 5 ms. It
  // counts the frames it played and those of them not silent.
  const kSoundWorklet = `
class SkyvexSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.ringFrames = o.ringFrames;
    this.mostWaiting = o.mostWaiting;
    this.fadeStep = 1 / o.fadeFrames;
    this.reportEvery = o.reportEvery;
    this.ring = new Int16Array(2 * this.ringFrames);
    this.first = 0;
    this.waiting = 0;
    this.muted = false;
    this.gain = 1;
    this.played = 0;
    this.heard = 0;
    this.unreported = 0;
    this.port.onmessage = (e) => {
      if ('muted' in e.data) this.muted = e.data.muted;
      else this.take(e.data.samples, e.data.first);
    };
  }
  drop(frames) {
    frames = Math.min(frames, this.waiting);
    this.first = (this.first + frames) % this.ringFrames;
    this.waiting -= frames;
  }
  take(samples, first) {
    if (first && this.waiting > this.mostWaiting) this.drop(this.waiting - this.mostWaiting);
    const n = Math.min(samples.length / 2, this.ringFrames);
    if (this.waiting + n > this.ringFrames) this.drop(this.waiting + n - this.ringFrames);
    for (let i = 0; i < n; i++) {
      const at = (this.first + this.waiting) % this.ringFrames;
      this.ring[2 * at] = samples[2 * i];
      this.ring[2 * at + 1] = samples[2 * i + 1];
      this.waiting++;
    }
  }
  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || left;
    const target = this.muted ? 0 : 1;
    for (let i = 0; i < left.length; i++) {
      if (this.gain < target) this.gain = Math.min(target, this.gain + this.fadeStep);
      if (this.gain > target) this.gain = Math.max(target, this.gain - this.fadeStep);
      let l = 0, r = 0;
      if (this.waiting > 0) {
        l = this.ring[2 * this.first] / 32768;
        r = this.ring[2 * this.first + 1] / 32768;
        this.drop(1);
      }
      left[i] = l * this.gain;
      right[i] = r * this.gain;
      if (left[i] !== 0 || right[i] !== 0) this.heard++;
    }
    this.played += left.length;
    this.unreported += left.length;
    if (this.unreported >= this.reportEvery) {
      this.unreported = 0;
      this.port.postMessage({played: this.played, heard: this.heard});
    }
    return true;
  }
}
registerProcessor('skyvex-sound', SkyvexSound);
`;
  const sound = {context: null, node: null, muted: false, played: 0, heard: 0};
  // Browsers start sound only in answer to a gesture.
  function startSound() {
    if (sound.context && sound.context.state === 'suspended') sound.context.resume().catch(() => {});
  }
  window.addEventListener('keydown', startSound);
  window.addEventListener('mousedown', startSound);

  // A hidden tab gets no frames: the program stands still, its sound runs
  // dry, and when the tab comes back its clock counts the time away as
  // one long frame, as after a stall on the desktop. It does not pause
  // itself: P is the player's own toggle (and before Caps Lock it ends
  // the program), and a page cannot tell the player's pause from its own.
  let hiddenAt = null;
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      hiddenAt = performance.now();
    } else if (hiddenAt !== null) {
      console.warn('skyvex: the page was hidden for ' + ((performance.now() - hiddenAt) / 1000).toFixed(1) +
                   ' s: no frames meanwhile, and the clock counts the time away as one frame');
      hiddenAt = null;
    }
  });

  // When the first picture came (ms since the page began to load), and
  // the pictures since.
  const timing = {firstPicture: null, pictures: 0, ended: null};

  const channel = new MessageChannel();
  let wake = null;
  channel.port1.onmessage = () => { const w = wake; wake = null; if (w) w(); };

  return {
    settingsText: settingsText,
    keysSeen: [],  // [frame, down, virtual-key code] of each key, auto-repeats left out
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
      // The threaded module's memory is shared, which ImageData refuses: a copy.
      const pixels = bytes.buffer instanceof ArrayBuffer
                         ? new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, width * height * 4)
                         : new Uint8ClampedArray(bytes);
      context.putImageData(new ImageData(pixels, width, height), 0, 0);
      if (timing.firstPicture === null) timing.firstPicture = performance.now();
      timing.pictures++;
    },
    displayShow(shown) { byId('display-box').hidden = !shown; },
    overlay(corner, centre, panel) {
      byId('overlay-corner').textContent = corner;
      byId('overlay-centre').textContent = centre;
      byId('overlay-panel').textContent = panel;
      byId('overlay-panel').hidden = panel === '';
    },
    crosshair(shown) { byId('overlay-crosshair').hidden = !shown; },
    // Refused (no gesture lately, or no full screen here): the page stays.
    toggleFullscreen() {
      if (!canvas) return;
      const asked = document.fullscreenElement ? document.exitFullscreen() : canvas.requestFullscreen();
      if (asked && asked.catch) asked.catch((e) => console.warn('skyvex: no full screen: ' + e.message));
    },
    download(path, name) {
      const url = URL.createObjectURL(new Blob([FS.readFile(path)], {type: 'image/png'}));
      FS.unlink(path);
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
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
    audioOpen(rate) {
      if (!window.AudioContext || !window.AudioWorkletNode) return false;
      let context;
      try {
        context = new AudioContext({sampleRate: rate, latencyHint: 'interactive'});
      } catch (e) {
        return false;
      }
      if (context.sampleRate !== rate) {
        context.close();
        return false;
      }
      sound.context = context;
      const url = URL.createObjectURL(new Blob([kSoundWorklet], {type: 'text/javascript'}));
      context.audioWorklet.addModule(url).then(() => {
        if (sound.context !== context) return;
        sound.node = new AudioWorkletNode(context, 'skyvex-sound', {
          numberOfInputs: 0,
          outputChannelCount: [2],
          processorOptions: {ringFrames: rate / 2, mostWaiting: rate * 20 / 1000, fadeFrames: rate / 200,
                             reportEvery: rate / 10},
        });
        sound.node.port.onmessage = (e) => { sound.played = e.data.played; sound.heard = e.data.heard; };
        sound.node.port.postMessage({muted: sound.muted});
        sound.node.connect(context.destination);
      }).catch((e) => console.warn('skyvex: no sound: ' + e));
      startSound();
      return true;
    },
    audioWrite(samples, first) {
      if (sound.node) sound.node.port.postMessage({samples: samples, first: first}, [samples.buffer]);
    },
    audioMute(muted) {
      sound.muted = muted;
      if (sound.node) sound.node.port.postMessage({muted: muted});
    },
    audioClose() {
      if (sound.context) sound.context.close().catch(() => {});
      sound.context = sound.node = null;
    },
    // The index-th game pad connected now, in the browser's order (it
    // shows one only after one of its buttons was pressed on this page).
    pad(index) {
      const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()).filter((p) => p && p.connected) : [];
      return pads[index];
    },
    // What the sound output has played: frames, and those not silent.
    soundCounts: () => ({played: sound.played, heard: sound.heard,
                         state: sound.context ? sound.context.state : 'none'}),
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
    timing: timing,
    ended(line, title) {
      timing.ended = performance.now();
      scrolledOff.push(...rows.filter((r) => r.trim() !== '').map((r) => r.trimEnd()));
      rows.fill('');
      scrolledOff.push(line);
      consoleDirty = true;
      showConsole();
      document.title = title;
    },
  };
})();

if (kInPage) {
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    // One drawing thread, but in the threaded module one a processor the
    // browser says it has, as far as its workers go. The settings file
    // is the address's.
    ENV.SKYVEX_THREADS = String(Module.moduleName === 'threads'
                                    ? Math.max(1, Math.min(navigator.hardwareConcurrency || 1, kMostThreads)) : 1);
    ENV.XDG_CONFIG_HOME = '/address';
    FS.mkdirTree('/address/skyvex');
    FS.writeFile('/address/skyvex/skyvex.conf', Module.page.settingsText);
  });
  // exit() ends the program by throwing through the frame loop's resumption
  // into the page: that is its end, no error of the page's.
  const isExit = (e) => e && e.name === 'ExitStatus';
  window.addEventListener('error', (event) => { if (isExit(event.error)) event.preventDefault(); });
  window.addEventListener('unhandledrejection', (event) => { if (isExit(event.reason)) event.preventDefault(); });
  Module.print = (text) => console.log(text);
  Module.printErr = (text) => console.warn(text);
  Module.onExit = (code) => Module.page.ended('The program has ended (exit ' + code + ').', 'Skyvex: exit ' + code);
  Module.onAbort = (what) => Module.page.ended('The program has stopped: ' + what, 'Skyvex: stopped');
}

// The page around the program: turns the address's query into the program's
// command line, fetches a key script, starts lumaris.js, shows the frame
// rate, and says when the program has ended.
'use strict';

(function () {
  const element = (id) => document.getElementById(id);
  // The options only a headless run understands: any of them makes the run headless,
  // as a benchmark is (it records nothing).
  const HEADLESS_ONLY = ['input', 'tick-start', 'tick-step', 'pixel-format', 'capture', 'capture-frames', 'benchmark'];
  const INPUT_DIR = '/input';
  const CAPTURE_DIR = '/captures';
  // Every run in the window is recorded, so that "Save recording" can offer it afterwards.
  const RECORDING = '/recordings/lumaris.rec';
  // A recording opened from a file waits here while the page starts again to play it.
  const OPENED_KEY = 'lumaris-opened-recording';

  // index.html?input=keys.txt&trace&frames=500 -> --headless --input=/input/keys.txt --trace=/dev/stdout ...
  // The program's own parser judges every option, so a bad one is reported as on the desktop.
  function commandLineOf(query) {
    const args = [];
    let input = null;
    let capture = false;
    let headless = false;
    for (const [name, value] of query) {
      if (HEADLESS_ONLY.includes(name) || name === 'headless') headless = true;
      if (name === 'headless' || name === 'play') continue;
      if (name === 'trace') {
        args.push('--trace=/dev/stdout');  // each line to the console
      } else if (name === 'input') {
        input = value;  // the last one counts, as on the desktop
      } else if (name === 'capture') {
        capture = true;
      } else {
        if (name === 'capture-frames') capture = true;
        args.push(value === '' ? '--' + name : '--' + name + '=' + value);
      }
    }
    // An empty name goes to the program's parser, which refuses it as on the desktop.
    if (input === '') args.push('--input=');
    else if (input !== null) args.push('--input=' + INPUT_DIR + '/' + (input.split('/').pop() || 'keys'));
    if (capture) args.push('--capture=' + CAPTURE_DIR);
    if (headless) args.unshift('--headless');
    // The desktop lets such a run go on until a signal; a page has none to send.
    if (headless && input === null && !query.has('frames') && !query.has('benchmark'))
      throw new Error('lumaris: a headless run in the page needs frames or input, or it would never end');
    if (input === '') input = null;
    const record = !headless && !query.has('record');
    if (record) args.push('--record=' + RECORDING);
    return { args, input, capture, record, headless };
  }

  // A recording opened by the player: played in the window, not headless.
  function openedRecording(query) {
    if (!query.has('play')) return null;
    const kept = sessionStorage.getItem(OPENED_KEY);
    if (kept === null) return null;
    const { name, data } = JSON.parse(kept);
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    return { name: name.replace(/[^A-Za-z0-9._-]/g, '_') || 'recording', bytes };
  }

  async function openRecording(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    let binary = '';
    for (let at = 0; at < bytes.length; at += 0x8000)
      binary += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
    try {
      sessionStorage.setItem(OPENED_KEY, JSON.stringify({ name: file.name, data: btoa(binary) }));
    } catch (error) {
      note('cannot open ' + file.name + ': ' + error.message);
      return;
    }
    location.href = location.pathname + '?play';
  }

  function saveRecording() {
    let bytes;
    try { bytes = Module.FS.readFile(RECORDING); } catch (error) { note('no recording to save'); return; }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    link.download = 'lumaris-' + new Date().toISOString().replace(/[:.]/g, '-') + '.rec';
    document.body.appendChild(link);
    link.click();
    link.remove();
  }

  function say(text) { element('status').textContent = text; }

  function note(line) {
    element('messages').textContent += line + '\n';
  }

  function hex(buffer) {
    return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
  }

  async function sha256(bytes) { return hex(await crypto.subtle.digest('SHA-256', bytes)); }

  async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The pixels of an 8-bit RGB PNG as packed rows, whichever way it was compressed.
  async function pngRgb(png) {
    const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
    let width = 0, height = 0;
    const data = [];
    for (let at = 8; at + 8 <= png.length;) {
      const length = view.getUint32(at);
      const type = String.fromCharCode(...png.subarray(at + 4, at + 8));
      if (type === 'IHDR') { width = view.getUint32(at + 8); height = view.getUint32(at + 12); }
      if (type === 'IDAT') data.push(png.subarray(at + 8, at + 8 + length));
      at += 12 + length;
    }
    const raw = await inflate(new Blob(data));
    const row = width * 3;
    const rgb = new Uint8Array(row * height);
    for (let y = 0; y < height; ++y) {
      const filter = raw[y * (row + 1)];
      const from = raw.subarray(y * (row + 1) + 1, (y + 1) * (row + 1));
      const out = rgb.subarray(y * row, (y + 1) * row);
      const above = y > 0 ? rgb.subarray((y - 1) * row, y * row) : new Uint8Array(row);
      for (let x = 0; x < row; ++x) {
        const a = x >= 3 ? out[x - 3] : 0, b = above[x], c = x >= 3 ? above[x - 3] : 0;
        let predicted = 0;
        if (filter === 1) predicted = a;
        else if (filter === 2) predicted = b;
        else if (filter === 3) predicted = (a + b) >> 1;
        else if (filter === 4) {
          const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        out[x] = (from[x] + predicted) & 0xFF;
      }
    }
    return rgb;
  }

  // Each capture: its SHA-256, that of its pixels, and a link to download it.
  async function reportCaptures(FS) {
    let names = [];
    try { names = FS.readdir(CAPTURE_DIR).filter((n) => n.endsWith('.png')).sort(); } catch (e) { return; }
    for (const name of names) {
      const png = FS.readFile(CAPTURE_DIR + '/' + name);
      console.log('capture ' + name + ' sha256 ' + await sha256(png) + ' rgb-sha256 ' + await sha256(await pngRgb(png)));
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([png], { type: 'image/png' }));
      link.download = name;
      link.textContent = name;
      const item = document.createElement('li');
      item.appendChild(link);
      element('captures').appendChild(item);
    }
  }

  function showFrameRate() {
    const shared = window.Module && Module.lumaris;
    if (!shared || !shared.stats || element('ended').hidden === false) return;
    const stats = shared.stats;
    if (stats.frames > 0 && stats.shown > 1) {
      const fps = (stats.shown - 1) * 1000 / (stats.lastShownAt - stats.firstShownAt);
      say(fps.toFixed(0) + ' frames a second; a frame takes ' + (stats.busyMs / stats.frames).toFixed(2) + ' ms');
    }
  }

  async function ended(status, capture, record) {
    if (capture) await reportCaptures(Module.FS);
    if (record) element('save-recording').disabled = false;
    console.log('exit ' + status);
    element('ended-text').textContent =
      status === 0 ? 'Lumaris has ended.' : 'Lumaris has ended with exit status ' + status + '.';
    element('ended').hidden = false;
    say('');
    element('again').focus();
  }

  async function start() {
    const query = new URLSearchParams(location.search);
    const { args, input, capture, record, headless } = commandLineOf(query);
    let inputBytes = null;
    const opened = openedRecording(query);
    if (opened !== null) {
      args.push('--input=' + INPUT_DIR + '/' + opened.name);
      inputBytes = opened.bytes;
    } else if (input !== null) {
      if (new URL(input, location.href).origin !== location.origin)
        throw new Error('lumaris: the key script ' + input + ' is not on this page\'s server');
      const cannot = (reason) => new Error('lumaris: cannot fetch the key script ' + input + ': ' + reason);
      let response;
      try {
        response = await fetch(input);
        if (!response.ok) throw cannot((response.status + ' ' + response.statusText).trim());
        inputBytes = new Uint8Array(await response.arrayBuffer());
      } catch (error) {
        throw error.message.startsWith('lumaris: ') ? error : cannot(error.message);
      }
    }
    window.Module = {
      arguments: args,
      canvas: element('canvas'),
      print: (line) => console.log(line),
      printErr: (line) => { console.warn(line); note(line); },
      preRun: [() => {
        if (inputBytes !== null) {
          Module.FS.mkdir(INPUT_DIR);
          Module.FS.writeFile(args.find((a) => a.startsWith('--input=')).slice(8), inputBytes);
        }
        if (capture) Module.FS.mkdir(CAPTURE_DIR);
        if (record) Module.FS.mkdir(RECORDING.slice(0, RECORDING.lastIndexOf('/')));
      }],
      onRuntimeInitialized: () => {
        // The bitmaps are drawn here, before the program starts and looks for them.
        const drawing = performance.now();
        Module.ccall('lumaris_draw_bitmaps', 'number', [], []);
        Module.bitmapsMs = performance.now() - drawing;
        say('Running.');
        element('stop').hidden = !headless;
        element('canvas').focus();
      },
      onLumarisEnd: (status) => { element('stop').hidden = true; ended(status, capture, record); },
      onAbort: (what) => { say('Lumaris stopped: ' + what); },
    };
    const script = document.createElement('script');
    script.src = 'lumaris.js';
    document.body.appendChild(script);
  }

  // Full screen on the picture's container where the browser allows it, else on
  // the whole page; in landscape where the browser lets a page lock it.
  async function fullScreen() {
    const targets = [element('screen'), document.documentElement];
    let done = false;
    for (const target of targets) {
      const request = target.requestFullscreen || target.webkitRequestFullscreen;
      if (!request) continue;
      try {
        await request.call(target);
        done = true;
        break;
      } catch (error) {
        note('Full screen refused: ' + error.message);
      }
    }
    if (!done) {
      note('This browser does not show pages in full screen.');
      return;
    }
    if (screen.orientation && screen.orientation.lock)
      screen.orientation.lock('landscape').catch(() => note('This browser keeps the screen\'s orientation.'));
  }

  function attachDrops() {
    const drop = (on) => (event) => {
      event.preventDefault();
      document.body.classList.toggle('dropping', on);
    };
    document.addEventListener('dragover', drop(true));
    document.addEventListener('dragleave', drop(false));
    document.addEventListener('drop', (event) => {
      drop(false)(event);
      const file = event.dataTransfer && event.dataTransfer.files[0];
      if (file) openRecording(file);
    });
  }

  element('again').addEventListener('click', () => location.reload());
  element('fullscreen').addEventListener('click', (event) => {
    event.currentTarget.blur();
    fullScreen();
    element('canvas').focus();
  });
  element('save-recording').addEventListener('click', saveRecording);
  // A headless run gives the page turns; Stop ends it as a close would.
  element('stop').addEventListener('click', () => { window.Module.lumarisStopAsked = true; });
  element('open-recording').addEventListener('change', (event) => {
    const file = event.target.files[0];
    if (file) openRecording(file);
  });
  attachDrops();
  // Installable and offline: the worker keeps the page's files.
  if ('serviceWorker' in navigator && location.protocol !== 'file:')
    navigator.serviceWorker.register('sw.js').catch((error) => note('offline use unavailable: ' + error.message));
  setInterval(showFrameRate, 1000);
  start().catch((error) => { say(error.message); console.log('exit 2'); });
})();

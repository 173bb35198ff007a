// Touch controls and gamepads. Both become the keyboard's own events, sent to
// the window where the program listens for keys, so the game, its traces and
// its recordings see keys and nothing else.
'use strict';

(function () {
  const element = (id) => document.getElementById(id);

  // --- keys held by the page's own sources ------------------------------------------
  const KEYS = {  // code: [key, windows virtual key]
    ArrowLeft: ['ArrowLeft', 37], ArrowUp: ['ArrowUp', 38], ArrowRight: ['ArrowRight', 39], ArrowDown: ['ArrowDown', 40],
    ControlLeft: ['Control', 17], AltLeft: ['Alt', 18], ShiftLeft: ['Shift', 16], Escape: ['Escape', 27],
  };
  const holders = new Map();  // code -> the set of sources holding it

  function send(code, down) {
    const [key, keyCode] = KEYS[code];
    const held = (c) => holders.has(c);
    window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', {
      key, code, keyCode, which: keyCode, bubbles: true, cancelable: true,
      ctrlKey: held('ControlLeft'), altKey: held('AltLeft'), shiftKey: held('ShiftLeft'),
    }));
  }

  // A key goes down with its first source and up with its last.
  function hold(source, code, down) {
    let sources = holders.get(code);
    if (down) {
      if (sources && sources.has(source)) return;
      if (!sources) holders.set(code, (sources = new Set()));
      sources.add(source);
      if (sources.size === 1) send(code, true);
    } else {
      if (!sources || !sources.delete(source)) return;
      if (sources.size === 0) {
        holders.delete(code);
        send(code, false);
      }
    }
  }

  function releaseSource(source) {
    for (const code of Array.from(holders.keys())) hold(source, code, false);
  }

  function setHeld(source, codes) {
    for (const code of Array.from(holders.keys()))
      if (!codes.includes(code)) hold(source, code, false);
    for (const code of codes) hold(source, code, true);
  }

  // --- the movement pad: a drag from where the thumb lands --------------------------
  const DEAD_ZONE_PX = 14;
  // Eight directions, each the 45-degree sector around it, counter-clockwise from the right.
  const DIRECTIONS = [['ArrowRight'], ['ArrowRight', 'ArrowUp'], ['ArrowUp'], ['ArrowLeft', 'ArrowUp'],
                      ['ArrowLeft'], ['ArrowLeft', 'ArrowDown'], ['ArrowDown'], ['ArrowRight', 'ArrowDown']];

  function directionOf(dx, dy) {
    if (Math.hypot(dx, dy) < DEAD_ZONE_PX) return [];
    const angle = Math.atan2(-dy, dx);  // screen y grows downwards
    const sector = Math.round(angle / (Math.PI / 4));
    return DIRECTIONS[(sector + 8) % 8];
  }

  function attachStick() {
    const stick = element('stick'), knob = element('knob');
    let pointer = null, originX = 0, originY = 0;
    const source = 'stick';
    stick.addEventListener('pointerdown', (event) => {
      if (pointer !== null) return;
      pointer = event.pointerId;
      stick.setPointerCapture(pointer);
      const box = stick.getBoundingClientRect();
      originX = event.clientX;
      originY = event.clientY;
      knob.style.left = (originX - box.left) + 'px';
      knob.style.top = (originY - box.top) + 'px';
      knob.style.display = 'block';
      event.preventDefault();
    });
    stick.addEventListener('pointermove', (event) => {
      if (event.pointerId !== pointer) return;
      setHeld(source, directionOf(event.clientX - originX, event.clientY - originY));
      event.preventDefault();
    });
    const end = (event) => {
      if (event.pointerId !== pointer) return;
      pointer = null;
      knob.style.display = 'none';
      releaseSource(source);
    };
    stick.addEventListener('pointerup', end);
    stick.addEventListener('pointercancel', end);
  }

  // --- the fire buttons: each held while its finger stays down ----------------------
  function attachButtons() {
    for (const button of document.querySelectorAll('#fire button')) {
      const code = button.dataset.code;
      const source = 'button-' + code;
      let pointer = null;
      button.addEventListener('pointerdown', (event) => {
        if (pointer !== null) return;
        pointer = event.pointerId;
        button.setPointerCapture(pointer);
        button.classList.add('held');
        hold(source, code, true);
        event.preventDefault();
      });
      const end = (event) => {
        if (event.pointerId !== pointer) return;
        pointer = null;
        button.classList.remove('held');
        hold(source, code, false);
      };
      button.addEventListener('pointerup', end);
      button.addEventListener('pointercancel', end);
    }
  }

  // --- gamepads, polled once a displayed frame ---------------------------------------
  // The native build's mapping: d-pad and left stick steer (the same dead zone),
  // A bullets, B light balls, X streaks, Start or Back Esc.
  const STICK_DEAD_ZONE = 8000 / 32767;
  const BUTTONS = [[0, 'ControlLeft'], [1, 'AltLeft'], [2, 'ShiftLeft'], [8, 'Escape'], [9, 'Escape'],
                   [12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight']];

  function padCodes(pad) {
    const codes = [];
    const pressed = (i) => pad.buttons[i] && pad.buttons[i].pressed;
    for (const [index, code] of BUTTONS)
      if (pressed(index) && !codes.includes(code)) codes.push(code);
    const axis = (i) => (pad.axes && pad.axes.length > i ? pad.axes[i] : 0);
    const stick = [[axis(0) < -STICK_DEAD_ZONE, 'ArrowLeft'], [axis(0) > STICK_DEAD_ZONE, 'ArrowRight'],
                   [axis(1) < -STICK_DEAD_ZONE, 'ArrowUp'], [axis(1) > STICK_DEAD_ZONE, 'ArrowDown']];
    for (const [on, code] of stick)
      if (on && !codes.includes(code)) codes.push(code);
    return codes;
  }

  const padSources = new Set();

  function pollPads() {
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads() || []).filter(Boolean) : [];
    const seen = new Set();
    for (const pad of pads) {
      const source = 'pad-' + pad.index;
      seen.add(source);
      padSources.add(source);
      setHeld(source, padCodes(pad));
    }
    for (const source of Array.from(padSources)) {
      if (seen.has(source)) continue;
      padSources.delete(source);
      releaseSource(source);  // a pad pulled out while held lets its keys go
    }
    // The touch controls step aside while a pad is connected.
    document.body.classList.toggle('pad', pads.length > 0);
    requestAnimationFrame(pollPads);
  }

  // --- the panel, collapsed on touch screens to give the picture the room ----------
  function attachPanel() {
    const toggle = element('panel-toggle');
    const show = (open) => {
      document.body.classList.toggle('collapsed', !open);
      toggle.setAttribute('aria-expanded', String(open));
    };
    show(!matchMedia('(pointer: coarse)').matches);
    toggle.addEventListener('click', () => {
      show(document.body.classList.contains('collapsed'));
      toggle.blur();
    });
  }

  // No long-press menu, selection or double-tap zoom over the game.
  function guardTouches() {
    for (const id of ['screen', 'touch']) {
      const area = element(id);
      area.addEventListener('contextmenu', (event) => event.preventDefault());
      area.addEventListener('selectstart', (event) => event.preventDefault());
      area.addEventListener('dblclick', (event) => event.preventDefault());
    }
  }

  // Losing the page lets every held control go, as the keyboard's keys do.
  window.addEventListener('blur', () => { for (const code of Array.from(holders.keys())) holders.delete(code); });

  attachStick();
  attachButtons();
  attachPanel();
  guardTouches();
  window.addEventListener('gamepadconnected', () => {});  // makes some browsers report pads at all
  requestAnimationFrame(pollPads);
  window.LumarisControls = { directionOf, padCodes, held: () => Array.from(holders.keys()) };
})();

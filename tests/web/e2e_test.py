#!/usr/bin/env python3
"""The web build in headless chromium, driven with real key events, against
the native headless build:

  e2e_test.py [--checked PROGRAM_DIR] PAGE_DIR NATIVE_LUMARIS KEY_SCRIPT...

- the page's first frame shows background, ship and enemy where the native
  capture of frame 1 has them (the canvas scaled to the page, read back from
  a screenshot);
- holding Right and Alt for a second moves the ship right and shows red light;
- Esc ends the program and the page says so;
- each key script played on the page's virtual clock gives the native
  trace byte for byte, the same captured pixels and the same exit status;
- on a display faster than 60 Hz (animation frames at 144 and 240 Hz from a
  stand-in for requestAnimationFrame) the trace's clock shows 60 steps a
  second, and with fps=display one a refresh;
- leaving the page holds the frames and coming back goes on; a broken
  bitmap shows the error box, a modal dialog, whose button ends the run;
- no page error and no console error throughout.
With --checked, the page's waits (live frames, the page left and found
again, the error box, a headless run's turns) also run on the program built
with Asyncify's asserts (lumaris_checked), which traps in a wait reached
through a function Asyncify does not instrument.
It also reports the frame rate and the frame time with a full object table.
"""

import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

# The options of the second run of each pair of scripts: the other byte
# order and a clock that wraps, as the native golden runs use them.
VARIANTS = ({}, {"pixel-format": "rgb", "tick-start": "4294960000", "tick-step": "17"})
CAPTURE_FRAMES = "1,400,800"
ASIDE_WIDTH = 272  # the page's key list beside the picture (17rem)
SCALE = 2
KEYS = {  # name: (key, code, windows virtual key, modifier bit)
    "Right": ("ArrowRight", "ArrowRight", 39, 0), "Up": ("ArrowUp", "ArrowUp", 38, 0),
    "Down": ("ArrowDown", "ArrowDown", 40, 0), "Alt": ("Alt", "AltLeft", 18, 1),
    "Ctrl": ("Control", "ControlLeft", 17, 2), "Shift": ("Shift", "ShiftLeft", 16, 8),
    "Esc": ("Escape", "Escape", 27, 0),
}

check = cdp.Checks()
wait_for_exit = cdp.wait_for_exit


# --- native runs ------------------------------------------------------------------

def run_native(lumaris, args, work):
    os.makedirs(work, exist_ok=True)
    shots = os.path.join(work, "shots")
    os.makedirs(shots, exist_ok=True)
    trace = os.path.join(work, "trace.jsonl")
    command = [lumaris, "--headless", "--trace", trace, "--capture", shots] + args
    status = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300).returncode
    with open(trace) as f:
        lines = f.read().splitlines()
    return status, lines, shots


def pixels_sha(png_path):
    with open(png_path, "rb") as f:
        return hashlib.sha256(cdp.decode_png(f.read()).pixels).hexdigest()


def read_bmp_rgb(path):
    """A 24-bit bottom-up BMP as RGB rows from the top."""
    with open(path, "rb") as f:
        data = f.read()
    offset = int.from_bytes(data[10:14], "little")
    width, height = int.from_bytes(data[18:22], "little"), int.from_bytes(data[22:26], "little")
    stride = (width * 3 + 3) & ~3
    out = bytearray()
    for y in range(height - 1, -1, -1):
        row = data[offset + y * stride: offset + y * stride + width * 3]
        for x in range(0, width * 3, 3):
            out += bytes((row[x + 2], row[x + 1], row[x]))
    return cdp.Picture(width, height, 3, bytes(out))


# --- the page -----------------------------------------------------------------------

def canvas_box(browser):
    """Where the page shows the canvas's pixels (object-fit: contain)."""
    return browser.evaluate("""(() => {
        const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
        const scale = Math.min(r.width / c.width, r.height / c.height);
        return {left: r.left + (r.width - c.width * scale) / 2, top: r.top + (r.height - c.height * scale) / 2,
                scale: scale, width: c.width, height: c.height};
    })()""")


def band_clip(box, top, bottom):
    """The page's pixels showing canvas rows top to bottom (all of them by default)."""
    y0 = int(box["top"] + top * box["scale"])
    return {"x": 0, "y": y0, "width": int(box["left"] + box["width"] * box["scale"]) + 1,
            "height": int(box["top"] + bottom * box["scale"]) + 1 - y0}


def canvas_pixels(shot, box, top=0, bottom=None):
    """The picture as shown: a screenshot (of band_clip(box, top, bottom))
    sampled at the centre of every canvas pixel as the page scaled it. Rows
    outside the band come out black."""
    bottom = box["height"] if bottom is None else bottom
    origin = int(box["top"] + top * box["scale"])
    out = bytearray(box["width"] * box["height"] * 3)
    for y in range(top, bottom):
        sy = int(box["top"] + (y + 0.5) * box["scale"]) - origin
        at = y * box["width"] * 3
        for x in range(box["width"]):
            out[at + 3 * x: at + 3 * x + 3] = bytes(shot.rgb(int(box["left"] + (x + 0.5) * box["scale"]), sy))
    return cdp.Picture(box["width"], box["height"], 3, bytes(out))


def hold(browser, names, seconds):
    modifiers = 0
    for name in names:
        key, code, vk, bit = KEYS[name]
        modifiers |= bit
        browser.key("rawKeyDown", key, code, vk, modifiers)
    time.sleep(seconds)


def release(browser, names):
    modifiers = sum(KEYS[n][3] for n in names)
    for name in reversed(names):
        key, code, vk, bit = KEYS[name]
        modifiers &= ~bit
        browser.key("keyUp", key, code, vk, modifiers)


def same(a, b, x, y):
    return a.rgb(x, y) == b.rgb(x, y)


def sprite_pixels(frame, background):
    return [(x, y) for y in range(frame.height) for x in range(frame.width) if not same(frame, background, x, y)]


def ship_match(picture, template, dx):
    hits = sum(1 for (x, y, colour) in template
               if 0 <= x + dx < picture.width and picture.rgb(x + dx, y) == colour)
    return hits / len(template)


def red_in_band(picture, top, bottom):
    count = 0
    for y in range(max(top, 0), min(bottom, picture.height)):
        for x in range(picture.width):
            r, g, b = picture.rgb(x, y)
            count += r >= 200 and g <= 90 and b <= 90
    return count


def page_said(browser):
    return browser.evaluate("document.getElementById('status').textContent + '\\n' + "
                            "document.getElementById('messages').textContent")


def check_parameters(browser, base, script):
    """The page's parameters as a careless user types them: refused in one
    line naming the reason, and a long headless run that leaves the page
    answering and stops when asked."""
    refused = [
        ("?headless", "lumaris: a headless run in the page needs frames or input, or it would never end"),
        ("?tick-step=20", "lumaris: a headless run in the page needs frames or input, or it would never end"),
        ("?pixel-format=rgb", "lumaris: a headless run in the page needs frames or input, or it would never end"),
        ("?input=", "lumaris: bad value '' for option --input"),
        ("?input=keys/missing.keys", "lumaris: cannot fetch the key script keys/missing.keys: 404 File not found"),
    ]
    for query, message in refused:
        mark = browser.navigate(base + query)
        status = wait_for_exit(browser, mark, 60)
        said = page_said(browser)
        check(status == "exit 2" and message in said.splitlines(), "%s is refused: %r" % (query, said.strip()))

    # The last input counts: the first is not even fetched.
    mark = browser.navigate(base + "?input=keys/missing.keys&input=keys/%s&frames=3&trace" % script)
    status = wait_for_exit(browser, mark, 60)
    traced = [line for line in browser.console_lines(mark) if line.startswith("{")]
    check(status == "exit 0" and len(traced) == 3, "a repeated input plays the last one (%s, %d frames)"
          % (status, len(traced)))

    # A run of hours: the page answers meanwhile, and Stop ends it as a close would.
    mark = browser.navigate(base + "?headless&frames=100000000&tick-step=20")
    browser.wait_until(lambda: browser.evaluate(
        "!!document.getElementById('stop') && !document.getElementById('stop').hidden"), 60, "the Stop button")
    answered = []
    for _ in range(5):
        started = time.monotonic()
        browser.evaluate("new Promise((done) => setTimeout(() => done(1), 0))", timeout=10)
        answered.append(time.monotonic() - started)
        time.sleep(0.2)
    check(max(answered) < 1.0, "the page answers during a long headless run (at most %.3f s)" % max(answered))
    browser.evaluate("document.getElementById('stop').click()")
    check(wait_for_exit(browser, mark, 30) == "exit 0", "Stop ends the headless run with exit 0")


# Before the program starts, the page's Test1.BMP is overwritten with a few
# bytes that are no bitmap.
BREAK_BITMAP = """
(() => {
  let held = undefined;
  Object.defineProperty(window, 'Module', {configurable: true, get() { return held; }, set(module) {
    held = module;
    if (module.brokenBitmap) return;
    module.brokenBitmap = true;
    const ready = module.onRuntimeInitialized;
    module.onRuntimeInitialized = () => { ready(); module.FS.writeFile('/Test1.BMP', 'not a bitmap'); };
  }});
})();
"""


# Animation frames at HZ instead of the display's: callbacks run at each
# tick of a refresh grid from a timer, given the tick's time, as a browser
# on a display of that rate would.
FAKE_REFRESH = """
(() => {
  const period = 1000 / HZ, origin = performance.now();
  let waiting = new Map(), nextId = 1, lastTick = 0;
  window.requestAnimationFrame = (callback) => { waiting.set(nextId, callback); return nextId++; };
  window.cancelAnimationFrame = (id) => { waiting.delete(id); };
  function refresh() {
    // A timer counts whole milliseconds: it may wake before the next tick.
    const tick = Math.floor((performance.now() - origin) / period);
    if (tick > lastTick) {
      lastTick = tick;
      const due = waiting;
      waiting = new Map();
      due.forEach((callback) => callback(origin + tick * period));
    }
    setTimeout(refresh, Math.max(0, Math.ceil(origin + (tick + 1) * period - performance.now())));
  }
  setTimeout(refresh, period);
})();
"""


def steps_a_second(browser, base, hz, query=""):
    """The scene's steps a second by the trace's clock, over three seconds
    of a live page whose animation frames come at hz."""
    hook = browser.page("Page.addScriptToEvaluateOnNewDocument",
                        {"source": FAKE_REFRESH.replace("HZ", str(hz))})["identifier"]
    try:
        mark = browser.navigate(base + "?trace" + query)
        time.sleep(4.5)
        ticks = [json.loads(line)["tick"] for line in browser.console_lines(mark) if line.startswith("{")]
        browser.key("rawKeyDown", "Escape", "Escape", 27)
        browser.key("keyUp", "Escape", "Escape", 27)
        wait_for_exit(browser, mark, 30)
    finally:
        browser.page("Page.removeScriptToEvaluateOnNewDocument", {"identifier": hook})
    # The last three seconds: the first is the page's start.
    last = [t for t in ticks if t >= ticks[-1] - 3000]
    return (len(last) - 1) * 1000 / max(last[-1] - last[0], 1)


def check_pace(browser, base):
    for hz in (144, 240):
        steps = steps_a_second(browser, base, hz)
        check(58 <= steps <= 62, "animation frames at %d Hz: %.1f steps a second by the trace's clock" % (hz, steps))
    steps = steps_a_second(browser, base, 144, "&fps=display")
    check(steps >= 100, "animation frames at 144 Hz with fps=display: one step a refresh (%.1f a second)" % steps)


def frames_shown(browser):
    return browser.evaluate("window.Module && Module.lumaris ? Module.lumaris.stats.frames : 0")


def check_waits(browser, base, which):
    """The waits besides a frame's: leaving the page loses the display (no
    frame while it is away, the loop waits for events) and coming back goes
    on; an error shows the error box and waits for its button."""
    problems_before = len(browser.problems())
    mark = browser.navigate(base)
    browser.wait_until(lambda: frames_shown(browser) >= 10, 30, "ten frames")
    browser.evaluate("window.dispatchEvent(new Event('blur'))")
    time.sleep(0.2)
    away = frames_shown(browser)
    time.sleep(0.5)
    held = frames_shown(browser) - away
    browser.evaluate("window.dispatchEvent(new Event('focus'))")
    back = browser.wait_until(lambda: frames_shown(browser) >= away + 20, 10, "frames once the page is back")
    check(held == 0 and back, "%s: no frame while the page is left (%d), frames again once it is back" % (which, held))
    browser.key("rawKeyDown", "Escape", "Escape", 27)
    browser.key("keyUp", "Escape", "Escape", 27)
    check(wait_for_exit(browser, mark, 30) == "exit 0", "%s: Esc then ends the program with exit 0" % which)

    hook = browser.page("Page.addScriptToEvaluateOnNewDocument", {"source": BREAK_BITMAP})["identifier"]
    try:
        mark = browser.navigate(base)
        browser.wait_until(lambda: browser.evaluate("document.getElementById('lumaris-dialog').open"), 30,
                           "the error box")
        text = browser.evaluate("document.querySelector('#lumaris-dialog .text').textContent")
        # The form tries the bitmaps once more, as natively: a second box.
        boxes = 0
        while boxes < 5 and browser.evaluate("document.getElementById('lumaris-dialog').open"):
            time.sleep(0.3)  # the program waits behind the box meanwhile
            boxes += 1
            browser.evaluate("document.querySelector('#lumaris-dialog button').click()")
            time.sleep(0.3)
        waited = browser.console_lines(mark) == []
        browser.key("rawKeyDown", "Escape", "Escape", 27)
        browser.key("keyUp", "Escape", "Escape", 27)
        status = wait_for_exit(browser, mark, 30)
    finally:
        browser.page("Page.removeScriptToEvaluateOnNewDocument", {"identifier": hook})
    check(text == "Unable to load bitmap Test1.BMP" and boxes == 2 and waited and status == "exit 1",
          "%s: a broken bitmap shows the error box (%r, %d times) until its button is pressed; Esc then ends the "
          "run (%s)" % (which, text, boxes, status))
    problems = browser.problems()[problems_before:]
    check(not problems, "%s: no page error in these waits" % which + ("" if not problems else ": " + "; ".join(problems[:3])))


def check_checked(browser, page_dir, program_dir, site):
    """The page's waits on the program linked with Asyncify's asserts."""
    cdp.make_site(page_dir, site, program_dir=program_dir)
    server = cdp.serve(site)
    base = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    try:
        problems_before = len(browser.problems())
        mark = browser.navigate(base + "?frames=3000&tick-step=20")
        # A trap ends nothing: the page error is the answer then.
        browser.wait_until(lambda: browser.problems()[problems_before:] or
                           any(line.startswith("exit ") for line in browser.console_lines(mark)), 120,
                           "the end of the checked headless run")
        problems = browser.problems()[problems_before:]
        check(not problems, "checked: a headless run with its turns for the page, without a page error" +
              ("" if not problems else ": " + "; ".join(problems[:3])))
        check(wait_for_exit(browser, mark, 5) == "exit 0", "checked: the headless run ends with exit 0")
        check_waits(browser, base, "checked")
    finally:
        server.shutdown()


def main():
    args = sys.argv[1:]
    checked_dir = None
    if args[:1] == ["--checked"]:
        checked_dir, args = args[1], args[2:]
    page_dir, lumaris, scripts = args[0], args[1], args[2:]
    work = tempfile.mkdtemp(prefix="lumaris-web-test-")
    site = os.path.join(work, "site")
    cdp.make_site(page_dir, site)
    os.makedirs(os.path.join(site, "keys"))
    for script in scripts:
        shutil.copy(script, os.path.join(site, "keys", os.path.basename(script)))

    server = cdp.serve(site)
    base = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    browser = cdp.Browser(width=640 * SCALE + ASIDE_WIDTH, height=480 * SCALE)
    try:
        # --- the first frame, against the native capture of frame 1
        _, first_trace, first_shots = run_native(lumaris, ["--frames", "1", "--capture-frames", "1"],
                                                 os.path.join(work, "first"))
        with open(os.path.join(first_shots, "000001.png"), "rb") as f:
            native_first = cdp.decode_png(f.read())
        background = read_bmp_rgb(os.path.join(os.path.dirname(lumaris), "Test2.BMP"))
        mark = browser.navigate(base + "?frames=1")
        check(wait_for_exit(browser, mark, 60) == "exit 0", "a one-frame run on the page ends with exit 0")
        box = canvas_box(browser)
        scale = box["scale"]
        shown = canvas_pixels(cdp.decode_png(browser.screenshot_png(band_clip(box, 0, box["height"]))), box)
        check(scale == SCALE, "the canvas is scaled to fit the page (x%s)" % scale)
        sprites = sprite_pixels(native_first, background)
        sprites_equal = sum(1 for (x, y) in sprites if same(shown, native_first, x, y))
        all_equal = sum(1 for y in range(480) for x in range(640) if same(shown, native_first, x, y))
        check(len(sprites) > 2000 and sprites_equal >= 0.99 * len(sprites),
              "ship and enemy where the native frame 1 has them (%d of %d sprite pixels)" % (sprites_equal, len(sprites)))
        check(all_equal >= 0.999 * 640 * 480, "background as the native frame 1 (%d of %d pixels)" % (all_equal, 640 * 480))

        # --- live play: Right and Alt for a second, then Esc
        ship = json.loads(first_trace[0])["actors"][0]
        template = [(x, y, native_first.rgb(x, y)) for (x, y) in sprites
                    if ship["x"] - 8 <= x < ship["x"] + 80 and ship["y"] - 8 <= y < ship["y"] + 80]
        mark = browser.navigate(base)
        browser.wait_until(lambda: browser.evaluate("window.Module && Module.lumaris ? Module.lumaris.stats.frames : 0")
                           >= 20, 30, "twenty frames on the live page")
        # The game goes on meanwhile: pictures are decoded only after the keys,
        # and only the rows the ship flies in.
        band = (ship["y"] - 20, ship["y"] + 90)
        clip = band_clip(box, *band)
        before_png = browser.screenshot_png(clip)
        held_since = time.monotonic()
        # A light ball lives until it meets the enemy: look at the second a few times.
        hold(browser, ["Alt", "Right"], 0.25)
        held_pngs = [browser.screenshot_png(clip) for _ in range(3)]
        while time.monotonic() - held_since < 1.0:
            held_pngs.append(browser.screenshot_png(clip))
        release(browser, ["Alt", "Right"])
        # A full table: every weapon held while the ship sweeps up and down.
        hold(browser, ["Ctrl", "Alt", "Shift", "Up"], 1.5)
        release(browser, ["Ctrl", "Alt", "Shift", "Up"])
        browser.evaluate("Object.assign(Module.lumaris.stats, {frames: 0, busyMs: 0, maxBusyMs: 0, putMs: 0, shown: 0})")
        hold(browser, ["Ctrl", "Alt", "Shift", "Down"], 3.0)
        stats = browser.evaluate("Module.lumaris.stats")
        release(browser, ["Ctrl", "Alt", "Shift", "Down"])
        fps = (stats["shown"] - 1) * 1000 / (stats["lastShownAt"] - stats["firstShownAt"])
        print("measured: %.1f frames a second; a frame's work %.2f ms on average (putImageData %.2f ms), %.2f ms at most"
              % (fps, stats["busyMs"] / stats["frames"], stats["putMs"] / stats["frames"], stats["maxBusyMs"]),
              flush=True)

        before = canvas_pixels(cdp.decode_png(before_png), box, *band)
        held = [canvas_pixels(cdp.decode_png(png), box, *band) for png in held_pngs]
        during = held[-1]
        check(ship_match(before, template, 0) >= 0.6, "the live page shows the ship at its start")
        moved = max(range(0, 500), key=lambda dx: ship_match(during, template, dx))
        check(moved >= 30 and ship_match(during, template, moved) >= 0.5,
              "holding Right moved the ship right (%d pixels)" % moved)
        red_before, red_during = red_in_band(before, *band), max(red_in_band(p, *band) for p in held)
        check(red_during >= red_before + 100, "holding Alt shows red light (%d red pixels, %d before)"
              % (red_during, red_before))

        browser.key("rawKeyDown", "Escape", "Escape", 27)
        browser.key("keyUp", "Escape", "Escape", 27)
        check(wait_for_exit(browser, mark, 30) == "exit 0", "Esc ends the program with exit 0")
        said = browser.evaluate("document.getElementById('ended').hidden ? '' : "
                                "document.getElementById('ended-text').textContent")
        check(said == "Lumaris has ended.", "the page says that it has ended: %r" % said)

        # --- exactness: the same key scripts on the page's virtual clock
        for n, script in enumerate(scripts):
            variant = VARIANTS[n % len(VARIANTS)]
            name = os.path.basename(script)
            native_args = ["--input", script, "--capture-frames", CAPTURE_FRAMES]
            for option, value in variant.items():
                native_args += ["--" + option, value]
            status, trace, shots = run_native(lumaris, native_args, os.path.join(work, "native-%d" % n))
            query = "?input=keys/%s&trace&capture-frames=%s" % (name, CAPTURE_FRAMES)
            query += "".join("&%s=%s" % item for item in variant.items())
            mark = browser.navigate(base + query)
            started = time.monotonic()
            exit_line = wait_for_exit(browser, mark, 240)
            seconds = time.monotonic() - started
            lines = browser.console_lines(mark)
            page_trace = [line for line in lines if line.startswith("{")]
            check(exit_line == "exit %d" % status, "%s: the page's exit status is the native one (%s)" % (name, exit_line))
            check(page_trace == trace, "%s%s: %d trace lines byte for byte as native (%d on the page, %.1f s)"
                  % (name, " " + json.dumps(variant) if variant else "", len(trace), len(page_trace), seconds))
            page_captures = {line.split()[1]: line.split()[5] for line in lines if line.startswith("capture ")}
            native_captures = {f: pixels_sha(os.path.join(shots, f)) for f in sorted(os.listdir(shots))}
            check(page_captures == native_captures and native_captures,
                  "%s: captures %s hold the native pixels" % (name, ",".join(sorted(native_captures))))

        # --- a round's end: left alone the ship is gone at frame 432, and the
        # page says so over the picture, as text of the page
        mark = browser.navigate(base + "?frames=440")
        wait_for_exit(browser, mark, 120)
        told = browser.evaluate("document.getElementById('overlay').textContent")
        check(told == "Ship lost\nEnter: play again   Esc: quit", "the round's end is told over the picture: %r" % told)

        check_pace(browser, base)
        check_waits(browser, base, "the page")
        problems = browser.problems()
        check(not problems, "no page error or console error" + ("" if not problems else ": " + "; ".join(problems[:5])))
        if checked_dir:
            check_checked(browser, page_dir, checked_dir, os.path.join(work, "checked"))

        # Last: a refused key script is a console error of the browser's own.
        check_parameters(browser, base, os.path.basename(scripts[0]))
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    return check.status()


if __name__ == "__main__":
    sys.exit(main())

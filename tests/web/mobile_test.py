#!/usr/bin/env python3
"""The page on phones, tablets and gamepads, in headless chromium:

  mobile_test.py PAGE_DIR NATIVE_LUMARIS [SHOT_DIR]

- on a touch screen in portrait (390 x 844) the picture spans the width with
  the touch controls below it, in landscape (844 x 390) it fills the height
  with the controls over its side bars; nothing to scroll;
- a drag on the movement pad steers the ship while a second finger fires
  light balls: the trace's keys and red light in the picture;
- a gamepad (a stand-in for navigator.getGamepads) steers the ship and hides
  the touch controls while it is connected;
- a recording saved from the page replays natively to the identical trace;
- after its first load the page starts with the server gone (service worker).
Screenshots at phone, tablet and desktop sizes go to SHOT_DIR when given.
"""

import base64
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


# A pad whose buttons and axes the test sets through window.testPad.
FAKE_PAD = """
window.testPad = {connected: false, axes: [0, 0, 0, 0], pressed: []};
navigator.getGamepads = () => {
  const p = window.testPad;
  if (!p.connected) return [null, null, null, null];
  const buttons = Array.from({length: 17}, (_, i) => ({pressed: p.pressed.includes(i), value: p.pressed.includes(i) ? 1 : 0}));
  return [{index: 0, id: 'test pad', connected: true, mapping: 'standard', axes: p.axes, buttons}, null, null, null];
};
"""

check = cdp.Checks()
wait_for_exit = cdp.wait_for_exit


def device(browser, width, height, touch):
    browser.page("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": touch})
    browser.page("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5})


def layout(browser):
    return browser.evaluate("""(() => {
        const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
        const scale = Math.min(r.width / c.width, r.height / c.height);
        const touch = document.getElementById('touch');
        const box = (id) => { const b = document.getElementById(id).getBoundingClientRect();
                              return {left: b.left, top: b.top, right: b.right, bottom: b.bottom}; };
        return {width: c.width * scale, height: c.height * scale,
                left: r.left + (r.width - c.width * scale) / 2, top: r.top + (r.height - c.height * scale) / 2,
                scale: scale, touchShown: getComputedStyle(touch).display !== 'none',
                stick: box('stick'), light: box('fire').right > 0 ? document.querySelector('[data-code=AltLeft]')
                    .getBoundingClientRect().toJSON() : null,
                scrolls: document.scrollingElement.scrollHeight > innerHeight + 1};
    })()""")


def wait_frames(browser, count, timeout=30):
    browser.wait_until(lambda: browser.evaluate("window.Module && Module.lumaris ? Module.lumaris.stats.frames : 0")
                       >= count, timeout, "%d frames on the page" % count)


def touch(browser, kind, points):
    browser.page("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
        {"x": x, "y": y, "id": i, "radiusX": 8, "radiusY": 8, "force": 1} for i, (x, y) in enumerate(points)]})


def trace_of(browser, mark):
    return [json.loads(line) for line in browser.console_lines(mark) if line.startswith("{")]


def ship_x(line):
    return next((a["x"] for a in line["actors"] if a["type"] == "TPlayer"), None)


def red_pixels(picture):
    return sum(1 for y in range(0, picture.height, 2) for x in range(0, picture.width, 2)
               if picture.rgb(x, y)[0] >= 200 and picture.rgb(x, y)[1] <= 90 and picture.rgb(x, y)[2] <= 90)


def shoot(browser, shots, name):
    if shots:
        with open(os.path.join(shots, name + ".png"), "wb") as f:
            f.write(browser.screenshot_png())


def main():
    page_dir, lumaris = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="lumaris-mobile-test-")
    site = os.path.join(work, "site")
    cdp.make_site(page_dir, site, copy=True)
    server = cdp.serve(site)
    base = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    browser = cdp.Browser(width=390, height=844)
    browser.page("Page.addScriptToEvaluateOnNewDocument", {"source": FAKE_PAD})
    try:
        # --- phone in portrait: a drag steers, a second finger fires
        device(browser, 390, 844, True)
        mark = browser.navigate(base + "?trace")
        first_frame_ms = browser.wait_until(lambda: browser.evaluate(
            "window.Module && Module.lumaris && Module.lumaris.stats.shown > 0 ? performance.now() : 0"), 30,
            "the page's first frame")
        wait_frames(browser, 20)
        portrait = layout(browser)
        check(abs(portrait["width"] - 390) <= 1 and portrait["top"] <= 40,
              "portrait: the picture spans the width (%.0f x %.0f at %.0f)" % (portrait["width"], portrait["height"],
                                                                              portrait["top"]))
        check(portrait["touchShown"] and portrait["stick"]["top"] >= portrait["top"] + portrait["height"] - 1,
              "portrait: the touch controls below the picture")
        check(not portrait["scrolls"], "portrait: nothing to scroll")
        # The page drew its bitmaps itself: the very bytes of the native generator's.
        for name in ("Test1.BMP", "Test2.BMP"):
            page_digest = browser.evaluate("crypto.subtle.digest('SHA-256', Module.FS.readFile('/%s')).then("
                                           "(d) => Array.from(new Uint8Array(d), (b) => b.toString(16)"
                                           ".padStart(2, '0')).join(''))" % name)
            with open(os.path.join(os.path.dirname(lumaris), name), "rb") as f:
                native_digest = hashlib.sha256(f.read()).hexdigest()
            check(page_digest == native_digest, "%s drawn in the page is the native file byte for byte" % name)
        size = sum(os.path.getsize(os.path.join(site, n)) for n in cdp.PAGE_FILES if not n.startswith("icon-"))
        print("measured: the page's files %d KB; its bitmaps drawn in %.0f ms; the first frame %.0f ms after the page"
              " was asked for" % (size // 1024, browser.evaluate("Module.bitmapsMs"), first_frame_ms), flush=True)
        start_x = ship_x(trace_of(browser, mark)[-1])
        stick = portrait["stick"]
        sx, sy = (stick["left"] + stick["right"]) / 2, (stick["top"] + stick["bottom"]) / 2
        light = portrait["light"]
        lx, ly = (light["left"] + light["right"]) / 2, (light["top"] + light["bottom"]) / 2
        touch(browser, "touchStart", [(sx, sy)])
        touch(browser, "touchMove", [(sx + 60, sy)])
        touch(browser, "touchStart", [(sx + 60, sy), (lx, ly)])
        time.sleep(0.4)
        pictures = []
        for _ in range(4):
            pictures.append(browser.screenshot())
        time.sleep(0.4)
        shoot(browser, shots, "phone-portrait")
        touch(browser, "touchEnd", [])
        time.sleep(0.2)
        lines = trace_of(browser, mark)
        held = [line["keys"] for line in lines if line["frame"] > 20]
        both = any("Right" in " ".join(keys) and "Alt" in " ".join(keys) for keys in held)
        check(both, "a drag and a second finger hold Right and Alt at once (trace keys)")
        check(ship_x(lines[-1]) >= start_x + 30, "the drag moved the ship right (%s to %s)" % (start_x, ship_x(lines[-1])))
        check(max(red_pixels(p) for p in pictures) >= 50, "the second finger's light balls are red in the picture")
        check(not (trace_of(browser, mark)[-1]["keys"]), "lifting the fingers lets the keys go")

        # --- phone in landscape: the picture at full height, the controls on its bars
        device(browser, 844, 390, True)
        time.sleep(0.3)
        landscape = layout(browser)
        check(abs(landscape["height"] - 390) <= 1 and abs(landscape["width"] - 520) <= 1,
              "landscape: the picture fills the height (%.0f x %.0f)" % (landscape["width"], landscape["height"]))
        check(landscape["touchShown"] and landscape["stick"]["left"] < landscape["left"],
              "landscape: the movement pad over the picture's left bar")
        check(not landscape["scrolls"], "landscape: nothing to scroll")
        shoot(browser, shots, "phone-landscape")

        # --- a gamepad: steers, and the touch controls step aside
        before = ship_x(trace_of(browser, mark)[-1])
        browser.evaluate("testPad.connected = true; testPad.axes = [-1, 0, 0, 0]; testPad.pressed = [0]; true")
        time.sleep(0.6)
        with_pad = layout(browser)
        browser.evaluate("testPad.axes = [0, 0, 0, 0]; testPad.pressed = []; true")
        time.sleep(0.2)
        lines = trace_of(browser, mark)
        check(ship_x(lines[-1]) <= before - 20, "the pad's stick moved the ship left (%s to %s)"
              % (before, ship_x(lines[-1])))
        check(any("Ctrl" in " ".join(line["keys"]) for line in lines), "the pad's A button fires bullets (Ctrl)")
        check(not with_pad["touchShown"], "the touch controls are hidden while a pad is connected")
        browser.evaluate("testPad.connected = false; true")
        time.sleep(0.2)
        check(layout(browser)["touchShown"], "the touch controls come back when the pad goes")

        # --- tablet and desktop pictures
        device(browser, 1024, 768, True)
        time.sleep(0.3)
        shoot(browser, shots, "tablet")
        device(browser, 1280, 800, False)
        time.sleep(0.3)
        shoot(browser, shots, "desktop")

        # --- a recording saved from the page replays natively to the same trace
        browser.key("rawKeyDown", "ArrowUp", "ArrowUp", 38)
        browser.key("rawKeyDown", "Control", "ControlLeft", 17, 2)
        time.sleep(0.5)
        browser.key("keyUp", "Control", "ControlLeft", 17, 0)
        browser.key("keyUp", "ArrowUp", "ArrowUp", 38)
        browser.key("rawKeyDown", "Escape", "Escape", 27)
        browser.key("keyUp", "Escape", "Escape", 27)
        check(wait_for_exit(browser, mark, 30) == "exit 0", "Esc ends the live run")
        check(browser.evaluate("document.getElementById('save-recording').disabled") is False,
              "Save recording is offered after the run")
        recording = base64.b64decode(browser.evaluate(
            "(() => { const b = Module.FS.readFile('/recordings/lumaris.rec'); let s = '';"
            " for (const x of b) s += String.fromCharCode(x); return btoa(s); })()"))
        path = os.path.join(work, "page.rec")
        with open(path, "wb") as f:
            f.write(recording)
        page_trace = [line for line in browser.console_lines(mark) if line.startswith("{")]
        native = subprocess.run([lumaris, "--headless", "--input", path, "--trace", "/dev/stdout"],
                                capture_output=True, text=True, timeout=120)
        check(native.returncode == 0 and native.stdout.splitlines() == page_trace,
              "the page's recording replays natively to the identical trace (%d frames)" % len(page_trace))

        # --- offline: the second start comes from the service worker's cache
        browser.evaluate("navigator.serviceWorker.ready.then(() => true)")
        mark = browser.navigate(base + "?frames=1")
        wait_for_exit(browser, mark, 60)
        check(browser.evaluate("navigator.serviceWorker.controller !== null"), "the page runs under its service worker")
        server.shutdown()
        server.server_close()
        mark = browser.navigate(base + "?frames=30")
        check(wait_for_exit(browser, mark, 60) == "exit 0", "with the server gone the page still starts and runs")

        problems = [p for p in browser.problems() if "net::ERR" not in p and "Failed to fetch" not in p]
        check(not problems, "no page error or console error" + ("" if not problems else ": " + "; ".join(problems[:5])))
    finally:
        browser.close()
        shutil.rmtree(work, ignore_errors=True)
    return check.status()


if __name__ == "__main__":
    sys.exit(main())

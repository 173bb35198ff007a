"""A small Chrome DevTools protocol client over --remote-debugging-pipe, a
static file server on 127.0.0.1, and what the page's tests share, from
Python's standard library only."""

import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import zlib


class Timeout(Exception):
    pass


class Browser:
    """Headless chromium with one page; commands go to fd 3, replies come on fd 4."""

    def __init__(self, executable="chromium", width=1280, height=960):
        self.profile = tempfile.mkdtemp(prefix="lumaris-chromium-")
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        args = [executable, "--headless=new", "--disable-gpu", "--remote-debugging-pipe",
                "--user-data-dir=" + self.profile, "--no-first-run", "--no-default-browser-check",
                "--mute-audio", "--autoplay-policy=no-user-gesture-required",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # chromium refuses to run as root with its sandbox

        def child_fds():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        env = dict(os.environ, TMPDIR=self.profile)
        self.process = subprocess.Popen(args + ["about:blank"], preexec_fn=child_fds, pass_fds=(3, 4), env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._next_id = 0
        self._replies = {}
        self.events = []
        self._lock = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        target = self.command("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.command("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Runtime", "Page", "Log"):
            self.command(domain + ".enable", session=self.session)
        self.command("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False},
                     session=self.session)
        self.command("Emulation.setFocusEmulationEnabled", {"enabled": True}, session=self.session)

    def _read(self):
        pending = b""
        while True:
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                break
            pending += chunk
            *messages, pending = pending.split(b"\0")
            with self._lock:
                for raw in messages:
                    message = json.loads(raw)
                    if "id" in message:
                        self._replies[message["id"]] = message
                    else:
                        self.events.append(message)
                self._lock.notify_all()
        with self._lock:
            self._closed = True
            self._lock.notify_all()

    def command(self, method, params=None, session=None, timeout=60):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._replies:
                if getattr(self, "_closed", False) or not self._lock.wait(deadline - time.monotonic()):
                    raise Timeout(method)
            reply = self._replies.pop(ident)
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error']}")
        return reply.get("result", {})

    def page(self, method, params=None, timeout=60):
        return self.command(method, params, session=self.session, timeout=timeout)

    def evaluate(self, expression, timeout=60):
        result = self.page("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_until(self, test, timeout, what):
        """Polls test() until it gives something true."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = test()
            if value:
                return value
            time.sleep(0.05)
        raise Timeout(what)

    def console_lines(self, since=0):
        """The text of every console.log since the event index given."""
        with self._lock:
            events = self.events[since:]
        return [" ".join(str(a.get("value", "")) for a in e["params"]["args"])
                for e in events if e.get("method") == "Runtime.consoleAPICalled" and e["params"]["type"] == "log"]

    def problems(self):
        """Page errors and console errors so far."""
        found = []
        with self._lock:
            events = list(self.events)
        for e in events:
            method, params = e.get("method"), e.get("params", {})
            if method == "Runtime.exceptionThrown":
                found.append("exception: " + json.dumps(params["exceptionDetails"])[:500])
            elif method == "Runtime.consoleAPICalled" and params["type"] in ("error", "assert"):
                found.append("console error: " + json.dumps(params["args"])[:500])
            elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
                found.append("log error: " + params["entry"].get("text", "") + " " + params["entry"].get("url", ""))
        return found

    def navigate(self, url):
        mark = len(self.events)
        self.page("Page.navigate", {"url": url})
        return mark

    def key(self, kind, key, code, vk, modifiers=0):
        """kind: rawKeyDown or keyUp. modifiers: Alt 1, Ctrl 2, Shift 8."""
        self.page("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": vk,
                                             "nativeVirtualKeyCode": vk, "modifiers": modifiers})

    def screenshot_png(self, clip=None):
        """clip: {x, y, width, height} in page pixels, or the whole page."""
        params = {"format": "png"}
        if clip:
            params["clip"] = dict(clip, scale=1)
        return base64.b64decode(self.page("Page.captureScreenshot", params)["data"])

    def screenshot(self):
        return decode_png(self.screenshot_png())

    def close(self):
        try:
            self.command("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class Picture:
    def __init__(self, width, height, channels, pixels):
        self.width, self.height, self.channels, self.pixels = width, height, channels, pixels

    def rgb(self, x, y):
        at = (y * self.width + x) * self.channels
        return self.pixels[at], self.pixels[at + 1], self.pixels[at + 2]


def decode_png(png):
    """8-bit RGB or RGBA PNGs, any filters."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, data = 8, b""
    while at < len(png):
        length = int.from_bytes(png[at:at + 4], "big")
        kind = png[at + 4:at + 8]
        body = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour = body[8], body[9]
            assert depth == 8 and colour in (2, 6), "only 8-bit RGB or RGBA"
        elif kind == b"IDAT":
            data += body
        at += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(data)
    row = width * channels
    out = bytearray(row * height)
    previous = bytearray(row)
    for y in range(height):
        line = raw[y * (row + 1):(y + 1) * (row + 1)]
        kind, line = line[0], bytearray(line[1:])
        for x in range(row):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        out[y * row:(y + 1) * row] = line
        previous = line
    return Picture(width, height, channels, bytes(out))


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extra_headers = {}

    def log_message(self, *args):
        pass

    def end_headers(self):
        for name, value in self.extra_headers.items():
            self.send_header(name, value)
        super().end_headers()


# A page served with these is cross-origin isolated, and its performance.now()
# counts in microseconds instead of a tenth of a millisecond.
ISOLATED = {"Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp"}


def serve(directory, headers=None):
    """Serves directory on 127.0.0.1 on a free port, with the extra headers
    given; gives the server (server_address, shutdown())."""
    handler = functools.partial(type("Handler", (QuietHandler,), {"extra_headers": dict(headers or {})}),
                                directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# --- what the page's tests share ----------------------------------------------------

# The page's files in the build's folder.
PAGE_FILES = ("index.html", "lumaris-page.js", "lumaris-controls.js", "lumaris.js", "lumaris.wasm",
              "sw.js", "manifest.webmanifest", "icon-192.png", "icon-512.png")


def make_site(page_dir, site, copy=False, program_dir=None):
    """The page's files in site (links to them, or copies); lumaris.js and
    lumaris.wasm from program_dir when given."""
    os.makedirs(site, exist_ok=True)
    for name in PAGE_FILES:
        source = os.path.abspath(os.path.join(program_dir or page_dir, name) if name.startswith("lumaris.")
                                 else os.path.join(page_dir, name))
        if copy:
            shutil.copy(source, os.path.join(site, name))
        else:
            os.symlink(source, os.path.join(site, name))


class Checks:
    """check(condition, what) prints each check as it is made; status() is
    the exit status: 1 when any failed."""

    def __init__(self):
        self.failed = []

    def __call__(self, condition, what):
        print(("ok   " if condition else "FAIL ") + what, flush=True)
        if not condition:
            self.failed.append(what)

    def status(self):
        if self.failed:
            print("%d check(s) failed" % len(self.failed))
            return 1
        return 0


def wait_for_exit(browser, mark, timeout):
    """The page's "exit N" line since the event index mark."""
    def exit_line():
        return next((line for line in browser.console_lines(mark) if line.startswith("exit ")), None)
    return browser.wait_until(exit_line, timeout, "the page's exit line")

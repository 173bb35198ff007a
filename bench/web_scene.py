#!/usr/bin/env python3
"""The scene's time in the page against the native build, for one fight.

    bench/web_scene.py [--runs N] [--frames F] [--input KEYS] PAGE_DIR NATIVE_LUMARIS
        (e.g. build/web/bin build/release/bin/lumaris)

Both sides run `--benchmark` on the same keys: the built-in heavy fight of F
frames (default 18,000: five minutes of play), or the key script given. The
page runs it headless in chromium (index.html?benchmark&frames=F); the first
page run is cold (the module compiled as it runs) and reported apart, the
others are warm. Prints each side's median of N runs (default 5) of the
fight's total time and of its median frame time, and their ratios. Pin it
to a few cores (taskset) and compare within one sitting.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402

LINE = re.compile(r"lumaris benchmark: (\d+) frames in ([\d.]+) s, [\d.]+ frames/s, frame time median ([\d.]+) ms")


def figures(line):
    """(seconds, median frame ms) of a benchmark line."""
    found = LINE.search(line or "")
    if not found:
        raise SystemExit("no benchmark line in %r" % line)
    return float(found.group(2)), float(found.group(3))


def native_run(lumaris, args):
    out = subprocess.run([lumaris] + args, capture_output=True, text=True, timeout=600, check=True).stdout
    return figures(out)


def page_run(browser, url):
    mark = browser.navigate(url)

    def line():
        return next((text for text in browser.console_lines(mark) if text.startswith("lumaris benchmark:")), None)
    return figures(browser.wait_until(line, 900, "the page's benchmark line"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--frames", type=int, default=18000)
    parser.add_argument("--input", help="a key script instead of the built-in fight")
    parser.add_argument("page_dir")
    parser.add_argument("lumaris")
    options = parser.parse_args()

    work = tempfile.mkdtemp(prefix="lumaris-web-scene-")
    site = os.path.join(work, "site")
    cdp.make_site(options.page_dir, site)
    os.makedirs(os.path.join(site, "keys"))
    native_args = ["--benchmark"]
    query = "?benchmark"
    if options.input:
        shutil.copy(options.input, os.path.join(site, "keys", "fight.keys"))
        native_args += ["--input", options.input]
        query += "&input=keys/fight.keys"
    else:
        native_args += ["--frames", str(options.frames)]
        query += "&frames=%d" % options.frames

    # Isolated, so that the page's clock times single frames.
    server = cdp.serve(site, cdp.ISOLATED)
    browser = cdp.Browser()
    try:
        url = "http://127.0.0.1:%d/index.html%s" % (server.server_address[1], query)
        cold = page_run(browser, url)
        page, native = [], []
        for _ in range(options.runs):
            page.append(page_run(browser, url))
            native.append(native_run(options.lumaris, native_args))
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)

    def median(runs, n):
        return statistics.median(r[n] for r in runs)
    what = options.input or "the built-in fight of %d frames" % options.frames
    print("%s, medians of %d runs:" % (what, options.runs))
    print("  native  %7.3f s, frame %.4f ms" % (median(native, 0), median(native, 1)))
    print("  page    %7.3f s, frame %.4f ms (warm)" % (median(page, 0), median(page, 1)))
    print("  page    %7.3f s, frame %.4f ms (cold, one run)" % cold)
    print("  page / native: %.2f x the fight's time, %.2f x the median frame (warm); %.2f x the fight's time cold"
          % (median(page, 0) / median(native, 0), median(page, 1) / median(native, 1), cold[0] / median(native, 0)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

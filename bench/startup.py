#!/usr/bin/env python3
"""The program's start-up, as medians of many runs.

    bench/startup.py [--runs N] BUILD_DIR      (e.g. build/release)

Headless: the wall time of `lumaris --headless --frames 1` from exec to exit,
its peak RSS and the shared libraries the loader starts (LD_DEBUG=libs).
In a window and full screen, on a virtual X server of its own (Xvfb, no
GPU): the time from exec to the first frame handed to the X server, read by
the probe bench/StartupProbe.cpp preloads, and to exit. Two warm-up runs
come first; runs in a window are 0.2 s apart, so that each starts on an X
server done with the last. On a loaded machine the figures move by tens of
per cent: compare builds in one sitting.
"""
import argparse
import os
import re
import statistics
import subprocess
import tempfile
import time


def run(command, env):
    """Runs it once: (wall ms, peak RSS KiB, standard error)."""
    with tempfile.TemporaryFile() as err:
        start = time.monotonic_ns()
        env = dict(env, LUMARIS_PROBE_T0_NS=str(start))
        pid = os.posix_spawn(command[0], command, env, file_actions=[
            (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
            (os.POSIX_SPAWN_DUP2, err.fileno(), 2)])
        _, status, usage = os.wait4(pid, 0)
        wall = (time.monotonic_ns() - start) / 1e6
        err.seek(0)
        text = err.read().decode(errors="replace")
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{' '.join(command)} failed:\n{text}")
    return wall, usage.ru_maxrss, text


def medians(command, env, runs, pause=0.0):
    walls, peaks, firsts, exits = [], [], [], []
    for number in range(runs + 2):
        time.sleep(pause)
        wall, peak, err = run(command, env)
        if number < 2:
            continue
        walls.append(wall)
        peaks.append(peak)
        if first := re.search(r"startup-probe: first frame ([\d.]+) ms", err):
            firsts.append(float(first.group(1)))
        if exit_ := re.search(r"startup-probe: exit ([\d.]+) ms", err):
            exits.append(float(exit_.group(1)))
    median = lambda values: statistics.median(values) if values else float("nan")
    return median(walls), median(peaks) / 1024, median(firsts), median(exits)


def loaded_libraries(command, env):
    _, _, err = run(command, dict(env, LD_DEBUG="libs"))
    return re.findall(r"calling init: (\S+)", err)


def start_xvfb(log):
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-displayfd", str(write)],
                              pass_fds=[write], stdout=log, stderr=log)
    os.close(write)
    with os.fdopen(read) as display:
        number = display.readline().strip()
    if not number:
        raise SystemExit("Xvfb did not start")
    return server, ":" + number


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("build", help="the build folder: bin/lumaris, bench/lumaris_startup_probe.so")
    args = parser.parse_args()
    program = os.path.abspath(os.path.join(args.build, "bin", "lumaris"))
    probe = os.path.abspath(os.path.join(args.build, "bench", "lumaris_startup_probe.so"))
    with tempfile.TemporaryDirectory() as state:
        # Runs in a window remember its place in a folder of their own.
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["XDG_STATE_HOME"] = state
        headless = [program, "--headless", "--frames", "1"]
        libraries = loaded_libraries(headless, env)
        wall, peak, _, _ = medians(headless, env, args.runs)
        print(f"{'headless':12s} --frames 1: {wall:6.2f} ms to exit, peak RSS {peak:5.1f} MiB, "
              f"{len(libraries)} libraries: {' '.join(os.path.basename(l) for l in libraries)}")
        if not os.path.exists(probe):
            print(f"no {probe}: the window is not measured (a build without SDL or the benchmarks)")
            return
        with open(os.path.join(state, "xvfb.log"), "w") as log:
            server, display = start_xvfb(log)
            try:
                window_env = dict(env, DISPLAY=display, SDL_VIDEODRIVER="x11", LD_PRELOAD=probe)
                for name, mode in (("window", ["--window"]), ("full screen", [])):
                    wall, peak, first, exit_ = medians([program, *mode, "--frames", "1"], window_env, args.runs, 0.2)
                    print(f"{name:12s} --frames 1: first frame {first:6.2f} ms, exit {exit_:6.2f} ms, "
                          f"peak RSS {peak:5.1f} MiB (Xvfb, no GPU)")
            finally:
                server.terminate()
                server.wait()
    print(f"medians of {args.runs} runs")


if __name__ == "__main__":
    main()

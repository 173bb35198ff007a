#!/usr/bin/env python3
"""The processor time the window takes at 60 frames a second, as medians.

    bench/present_cpu.py [--runs N] [--frames N] [--size WxH] BUILD_DIR [-- OPTION...]

Starts a virtual X server of its own (Xvfb, no GPU, 1024 x 768 unless told)
and runs `lumaris --frames N` on it, full screen unless an option such as
--window is passed after `--`. Each run's processor time (user and system)
from the end of its first second, which holds the start-up, to its exit,
over that wall time, is the share of a core it used; the X server's share
over the same span is given beside it. One warm-up run comes first. On a
loaded machine the figures move: compare builds in one sitting.
"""
import argparse
import os
import statistics
import subprocess
import time

# Left out of each run's share: the program's start and its first frames.
STARTUP_SECONDS = 1.0


def start_xvfb(size, log):
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-screen", "0", size + "x24", "-nolisten", "tcp", "-displayfd", str(write)],
                              pass_fds=[write], stdout=log, stderr=log)
    os.close(write)
    with os.fdopen(read) as display:
        number = display.readline().strip()
    if not number:
        raise SystemExit("Xvfb did not start")
    return server, ":" + number


def cpu_seconds(pid):
    """User and system time of a running process, from /proc."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run(command, env, server):
    """One run: (its share of a core, the X server's share), in per cent, from
    the end of its first second (start-up) to its exit."""
    pid = os.posix_spawn(command[0], command, env,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    time.sleep(STARTUP_SECONDS)
    start, own_before, server_before = time.monotonic(), cpu_seconds(pid), cpu_seconds(server.pid)
    _, status, usage = os.wait4(pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{' '.join(command)} failed with status {status}")
    own = usage.ru_utime + usage.ru_stime - own_before
    return 100 * own / wall, 100 * (cpu_seconds(server.pid) - server_before) / wall


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--frames", type=int, default=600)
    parser.add_argument("--size", default="1024x768")
    parser.add_argument("build", help="the build folder holding bin/lumaris")
    parser.add_argument("options", nargs="*", help="more options for lumaris (after --)")
    args = parser.parse_args()
    program = os.path.abspath(os.path.join(args.build, "bin", "lumaris"))
    command = [program, "--frames", str(args.frames)] + args.options
    with open(os.devnull, "w") as log:
        server, display = start_xvfb(args.size, log)
        try:
            env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
            shares = [run(command, env, server) for _ in range(args.runs + 1)][1:]
        finally:
            server.terminate()
            server.wait()
    own = statistics.median(share for share, _ in shares)
    xserver = statistics.median(share for _, share in shares)
    spread = ", ".join(f"{share:.1f}" for share, _ in shares)
    print(f"{' '.join(command[1:])} on {args.size}: {own:.1f} % of a core (runs: {spread}), "
          f"the X server {xserver:.1f} %")


if __name__ == "__main__":
    main()

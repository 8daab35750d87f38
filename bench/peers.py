#!/usr/bin/env python3
"""Measures the real program beside the editors and tools users would pick instead, in one run.

Each figure is the median of interleaved rounds (ours, the peer's, ours, ...), so a busy moment of
the machine falls on both. Results go to standard output as a table and, one JSON object per line,
to the file given with --json (appended).

  bench/peers.py BUILD_DIR [--json FILE] [--rounds N] [--only open,typing,export,replace]
  bench/peers.py BUILD_DIR --geany-typing PAGE [--rounds N]   (prints geany's CPU per key there)
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """User plus system CPU time of a process so far, in seconds (None when it is gone)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLK_TCK
    except (OSError, IndexError, ValueError):
        return None


class Display:
    """A virtual screen with a window manager, for programs that need a real window."""

    def __init__(self, number=91):
        self.env = dict(os.environ, DISPLAY=f":{number}")
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        # twm asks for a click to place a window that brings no position of its own; placed at
        # random instead, every program maps at once.
        self.twmrc = tempfile.NamedTemporaryFile("w", suffix=".twmrc", delete=False)
        self.twmrc.write('RandomPlacement\nUsePPosition "on"\n')
        self.twmrc.close()
        self.wm = subprocess.Popen(["twm", "-f", self.twmrc.name], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    def close(self):
        os.unlink(self.twmrc.name)
        for p in (self.wm, self.xvfb):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()

    def visible_window(self, pid):
        try:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=self.env,
                               capture_output=True, text=True, timeout=10)
        except subprocess.TimeoutExpired:
            return None
        ids = r.stdout.split()
        return ids[-1] if ids else None

    def xdotool(self, *args):
        try:
            subprocess.run(["xdotool", *args], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=60)
        except subprocess.TimeoutExpired:
            pass


def start_to_idle(display, argv, env, settle=0.3, limit=60.0):
    """Starts a program and returns (process, seconds until its window showed and it went quiet).

    Quiet: its window is visible and it used under 2 % of a CPU over the last `settle` seconds; the
    time is taken at the start of that quiet stretch."""
    t0 = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    samples = []  # (time, cpu)
    shown = False
    while time.monotonic() - t0 < limit:
        time.sleep(0.02)
        now, cpu = time.monotonic(), cpu_seconds(proc.pid)
        if cpu is None or proc.poll() is not None:
            raise RuntimeError(f"{argv[0]} ended early")
        samples.append((now, cpu))
        if not shown:
            shown = display.visible_window(proc.pid) is not None
            continue
        start = [s for s in samples if s[0] >= now - settle]
        if now - start[0][0] < settle * 0.9:
            continue
        if cpu - start[0][1] < 0.02 * (now - start[0][0]):
            return proc, start[0][0] - t0
    proc.kill()
    raise RuntimeError(f"{argv[0]} did not go quiet within {limit} s")


def stop(proc):
    proc.send_signal(signal.SIGKILL)
    proc.wait()


class Program:
    def __init__(self, name, argv, env):
        self.name, self.argv, self.env = name, argv, env

    def command(self, path):
        return [*self.argv, path]


def ours(build, display):
    home = tempfile.mkdtemp(prefix="tw-bench-home-")
    env = dict(display.env, TAGWRIGHT_HOME=home)
    return Program("Tagwright", [os.path.join(build, "src", "tagwright")], env)


def geany(display):
    if not shutil.which("geany"):
        return None
    config = tempfile.mkdtemp(prefix="tw-bench-geany-")
    # Without NO_AT_BRIDGE it waits for an accessibility bus that is not there.
    env = dict(display.env, NO_AT_BRIDGE="1")
    return Program("geany", ["geany", "-c", config, "-i", "--no-plugins"], env)


def page(folder, name, size, single_line=False):
    path = os.path.join(folder, name)
    block = (b'<TABLE BORDER="1" WIDTH="100%"><TR><TD CLASS="cell">Some text and a back\\slash</TD></TR></TABLE>'
             b'<!-- a comment with <b>markup</b> inside --><P ALIGN="left">Paragraph &amp; more text</P>')
    if not single_line:
        block += b"\r\n"
    with open(path, "wb") as f:
        head = b"<HTML><HEAD><TITLE>Benchmark</TITLE></HEAD><BODY>" + (b"" if single_line else b"\r\n")
        f.write(head)
        written = len(head)
        while written < size:
            f.write(block)
            written += len(block)
        # A single-line page ends without a line break: Ctrl+End must land on the long line, not
        # on an empty line after it.
        f.write(b"</BODY></HTML>" + (b"" if single_line else b"\r\n"))
    return path


figures = []


def record(name, value, unit, reference=None, ref_value=None, target=None, note="", target_is_ratio=True):
    """One figure; `target` is a ratio to the reference, or with target_is_ratio=False a value."""
    ratio = value / ref_value if ref_value else None
    figures.append({"name": name, "value": round(value, 6), "unit": unit, "reference": reference,
                    "reference_value": round(ref_value, 6) if ref_value else None,
                    "ratio": round(ratio, 3) if ratio is not None else None,
                    "target": (f"<= {target}x" if target_is_ratio else f"<= {target} {unit}") if target else None,
                    "note": note})


def interleaved(rounds, me, peer, measure):
    """Runs measure(program) for ours and the peer by turns; returns both lists of results.

    A program that fails a round (measure raises RuntimeError) is reported and that round skipped."""
    mine, theirs = [], []
    for _ in range(rounds):
        for prog, out in ((me, mine), (peer, theirs)):
            if prog is None:
                continue
            try:
                out.append(measure(prog))
            except RuntimeError as e:
                print(f"  {prog.name}: {e}", file=sys.stderr)
    return mine, theirs


def bench_open(build, display, folder, rounds):
    peer = geany(display)
    me = ours(build, display)
    files = [("empty", page(folder, "empty.htm", 0)), ("10 MB", page(folder, "ten.htm", 10 << 20)),
             ("50 MB", page(folder, "fifty.htm", 50 << 20))]
    for label, path in files:
        def measure(prog):
            proc, seconds = start_to_idle(display, prog.command(path), prog.env)
            stop(proc)
            return seconds

        mine, theirs = interleaved(rounds, me, peer, measure)
        if not mine:
            continue
        m = statistics.median(mine)
        t = statistics.median(theirs) if theirs else None
        target = 0.125 if label == "50 MB" else None
        record(f"open to idle, {label} page", m, "s", "geany" if t else None, t, target,
               "" if t else "geany is not installed")


def settle(proc):
    """Waits until a program has handled its queued input: it goes quiet for 0.2 s."""
    last = cpu_seconds(proc.pid)
    while True:
        time.sleep(0.2)
        now = cpu_seconds(proc.pid)
        if now - last < 0.004:
            return
        last = now


def typing_cpu_per_key(display, prog, path, keys=10):
    """CPU seconds per key the program takes typing at the end of the page's last line, which must be
    its one long line (the page ends without a line break). The page is saved and read back."""
    with open(path, "rb") as f:
        expected = f.read() + b"x" * keys
    proc, _ = start_to_idle(display, prog.command(path), prog.env)
    try:
        window = display.visible_window(proc.pid)
        # twm gives the keyboard to the window under the pointer.
        display.xdotool("mousemove", "--window", window, "200", "200")
        display.xdotool("windowfocus", "--sync", window)
        time.sleep(0.3)
        # The end of the page is the end of its one long line: every key lands on it.
        display.xdotool("key", "ctrl+End")
        settle(proc)
        # The CPU the program takes while idle over the same stretch is taken off.
        c0, w0 = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(1.0)
        idle_rate = (cpu_seconds(proc.pid) - c0) / (time.monotonic() - w0)
        c0, w0 = cpu_seconds(proc.pid), time.monotonic()
        display.xdotool("type", "--delay", "40", "x" * keys)
        settle(proc)
        used = cpu_seconds(proc.pid) - c0 - idle_rate * (time.monotonic() - w0)
        # Saved, the page shows where the keys went: all of them at the end of the long line
        # (geany adds a line break at the end of the file as it saves).
        display.xdotool("key", "ctrl+s")
        settle(proc)
        time.sleep(0.3)
        with open(path, "rb") as f:
            if f.read().rstrip(b"\r\n") != expected:
                raise RuntimeError("the keys did not all reach the end of the long line")
        return max(used, 0.0) / keys
    finally:
        stop(proc)


def bench_typing(build, display, folder, rounds, keys=10):
    peer = geany(display)
    me = ours(build, display)
    for label, size in (("1 MB", 1 << 20), ("3 MB", 3 << 20)):
        def measure(prog):
            path = page(folder, f"line{size}.htm", size, single_line=True)
            return typing_cpu_per_key(display, prog, path, keys)

        mine, theirs = interleaved(rounds, me, peer, measure)
        if not mine:
            continue
        m = statistics.median(mine)
        t = statistics.median(theirs) if theirs else None
        record(f"typing on a {label} single-line page, CPU per key", m * 1000, "ms", "geany" if t else None,
               t * 1000 if t else None, 20.0 if label == "1 MB" else None, target_is_ratio=False)


def geany_typing(path, rounds, keys=10):
    """Prints geany's median CPU per key typing on the given single-line page, in ms, or why not."""
    needed = ("geany", "Xvfb", "twm", "xdotool")
    missing = [n for n in needed if not shutil.which(n)]
    if missing:
        print(f"not measured: {', '.join(missing)} missing")
        return
    display = Display()
    folder = tempfile.mkdtemp(prefix="tw-bench-")
    try:
        with open(path, "rb") as f:
            original = f.read()
        copy = os.path.join(folder, "line.htm")
        times = []
        for _ in range(rounds):
            with open(copy, "wb") as f:
                f.write(original)
            try:
                times.append(typing_cpu_per_key(display, geany(display), copy, keys))
            except RuntimeError as e:
                print(f"  geany: {e}", file=sys.stderr)
        if times:
            print(f"geany_ms_per_key {statistics.median(times) * 1000:.3f}")
        else:
            print("not measured: every round failed")
    finally:
        display.close()
        shutil.rmtree(folder, ignore_errors=True)


def timed(argv, stdout=subprocess.DEVNULL, limit=120):
    t0 = time.monotonic()
    try:
        r = subprocess.run(argv, stdout=stdout, stderr=subprocess.DEVNULL, timeout=limit)
    except subprocess.TimeoutExpired:
        return None, limit
    return r.returncode, time.monotonic() - t0


def bench_export(build, folder, rounds):
    src = page(folder, "export.htm", 10 << 20)
    floor = os.path.join(build, "bench", "rtf_floor")
    tw = os.path.join(build, "src", "tagwright")
    out = os.path.join(folder, "out.rtf")
    env_ok = os.path.exists(floor)
    mine, floors, hl = [], [], []
    hl_bound = None
    for _ in range(rounds):
        mine.append(timed([tw, "--export-rtf", src, out])[1])
        if env_ok:
            floors.append(timed([floor, src, out])[1])
        if shutil.which("highlight"):
            with open(out, "wb") as f:
                rc, s = timed(["highlight", "-O", "rtf", "-S", "html", "-i", src], stdout=f, limit=60)
            if rc is None:
                hl_bound = s
            hl.append(s)
    m = statistics.median(mine)
    if floors:
        record("RTF export of a 10 MB page, as a process", m, "s", "single-pass floor", statistics.median(floors), 1.5)
    if hl:
        note = f"highlight stopped at its bound of {hl_bound:.0f} s: the ratio is at most this" if hl_bound else ""
        record("RTF export of a 10 MB page, beside highlight", m, "s", "highlight -O rtf", statistics.median(hl), None,
               note)


def bench_replace_sed(build, folder, rounds):
    """Replace All itself is timed in process by bench_replaceall; here sed's time on the same page."""
    src = page(folder, "replace.htm", 10 << 20)
    times = []
    for _ in range(rounds):
        times.append(timed(["sed", "-e", "s/<TD/<TH/g", src])[1])
    record("sed s/<TD/<TH/g over a 10 MB page (the reference for Replace All)", statistics.median(times), "s")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--json")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--only", default="open,typing,export,replace")
    ap.add_argument("--geany-typing", metavar="PAGE", help="only geany's CPU per key on this single-line page")
    a = ap.parse_args()
    if a.geany_typing:
        geany_typing(a.geany_typing, a.rounds)
        return
    parts = a.only.split(",")
    folder = tempfile.mkdtemp(prefix="tw-bench-")
    display = None
    try:
        if ("open" in parts or "typing" in parts):
            if shutil.which("Xvfb") and shutil.which("twm") and shutil.which("xdotool"):
                display = Display()
            else:
                print("  skipped open and typing: Xvfb, twm and xdotool are needed", file=sys.stderr)
        if display and "open" in parts:
            bench_open(a.build, display, folder, a.rounds)
        if display and "typing" in parts:
            bench_typing(a.build, display, folder, a.rounds)
        if "export" in parts:
            bench_export(a.build, folder, a.rounds)
        if "replace" in parts:
            bench_replace_sed(a.build, folder, a.rounds)
    finally:
        if display:
            display.close()
        shutil.rmtree(folder, ignore_errors=True)
    for f in figures:
        ref = f"{f['reference_value']:.3f} {f['unit']} {f['reference']}" if f["reference"] else ""
        ratio = f"{f['ratio']:.2f}x" if f["ratio"] is not None else ""
        target = f["target"] or ""
        print(f"  {f['name']:<58} {f['value']:10.3f} {f['unit']:<3} {ratio:>8}  {ref:<32} {target} {f['note']}")
    if a.json:
        with open(a.json, "a") as out:
            for f in figures:
                out.write(json.dumps(f) + "\n")


if __name__ == "__main__":
    main()

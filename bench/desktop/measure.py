#!/usr/bin/env python3
"""Desktop benchmark driver, run by run-bench.sh on a private X desktop (Xvfb,
openbox, trayer). Runs lexoradict and the bare WebEngine window alternately
against one lexora-server, reads the probe's log (LEXORA_BENCH_LOG), /proc and
xdotool, and prints medians and ratios. It measures; it never fails on a figure.
"""
import argparse
import contextlib
import itertools
import os
import shutil
import signal
import socket
import statistics
import subprocess
import tempfile
import threading
import time
import urllib.request

WORDS = ["apple", "water", "house", "learn", "music", "river", "happy"]
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def now_ms():
    return time.time() * 1000.0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class SilentService:
    """Accepts connections on a loopback port and never answers."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(64)
        self.port = self.sock.getsockname()[1]
        self.held = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            conn, _ = self.sock.accept()
            self.held.append(conn)


# --- the process tree in /proc --------------------------------------------------

def tree(root):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def pss_mib(root):
    total = 0
    for pid in tree(root):
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024.0


CPUACCT = "/sys/fs/cgroup/cpuacct"
_group_numbers = itertools.count()


def private_cpu_group():
    """A cpuacct control group of its own for one run, where the host lets us make
    one (cgroup v1, root). Its usage counts every process and thread of the run in
    nanoseconds, also those that ended between two readings; /proc's utime and
    stime come in whole ticks (10 ms) per process, as much as a run's idle minute
    may use in all. None elsewhere: the readings then come from /proc."""
    path = os.path.join(CPUACCT, f"lexora-bench-{os.getpid()}-{next(_group_numbers)}")
    try:
        os.mkdir(path)
    except OSError:
        return None
    return path


def remove_cpu_group(path):
    for _ in range(50):
        try:
            os.rmdir(path)
            return
        except FileNotFoundError:
            return
        except OSError:
            time.sleep(0.1)  # the last of the run's processes are still leaving


def cpu_ticks(root):
    ticks = {}
    for pid in tree(root):
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            ticks[pid] = int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return ticks


def cpu_reading(run):
    """CPU seconds the run has used so far: one figure from its control group, or
    seconds per process of its tree from /proc."""
    if run.cpu_group:
        with open(os.path.join(run.cpu_group, "cpuacct.usage")) as f:
            return {None: int(f.read()) / 1e9}
    return {pid: ticks / CLOCK_TICKS for pid, ticks in cpu_ticks(run.proc.pid).items()}


def idle_cpu_percent(run, seconds):
    """CPU time of the run's processes over `seconds`, in % of one core."""
    return idle_cpu_windows(run, (0,), seconds)[0]


def idle_cpu_windows(run, offsets, seconds):
    """idle_cpu_percent over windows of `seconds` that start `offsets` seconds from
    now (ascending); overlapping windows share one wait."""
    marks = sorted({o for o in offsets} | {o + seconds for o in offsets})
    start, readings = time.monotonic(), {}
    for mark in marks:
        time.sleep(max(0.0, start + mark - time.monotonic()))
        readings[mark] = (cpu_reading(run), time.monotonic())
    percents = []
    for offset in offsets:
        (before, t0), (after, t1) = readings[offset], readings[offset + seconds]
        used = sum(t - before.get(key, 0) for key, t in after.items())
        percents.append(100.0 * used / (t1 - t0))
    return percents


def shown_idle(args, run, results, idle):
    """The idle minute from `settle` s after the page, which still holds the end of
    the start (the engine's own work 5 and 10 s after a load, the caret's last
    blinks), and the one from `settled` s, once the start is over."""
    early, settled = idle_cpu_windows(run, (0, max(0.0, args.settled - args.settle)), idle)
    results.setdefault("cpu_shown", []).append(early)
    results.setdefault("cpu_shown_settled", []).append(settled)


# --- one program run ------------------------------------------------------------

class Run:
    def __init__(self, command, env, work):
        self.log = os.path.join(work, "probe.log")
        open(self.log, "w").close()
        env = dict(env, LEXORA_BENCH_LOG=self.log)
        self.cpu_group = private_cpu_group()
        join_group = None
        if self.cpu_group:
            procs = os.path.join(self.cpu_group, "cgroup.procs")

            def join_group():  # in the child, before exec: all it starts follows
                with open(procs, "w") as f:
                    f.write(str(os.getpid()))

        self.t0 = now_ms()
        self.proc = subprocess.Popen(command, env=env, cwd=work, start_new_session=True, preexec_fn=join_group,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def events(self):
        out = []
        with open(self.log, encoding="utf-8", errors="replace") as f:
            for line in f:
                parts = line.rstrip("\n").split(" ", 2)
                if len(parts) >= 2:
                    out.append((float(parts[0]), parts[1], parts[2] if len(parts) > 2 else ""))
        return out

    def wait_for(self, predicate, timeout, after=0.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for event in self.events():
                if event[0] >= after and predicate(event):
                    return event
            time.sleep(0.05)
        return None

    def signal(self, number):
        self.proc.send_signal(number)

    def stop(self):
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        time.sleep(0.5)  # let the engine's helpers go before the next start
        if self.cpu_group:
            remove_cpu_group(self.cpu_group)


def main_page(event):
    return event[1] == "painted" and "cs/main.asp" in event[2]


def start_figures(run, results):
    mapped = run.wait_for(lambda e: e[1] == "mapped", 30)
    painted = run.wait_for(main_page, 30)
    ready = run.wait_for(lambda e: e[1] == "ready", 1)
    if ready:
        results.setdefault("start_ready", []).append(ready[0] - run.t0)
    if mapped:
        results.setdefault("start_mapped", []).append(mapped[0] - run.t0)
    if painted:
        results.setdefault("start_painted", []).append(painted[0] - run.t0)
    return mapped is not None and painted is not None


def xdotool(*args):
    try:
        return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20).stdout.strip()
    except subprocess.TimeoutExpired:
        return ""


class PixelWatch:
    """The outside eye (PixelWatch.cpp): presses Return through XTest and reports
    when the given screen area first shows other pixels."""

    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def press(self, area):
        self.proc.stdin.write("press %d %d %d %d\n" % area)
        answer = self.proc.stdout.readline().split()
        if len(answer) == 4 and answer[0] == "changed":
            return float(answer[1]), float(answer[2]), answer[3] == "1"
        return (float(answer[1]) if len(answer) > 1 else now_ms()), None, False

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def page_area(run):
    """Where the view that shows the result pages is on the screen."""
    areas = [e for e in run.events() if e[1] == "area" and ("cs/main.asp" in e[2] or "cs/search.asp" in e[2])]
    if not areas:
        return None
    x, y, w, h = (int(v) for v in areas[-1][2].split()[:4])
    return x, y, w, h


def look_ups(args, run, results, type_words=True):
    """Return -> first changed pixels of the page (seen from outside), and the older
    figure beside it: the probe's Enter -> result page painted (its second animation
    frame after loadFinished)."""
    windows = xdotool("search", "--onlyvisible", "--pid", str(run.proc.pid)).split()
    area = page_area(run)
    if not windows or area is None:
        return
    window = windows[-1]
    # Without --sync, which now and then waits for ever on a window that already has the focus.
    xdotool("windowactivate", window)
    time.sleep(0.5)
    for word in WORDS:
        if type_words:
            xdotool("key", "--window", window, "ctrl+a")
            xdotool("type", "--window", window, "--delay", "20", word)
        time.sleep(0.3)
        sent, seen, same = args.watch.press(area)
        if seen is not None:
            results.setdefault("lookup_pixels", []).append(seen - sent)
            results.setdefault("lookup_whole", []).append(1.0 if same else 0.0)
        enter = run.wait_for(lambda e: e[1] == "enter", 5, after=sent - 50)
        if enter is None:
            continue
        painted = run.wait_for(lambda e: e[1] == "painted" and "search.asp" in e[2] and f"w={word}" in e[2],
                               10, after=enter[0])
        if painted:
            results.setdefault("lookup", []).append(painted[0] - enter[0])
        time.sleep(0.5)


class SelectionOwner:
    """Another X client (xclip) owning the PRIMARY selection with `text`."""

    def __init__(self, text):
        self.proc = subprocess.Popen(["xclip", "-quiet", "-selection", "primary"], stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.proc.stdin.write(text.encode())
        self.proc.stdin.close()
        for _ in range(250):
            out = subprocess.run(["xclip", "-o", "-selection", "primary"], capture_output=True, timeout=5).stdout
            if out == text.encode():
                break
            time.sleep(0.02)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def painted_word(run, word, after):
    return run.wait_for(lambda e: e[1] == "painted" and "search.asp" in e[2] and f"w={word}" in e[2], 10,
                        after=after)


def selection_look_ups(args, run, results, rounds=1):
    """The hotkey (sent through XTest by xdotool) -> the pop-up's page painted, with
    the word in PRIMARY owned by another client; PSS once with the pop-up shown."""
    for index, word in enumerate(WORDS * rounds):
        owner = SelectionOwner(word)
        try:
            xdotool("mousemove", "400", "300")
            time.sleep(0.3)
            sent = now_ms()
            xdotool("key", "ctrl+alt+z")
            painted = painted_word(run, word, sent)
            if painted:
                results.setdefault("hotkey_painted", []).append(painted[0] - sent)
            if index == 0 and painted:
                time.sleep(args.settle)
                results.setdefault("pss_popup", []).append(pss_mib(run.proc.pid))
            xdotool("key", "Escape")
            time.sleep(0.5)
        finally:
            owner.close()


def command_line_look_ups(run, results, program, run_env, rounds=1):
    """`lexoradict WORD` started beside the running instance -> the word's page
    painted in its main window."""
    for word in WORDS * rounds:
        sent = now_ms()
        subprocess.run([program, word], env=run_env, timeout=30, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        painted = painted_word(run, word, sent)
        if painted:
            results.setdefault("command_line_painted", []).append(painted[0] - sent)
        time.sleep(0.5)


def anywhere_run(args, env, results, idle):
    """Scan mode on: idle CPU, then look-ups from the hotkey and the command line."""
    with started_program(args, env, results, scan_mode=True) as started:
        if started is None:
            return
        run, program, run_env = started
        # Once the start is over (as "idle CPU shown ... from 15 s"), scan mode on.
        settled = idle_cpu_windows(run, (max(0.0, args.settled - args.settle),), idle)[0]
        results.setdefault("cpu_scan_mode", []).append(settled)
        selection_look_ups(args, run, results)
        command_line_look_ups(run, results, program, run_env)


def anywhere_report(args, results):
    print(f"\nlook-ups from anywhere, medians of {args.runs} runs")
    print(f"{'hotkey -> pop-up painted':<34} {med(results.get('hotkey_painted', [])):>9.1f}  ms   target <= 150 "
          f"(n = {len(results.get('hotkey_painted', []))})")
    print(f"{'lexoradict WORD -> painted':<34} {med(results.get('command_line_painted', [])):>9.1f}  ms   "
          f"target <= 200 (n = {len(results.get('command_line_painted', []))})")
    shown, popup = med(results.get("pss_shown", [])), med(results.get("pss_popup", []))
    print(f"{'PSS pop-up shown / shown':<34} {popup:>9.1f} {shown:>9.1f} "
          f"{popup / shown if shown else float('nan'):>7.2f}  MiB  target <= 1.10x")
    print(f"{'idle CPU, scan mode on, from ' + str(int(args.settled)) + ' s':<34} {med(results.get('cpu_scan_mode', [])):>9.3f}  % core   target <= 0.1 %")
    for key, values in sorted(results.items()):
        print(f"  {key}: " + " ".join(f"{v:.2f}" for v in values))


def program_env(args, env, work, url, scan_mode=False):
    # Settings, "history.dat" and the single-instance lock of the run's own. The
    # settings name the program's folder, so it starts as an installed program
    # does after its first run (no first-run options dialog).
    config = os.path.join(work, "config")
    os.makedirs(os.path.join(config, "lexoradict"))
    with open(os.path.join(config, "lexoradict", "HKEY_CURRENT_USER.reg"), "w") as f:
        f.write("LEXORA REGISTRY Version 1\n;; HKEY_CURRENT_USER\n\n"
                "[Software\\\\Norvex\\\\LexoraDict]\n"
                f'"AppPath"="{os.path.realpath(work)}"\n'
                + ('"ScanMode"=dword:00000001\n' if scan_mode else ""))
    run_env = dict(env, HOME=work, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=work, LEXORA_SERVICE_URL=url)
    if args.program_flags is not None:
        run_env["QTWEBENGINE_CHROMIUM_FLAGS"] = args.program_flags
    return run_env


@contextlib.contextmanager
def started_program(args, env, results, scan_mode=False):
    """lexoradict started in a folder and settings of its own, its start figures
    taken and, `settle` s after the page, its PSS shown; gives (run, program, its
    environment), or None when no main page was painted."""
    work = tempfile.mkdtemp(prefix="lexora-bench-")
    try:
        program = shutil.copy(args.program, work)  # "history.dat" goes beside it
        run_env = program_env(args, env, work, args.service, scan_mode)
        run = Run([program], run_env, work)
        try:
            if not start_figures(run, results):
                print("  program: no main page painted", flush=True)
                yield None
                return
            time.sleep(args.settle)
            results.setdefault("pss_shown", []).append(pss_mib(run.proc.pid))
            yield run, program, run_env
        finally:
            run.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def program_run(args, env, results, idle):
    with started_program(args, env, results) as started:
        if started is None:
            return
        run = started[0]
        shown_idle(args, run, results, idle)
        # The hide itself (pages discarded, heap trimmed) is work, not idling:
        # counted apart over the same settling time as after the start.
        run.signal(signal.SIGUSR1)
        results.setdefault("cpu_hiding", []).append(idle_cpu_percent(run, args.settle))
        results.setdefault("cpu_hidden", []).append(idle_cpu_percent(run, idle))
        results.setdefault("pss_hidden", []).append(pss_mib(run.proc.pid))
        run.signal(signal.SIGUSR2)
        run.wait_for(lambda e: e[1] == "shown", 5)
        time.sleep(1.0)
        look_ups(args, run, results)
        time.sleep(args.settle)
        results.setdefault("pss_looked_up", []).append(pss_mib(run.proc.pid))


def bare_command(bare, service, immediate_frames=False):
    """The bare window on the main page; each Return loads the next word's result page."""
    look_up_pages = [service + f"cs/search.asp?w={word}&hs=BENCH&v=1" for word in WORDS]
    return [bare, *(["--immediate-frames"] if immediate_frames else []), service + "cs/main.asp", *look_up_pages]


def bare_env(env, work, flags):
    run_env = dict(env, HOME=work)
    if flags is not None:
        run_env["QTWEBENGINE_CHROMIUM_FLAGS"] = flags
    return run_env


def bare_run(args, env, results, idle):
    work = tempfile.mkdtemp(prefix="lexora-bench-")
    try:
        run = Run(bare_command(args.bare, args.service), bare_env(env, work, args.bare_flags), work)
        try:
            if not start_figures(run, results):
                print("  bare window: no main page painted", flush=True)
                return
            time.sleep(args.settle)
            results.setdefault("pss_shown", []).append(pss_mib(run.proc.pid))
            shown_idle(args, run, results, idle)
            look_ups(args, run, results, type_words=False)
            time.sleep(args.settle)
            results.setdefault("pss_looked_up", []).append(pss_mib(run.proc.pid))
        finally:
            run.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def lag_run(args, env, url, settle, results, key):
    work = tempfile.mkdtemp(prefix="lexora-bench-")
    try:
        program = shutil.copy(args.program, work)
        run_env = dict(program_env(args, env, work, url), LEXORA_BENCH_LAG="1")
        run = Run([program], run_env, work)
        try:
            time.sleep(settle)
            begin = now_ms()
            time.sleep(args.lag_seconds)
            end = now_ms()
            lags = sorted(float(e[2]) for e in run.events() if e[1] == "lag" and begin <= e[0] <= end)
            if lags:
                results.setdefault(key + "_p50", []).append(percentile(lags, 50))
                results.setdefault(key + "_p99", []).append(percentile(lags, 99))
        finally:
            run.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def start_server(binary, data):
    """A lexora-server of its own on a free port; (process, base URL, folder)."""
    port = free_port()
    work = tempfile.mkdtemp(prefix="lexora-bench-server-")
    server = subprocess.Popen([binary, "--port", str(port), "--data", data,
                               "--release", os.path.join(work, "release"),
                               "--database", os.path.join(work, "reports.sqlite3")],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    url = f"http://127.0.0.1:{port}/"
    for _ in range(100):
        try:
            urllib.request.urlopen(url, timeout=1).read()
            break
        except OSError:
            time.sleep(0.1)
    return server, url, work


def stop_server(server, work):
    server.terminate()
    server.wait()
    shutil.rmtree(work, ignore_errors=True)


def variant_run(args, env, variant, service, results):
    """One start of a variant and its 7 look-ups, nothing else."""
    work = tempfile.mkdtemp(prefix="lexora-bench-")
    try:
        if variant["kind"] == "program":
            program = shutil.copy(variant["binary"], work)
            run_env = program_env(args, env, work, service)
            run_env.pop("QTWEBENGINE_CHROMIUM_FLAGS", None)
            if variant["flags"] is not None:
                run_env["QTWEBENGINE_CHROMIUM_FLAGS"] = variant["flags"]
            run = Run([program], run_env, work)
        else:
            run = Run(bare_command(variant["binary"], service, variant["kind"] == "bare+frames"),
                      bare_env(env, work, variant["flags"]), work)
        try:
            if not start_figures(run, {}):
                print(f"  {variant['name']}: no main page painted", flush=True)
                return
            time.sleep(1.5)
            look_ups(args, run, results, type_words=variant["kind"] == "program")
        finally:
            run.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def parse_variant(text):
    """NAME|KIND|BINARY|SERVER|FLAGS; KIND program, bare or bare+frames; FLAGS
    'default' leaves QTWEBENGINE_CHROMIUM_FLAGS unset."""
    name, kind, binary, server, flags = text.split("|")
    if kind not in ("program", "bare", "bare+frames"):
        raise argparse.ArgumentTypeError(f"unknown kind {kind}")
    return {"name": name, "kind": kind, "binary": os.path.abspath(binary), "server": os.path.abspath(server),
            "flags": None if flags == "default" else flags}


def look_up_variants(args, env):
    """Look-ups only, the variants in turn within each round (the order turning
    round by round), so that all of them meet the same load on a shared machine:
    their medians and ratios belong to one run."""
    servers = {}
    results = {v["name"]: {} for v in args.variant}
    try:
        for v in args.variant:
            if v["server"] not in servers:
                servers[v["server"]] = start_server(v["server"], args.data)
        for i in range(args.runs):
            print(f"round {i + 1}/{args.runs}", flush=True)
            shift = i % len(args.variant)
            for v in args.variant[shift:] + args.variant[:shift]:
                variant_run(args, env, v, servers[v["server"]][1], results[v["name"]])
            if i + 1 < args.runs:
                variant_report(args, results, i + 1)  # what a stop half-way keeps
    finally:
        for server, _, work in servers.values():
            stop_server(server, work)
    variant_report(args, results, args.runs)


def variant_report(args, results, rounds):
    reference = args.variant[0]["name"]
    print(f"\nlook-ups, {rounds} rounds x {len(WORDS)} words; ratios to {reference} in this run")
    print(f"{'variant':<28} {'pixels':>8} {'ratio':>6} {'p25':>7} {'p75':>7} {'n':>4} {'whole':>6} "
          f"{'painted':>8} {'ratio':>6}")
    ref_pixels = med(results[reference].get("lookup_pixels", []))
    ref_painted = med(results[reference].get("lookup", []))
    for v in args.variant:
        r = results[v["name"]]
        pixels = sorted(r.get("lookup_pixels", []))
        painted = med(r.get("lookup", []))
        whole = r.get("lookup_whole", [])
        print(f"{v['name']:<28} {med(pixels):>8.1f} {med(pixels) / ref_pixels:>6.2f} "
              f"{percentile(pixels, 25) if pixels else float('nan'):>7.1f} "
              f"{percentile(pixels, 75) if pixels else float('nan'):>7.1f} {len(pixels):>4} "
              f"{sum(whole):>3.0f}/{len(whole):<2} {painted:>8.1f} {painted / ref_painted:>6.2f}")
    print("\nall values (Return -> first changed pixels, ms):")
    for v in args.variant:
        print(f"  {v['name']}: " + " ".join(f"{x:.1f}" for x in results[v["name"]].get("lookup_pixels", [])))


def percentile(sorted_values, p):
    index = min(len(sorted_values) - 1, max(0, round(p / 100.0 * (len(sorted_values) - 1))))
    return sorted_values[index]


def med(values):
    return statistics.median(values) if values else float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle-seconds", type=float, default=60)
    parser.add_argument("--lag-seconds", type=float, default=10)
    parser.add_argument("--no-lag", action="store_true", help="skip the event-loop lag runs")
    parser.add_argument("--program-flags", help="QTWEBENGINE_CHROMIUM_FLAGS for lexoradict only")
    parser.add_argument("--bare-flags", default="--process-per-site --disable-features=PaintHolding",
                        help="QTWEBENGINE_CHROMIUM_FLAGS for the bare window: by default lexoradict's own")
    parser.add_argument("--watch", required=True, help="the pixel watcher (lexora-bench-pixel-watch)")
    parser.add_argument("--variant", action="append", type=parse_variant, default=[],
                        help="look-ups only, for each such NAME|KIND|BINARY|SERVER|FLAGS in turn")
    parser.add_argument("--settle", type=float, default=3,
                        help="seconds after the page (and after the hide) before PSS and idle CPU")
    parser.add_argument("--anywhere", action="store_true",
                        help="only look-ups from anywhere (hotkey, command line) with scan mode on")
    parser.add_argument("--settled", type=float, default=15,
                        help="seconds after the page where the second, settled idle minute starts")
    args = parser.parse_args()
    for name in ("program", "bare", "server", "data"):
        setattr(args, name, os.path.abspath(getattr(args, name)))

    env = dict(os.environ)
    for name in ("LEXORA_BENCH_LOG", "LEXORA_BENCH_LAG", "LEXORA_SERVICE_URL", "QTWEBENGINE_CHROMIUM_FLAGS"):
        env.pop(name, None)

    args.watch = PixelWatch(os.path.abspath(args.watch))
    if args.variant:
        try:
            look_up_variants(args, env)
        finally:
            args.watch.close()
        return

    server, args.service, work = start_server(args.server, args.data)
    if args.anywhere:
        anywhere = {}
        try:
            for i in range(args.runs):
                print(f"run {i + 1}/{args.runs}", flush=True)
                anywhere_run(args, env, anywhere, args.idle_seconds)
        finally:
            stop_server(server, work)
            args.watch.close()
        anywhere_report(args, anywhere)
        return
    silent = SilentService()
    refused = f"http://127.0.0.1:{free_port()}/"

    program, bare, lag = {}, {}, {}
    try:
        for i in range(args.runs):
            print(f"run {i + 1}/{args.runs}", flush=True)
            # Alternate which goes first, so neither always meets a warmer cache.
            order = [(bare_run, bare), (program_run, program)]
            for run_one, results in (order if i % 2 == 0 else order[::-1]):
                run_one(args, env, results, args.idle_seconds)
            for key, url, settle in () if args.no_lag else (("answers", args.service, 4), ("refuses", refused, 4),
                                     ("silent", f"http://127.0.0.1:{silent.port}/", 13)):
                lag_run(args, env, url, settle, lag, key)
    finally:
        stop_server(server, work)
        args.watch.close()

    report(args, program, bare, lag)


def report(args, program, bare, lag):
    def row(name, key, unit, target=None, digits=1):
        p, b = med(program.get(key, [])), med(bare.get(key, []))
        ratio = p / b if b == b and b else float("nan")
        line = f"{name:<34} {p:>9.{digits}f} {b:>9.{digits}f} {ratio:>7.2f}  {unit}"
        if target:
            line += f"   target {target}"
        print(line)

    print(f"\nmedians of {args.runs} runs each (n = program/bare: "
          f"{len(program.get('start_painted', []))}/{len(bare.get('start_painted', []))})")
    print(f"{'':<34} {'program':>9} {'bare':>9} {'ratio':>7}")
    print("CPU counted " + ("by a cpuacct group per run, in ns" if os.access(CPUACCT, os.W_OK)
                            else "from /proc utime + stime, in ticks of 10 ms per process"))
    row("start -> start-up code done", "start_ready", "ms")
    row("start -> window mapped", "start_mapped", "ms")
    row("start -> main page painted", "start_painted", "ms", "<= 1.10x")
    row("PSS shown", "pss_shown", "MiB", "<= 1.10x")
    row(f"PSS after {len(WORDS)} look-ups", "pss_looked_up", "MiB", "")
    hidden, shown_bare = med(program.get("pss_hidden", [])), med(bare.get("pss_shown", []))
    print(f"{'PSS hidden ' + str(int(args.idle_seconds)) + ' s (vs bare shown)':<34} {hidden:>9.1f} "
          f"{shown_bare:>9.1f} {hidden / shown_bare if shown_bare else float('nan'):>7.2f}  MiB   target <= 0.65x")
    row(f"idle CPU shown {int(args.idle_seconds)} s from {int(args.settle)} s", "cpu_shown", "% core",
        "<= 0.1 %", digits=3)
    row(f"idle CPU shown {int(args.idle_seconds)} s from {int(args.settled)} s", "cpu_shown_settled", "% core",
        "<= 0.1 %", digits=3)
    print(f"{'idle CPU hidden ' + str(int(args.idle_seconds)) + ' s':<34} {med(program.get('cpu_hidden', [])):>9.3f}"
          f"{'':>18}  % core   target <= 0.1 %")
    print(f"{'CPU hiding, first ' + str(int(args.settle)) + ' s':<34} {med(program.get('cpu_hiding', [])):>9.3f}"
          f"{'':>18}  % core")
    row("look-up Return -> pixels changed", "lookup_pixels", "ms", "<= 30 ms and <= 1.20x")
    row("look-up Enter -> result painted", "lookup", "ms", "<= 120 ms")
    for name, results in (("program", program), ("bare", bare)):
        whole = results.get("lookup_whole", [])
        print(f"  {name}: {len(results.get('lookup_pixels', []))} look-ups seen, the first changed picture "
              f"already the final one in {sum(whole):.0f} of {len(whole)}")
    for key, name in (("answers", "answers"), ("refuses", "refuses"), ("silent", "never answers")):
        print(f"{'lag p50 / p99, service ' + name:<34} {med(lag.get(key + '_p50', [])):>9.2f} "
              f"{med(lag.get(key + '_p99', [])):>9.2f}{'':>8}  ms   target p99 <= 16")
    print("\nall values:")
    for name, results in (("program", program), ("bare", bare), ("lag", lag)):
        for key, values in sorted(results.items()):
            print(f"  {name} {key}: " + " ".join(f"{v:.2f}" for v in values))


if __name__ == "__main__":
    main()

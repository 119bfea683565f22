#!/usr/bin/env python3
"""A seeded random player for the `game` host.

It plays the host through its script on standard input and reads what the
host prints, so that it taps the nodes that are there: taps anywhere, taps on
live node names (read from `tree`), bursts of taps with no frame between,
waits of 0 to 5 s, background and foreground, `away`, and odd values `set`
on the keys the save holds (negative, huge, "nan", empty), starting from one
of several save states.

A run fails on a crash, a sanitizer report, a hang or any exit code but 0.
The commands it sent (without the read-only `tree`/`save`/`scene`) are a
script that replays the run with `game --headless --script FILE` and the same
flags; a failing script is cut down by dropping lines while it still fails
the same way, and the seed, the state and the shortest script are printed.

  randomplay.py --game build-asan/host/game --seeds 1-20 --actions 500
"""

import argparse
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CLOCK = 1767225600  # 2026-01-01 00:00:00 UTC

TUTORIAL_DONE = ["set bool show_prologue true", "set bool tutorial_end true"]
STATES = {
    # A first launch: the opening and the tutorial still to come.
    "fresh": [],
    "tutorial": TUTORIAL_DONE,
    # Love and points to buy anything, girls of every class in play.
    "rich": TUTORIAL_DONE
    + ["set text current_count 1000000000000000", "set int kakin-IAP-category_id-point 100000"]
    + [f"set int class{c:02d}_count 10" for c in range(1, 9)]
    + [f"set int class{c:02d}_level 2" for c in range(1, 9)],
    # Classes 1 to 7 at level 4 and class 8 one evolution short: the boss is due.
    "late": TUTORIAL_DONE
    + [f"set int class{c:02d}_count 25" for c in range(1, 9)]
    + [f"set int class{c:02d}_level 4" for c in range(1, 8)]
    + ["set int class08_level 3", "set text current_count 1000000000000"],
}

ODD_INTS = ["-1", "-2147483648", "2147483647", "0", "1000000", "-100"]
ODD_TEXTS = ["-1", "", "nan", "-nan", "inf", "1e308", "1e39", "99999999999999999999999", "-0.5", "abc"]
AWAYS = [1, 59, 100, 101, 3600, 86400, 864000, 10**9, 9223372036854775807]

# The first line of a report that says what went wrong, for telling failures apart.
REPORT = re.compile(
    r"(\S+:\d+:\d+: runtime error: [^\n]*|ERROR: AddressSanitizer: [\w-]+|ERROR: LeakSanitizer: [^\n]*"
    r"|Assertion [^\n]* failed)"
)
SOURCE_FRAME = re.compile(r"#\d+ 0x[0-9a-f]+ in (\S+) (\S*/(?:engine|Classes|host)/\S+)")


class Failure(Exception):
    pass


def signature(rc, stderr_text, hung):
    """What kind of failure a run had, or None when it passed."""
    if hung:
        # The stack that SIGABRT made the sanitizer print says where it hung.
        # The innermost frame of the game's own code, else of the engine or the host.
        paths = [m.group(2) for m in SOURCE_FRAME.finditer(stderr_text)]
        paths = [p for p in paths if "/Classes/" in p] or paths
        return "hang" + (" in " + paths[0].split("/")[-1].split(":")[0] if paths else "")
    m = REPORT.search(stderr_text)
    if m:
        sig = re.sub(r"^\S*/([^/:]+):(\d+):\d+:", r"\1:\2:", m.group(1))  # file:line, no column
        sig = re.sub(r"0x[0-9a-f]+", "0x?", sig)
        frame = SOURCE_FRAME.search(stderr_text, m.end())
        if frame and "runtime error" not in sig:
            sig += " at " + re.sub(r":\d+$", "", frame.group(2).split("/")[-1])
        return sig
    if rc < 0:
        return f"signal {-rc}"
    if rc != 0:
        return f"exit {rc}"
    return None


def host_command(args, save_dir, seed, script):
    return [args.game, "--headless", "--resources", args.resources, "--save-dir", save_dir,
            "--clock", str(CLOCK), "--seed", str(seed), "--script", script]


def env():
    e = dict(os.environ)
    # handle_abort: a hung run is stopped with SIGABRT, so the sanitizer prints where it was.
    e.setdefault("ASAN_OPTIONS", "detect_leaks=1:handle_abort=1")
    e.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    e["TZ"] = "UTC"
    return e


class Host:
    """The host running a script from our pipe; standard error goes to a file."""

    def __init__(self, args, seed):
        self.save_dir = tempfile.mkdtemp(prefix="randomplay-")
        self.err = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(host_command(args, self.save_dir, seed, "-"), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self.err, env=env())
        self.timeout = args.hang_seconds
        self.buffer = b""
        self.hung = False
        self.asked = 0

    def send(self, line):
        try:
            self.proc.stdin.write((line + "\n").encode())
        except (BrokenPipeError, OSError):
            raise Failure()

    def ask(self, line):
        """Sends a read-only command and returns its output lines."""
        self.asked += 1
        mark = f"randomplay-sync-{self.asked}"  # a key never set: prints "<mark>=(unset)"
        self.send(line)
        self.send("save " + mark)
        try:
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            raise Failure()
        end = re.compile(rb"(?:^|\n)" + mark.encode() + rb"=[^\n]*\n")
        deadline = time.monotonic() + self.timeout
        while True:
            m = end.search(self.buffer)
            if m:
                text = self.buffer[: m.start()].decode(errors="replace")
                self.buffer = self.buffer[m.end():]
                return text.splitlines()
            left = deadline - time.monotonic()
            if left <= 0:
                self.hung = True
                raise Failure()
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready:
                chunk = os.read(self.proc.stdout.fileno(), 65536)
                if not chunk:
                    raise Failure()
                self.buffer += chunk

    def finish(self):
        """Ends the script; returns (exit code, standard error, hung)."""
        try:
            self.proc.stdin.flush()
            self.proc.stdin.close()
        except (BrokenPipeError, OSError):
            pass
        deadline = time.monotonic() + self.timeout
        while not self.hung:
            left = deadline - time.monotonic()
            if left <= 0:
                self.hung = True
                break
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready and not os.read(self.proc.stdout.fileno(), 65536):
                break
        try:
            if not self.hung:
                self.proc.wait(timeout=max(1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.hung = True
        if self.hung:
            stop_hung(self.proc)
        self.err.seek(0)
        text = self.err.read().decode(errors="replace")
        self.err.close()
        shutil.rmtree(self.save_dir, ignore_errors=True)
        return self.proc.returncode, text, self.hung


def stop_hung(proc):
    """A hung game loop never looks at SIGTERM: SIGABRT for the stack, then SIGKILL."""
    try:
        proc.send_signal(signal.SIGABRT)
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


TREE_LINE = re.compile(r'^( *)(\S+) name="([^"]*)" tag=(-?\d+) pos=\([^)]*\) (visible|hidden)')


class TreeNode:
    def __init__(self, name, tag, visible):
        self.name, self.tag, self.visible, self.children = name, tag, visible, []


def parse_tree(tree_lines):
    """The scene of `tree` output, or None."""
    root = None
    stack = []  # (depth, node)
    for line in tree_lines:
        m = TREE_LINE.match(line)
        if not m:
            continue
        depth = len(m.group(1)) // 2
        node = TreeNode(m.group(3), int(m.group(4)), m.group(5) == "visible")
        while stack and stack[-1][0] >= depth:
            stack.pop()
        if stack:
            stack[-1][1].children.append(node)
        elif root is None:
            root = node
        stack.append((depth, node))
    return root


def resolve(root, path):
    """The node tap-node finds for a path (the host's search: depth first, shown nodes only)."""

    def below(node, name, tag):
        for child in node.children:
            if not child.visible:
                continue
            if (not name or child.name == name) and (tag is None or child.tag == tag):
                return child
            found = below(child, name, tag)
            if found:
                return found
        return None

    node = root if root and root.visible else None
    for segment in path.split("/"):
        if not node:
            break
        name, _, tag = segment.partition("@")
        node = below(node, name, int(tag) if tag else None)
    return node


def live_paths(tree_lines):
    """tap-node paths that find a shown node: NAME, NAME@TAG and PARENT/NAME."""
    root = parse_tree(tree_lines)
    paths = []

    def walk(node, parent_name):
        for child in node.children:
            if not child.visible:
                continue
            if child.name:
                candidates = [child.name]
                if child.tag != -1:
                    candidates.append(f"{child.name}@{child.tag}")
                if parent_name:
                    candidates.append(f"{parent_name}/{child.name}")
                paths.extend(c for c in candidates if resolve(root, c) is not None)
            walk(child, child.name or parent_name)

    if root and root.visible:
        walk(root, "")
    return sorted(set(paths))


def play(args, seed, state):
    """One random run; returns (script lines, actions played, failure signature or None, stderr)."""
    rng = random.Random(f"{seed}/{state}")
    host = Host(args, seed)
    script = list(STATES[state])
    keys = []

    unasked = 0

    def send(line):
        nonlocal unasked
        script.append(line)
        host.send(line)
        unasked += 1
        if unasked >= 40:  # keeps the pipe short and a hang found soon
            unasked = 0
            host.ask("scene")

    def tap_anywhere():
        send(f"tap {rng.randint(0, 640)} {rng.randint(0, 1136)}")

    def tap_live():
        paths = live_paths(host.ask("tree"))
        buttons = [p for p in paths if re.search(r"(^|/)(btn|tap|img|Btn)", p)]
        pool = buttons if buttons and rng.random() < 0.8 else paths
        if pool:
            send(f'tap-node "{rng.choice(pool)}"')
        else:
            tap_anywhere()

    def tap():
        (tap_live if rng.random() < 0.6 else tap_anywhere)()

    def odd_set():
        nonlocal keys
        if not keys or rng.random() < 0.1:
            keys = [line.split("=", 1)[0] for line in host.ask("save") if "=" in line]
        if not keys:
            return
        key = rng.choice(keys)
        kind = rng.random()
        if kind < 0.45:
            send(f"set int {key} {rng.choice(ODD_INTS)}")
        elif kind < 0.9:
            send(f'set text {key} "{rng.choice(ODD_TEXTS)}"')
        else:
            send(f"set bool {key} {rng.choice(['true', 'false'])}")

    def wait():
        r = rng.random()
        seconds = 0 if r < 0.1 else round(rng.uniform(0, 0.5), 3) if r < 0.6 else round(rng.uniform(0, 5), 2)
        send(f"wait {seconds}")

    done = 0
    try:
        for line in script:
            host.send(line)
        send("wait 3")
        while done < args.actions:
            r = rng.random()
            if r < 0.35:
                tap()
            elif r < 0.45:
                for _ in range(rng.randint(2, 5)):  # a burst: all in one frame
                    tap()
            elif r < 0.75:
                wait()
            elif r < 0.82:
                send("background")
                if rng.random() < 0.5:
                    send(f"away {rng.choice(AWAYS)}")
                if rng.random() < 0.4:
                    tap()
                if rng.random() < 0.3:
                    wait()
                send("foreground")
            elif r < 0.86:
                send(f"away {rng.choice(AWAYS)}")
            elif r < 0.90 and args.odd_sets:
                odd_set()
            else:
                wait()
            done += 1
        send("wait 1")
        host.ask("scene")
    except Failure:
        pass
    rc, err, hung = host.finish()
    return script, done, signature(rc, err, hung), err


def replay(args, seed, lines):
    """Runs a script from a file; returns its failure signature or None."""
    save_dir = tempfile.mkdtemp(prefix="randomplay-")
    with tempfile.NamedTemporaryFile("w", suffix=".script", delete=False) as f:
        f.write("\n".join(lines) + "\n")
        path = f.name
    try:
        with tempfile.TemporaryFile() as err:
            p = subprocess.Popen(host_command(args, save_dir, seed, path), stdout=subprocess.DEVNULL, stderr=err,
                                 env=env())
            hung = False
            try:
                p.wait(timeout=args.replay_hang_seconds)
            except subprocess.TimeoutExpired:
                hung = True
                stop_hung(p)
            err.seek(0)
            return signature(p.returncode, err.read().decode(errors="replace"), hung)
    finally:
        os.unlink(path)
        shutil.rmtree(save_dir, ignore_errors=True)


def minimise(args, seed, lines, sig):
    """Cuts the script to the shortest failing prefix, then drops chunks of lines and single
    lines while it still fails the same way."""
    deadline = time.monotonic() + args.minimise_seconds
    if replay(args, seed, lines) != sig:
        return lines, False
    # The lines after the failure never ran: the shortest failing prefix first.
    lo, hi = 1, len(lines)
    while lo < hi and time.monotonic() < deadline:
        mid = (lo + hi) // 2
        if replay(args, seed, lines[:mid]) == sig:
            hi = mid
        else:
            lo = mid + 1
    lines = lines[:hi]
    chunk = max(1, len(lines) // 2)
    while chunk >= 1 and time.monotonic() < deadline:
        i = 0
        changed = False
        while i < len(lines) and time.monotonic() < deadline:
            candidate = lines[:i] + lines[i + chunk:]
            if candidate and replay(args, seed, candidate) == sig:
                lines = candidate
                changed = True
            else:
                i += chunk
        if not changed:
            chunk //= 2
    return lines, True


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-", 1)
            seeds.extend(range(int(a), int(b) + 1))
        elif part:
            seeds.append(int(part))
    return seeds


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", required=True, help="the host program (an ASan/UBSan build finds most)")
    ap.add_argument("--resources", default=os.path.join(os.path.dirname(__file__), "..", "..", "Resources"))
    ap.add_argument("--seeds", default="1", help="e.g. 1,2,7 or 1-100")
    ap.add_argument("--states", default=",".join(STATES), help="save states: " + ", ".join(STATES))
    ap.add_argument("--actions", type=int, default=300, help="random actions per run")
    ap.add_argument("--no-odd-sets", dest="odd_sets", action="store_false",
                    help="no odd save values (play as a player could)")
    ap.add_argument("--hang-seconds", type=float, default=60, help="no answer for this long is a hang")
    ap.add_argument("--replay-hang-seconds", type=float, default=15,
                    help="a replayed script that runs this long is a hang")
    ap.add_argument("--minimise-seconds", type=float, default=120, help="time to cut down each failure")
    ap.add_argument("--out", default="randomplay-out", help="where failing scripts are written")
    ap.add_argument("--known", help="file of known failures: one signature fragment a line")
    args = ap.parse_args()
    args.resources = os.path.abspath(args.resources)

    known = []
    if args.known and os.path.exists(args.known):
        with open(args.known) as f:
            known = [l.strip() for l in f if l.strip() and not l.startswith("#")]

    os.makedirs(args.out, exist_ok=True)
    total_actions = 0
    failures = 0
    known_count = 0
    started = time.monotonic()
    for seed in parse_seeds(args.seeds):
        for state in args.states.split(","):
            lines, done, sig, err = play(args, seed, state)
            total_actions += done
            if sig is None:
                print(f"randomplay: seed {seed} {state}: ok", flush=True)
                continue
            is_known = any(k in sig for k in known)
            name = f"seed{seed}-{state}"
            with open(os.path.join(args.out, name + ".stderr"), "w") as f:
                f.write(err)
            with open(os.path.join(args.out, name + ".full.script"), "w") as f:
                f.write("\n".join(lines) + "\n")
            # A known failure is not cut down (it takes time and is already understood).
            short, replays = (lines, True) if is_known else minimise(args, seed, lines, sig)
            with open(os.path.join(args.out, name + ".script"), "w") as f:
                f.write(f"# randomplay seed {seed}, state {state}: {sig}\n")
                f.write(f"# replay: game --headless --script FILE --clock {CLOCK} --seed {seed}\n")
                f.write("\n".join(short) + "\n")
            label = "known failure" if is_known else "FAILED"
            print(f"randomplay: seed {seed} {state}: {label}: {sig}", flush=True)
            if not replays:
                print("  (the script does not fail the same way when replayed from a file)")
            what = "script" if is_known else f"shortest script ({len(short)} of {len(lines)} lines)"
            print(f"  {what}: {os.path.join(args.out, name)}.script")
            if not is_known:
                failures += 1
                for line in short:
                    print("    " + line)
            else:
                known_count += 1
    print(f"randomplay: {total_actions} actions, {failures} failures, {known_count} known, "
          f"{time.monotonic() - started:.0f} s", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Compares `vex-patch diff`/`patch` with zstd --patch-from, xdelta3 and
bsdiff/bspatch on the same pairs of files, in one run.

Pairs (sizes in MiB from BENCH_SIZES, default "8 64 256"):
  release    the old file is made of real binaries of this machine; the new
             one changes it the way a release does: code inserted and
             removed, pointers shifted across a region, resources replaced
  all-new    an unrelated new file of random bytes
  identical  the new file equals the old one

Real pairs (BENCH_REAL, default "libjvm.so libnode.so.108"): one file of two
versions of a Debian package, the two newest versions the archive offers,
fetched with `apt-get download` and unpacked with `dpkg-deb -x`; the run
prints which versions it used. BENCH_REAL="" leaves them out.

The rows vex-1cpu and vex-2cpu run vex-patch under `taskset` on one and two
processors (the row vex may use all of them); vex-before runs the program
VEX_PATCH_BEFORE (an earlier build) when it is set, for its peak memory. The
time vex-patch spends flushing files to disk (fsync) is measured in one
more run under strace, since the peers do not flush.

The row vex-make runs `vex-patch make` of a one-file patch of the pair (the
patch maker's road, which must need no more memory than `diff`); it has no
patch step. Each command runs under /usr/bin/time -f "%e %M" for its wall time and
peak memory (a command that runs out of time shows the peak it had reached);
a command that took less than 30 seconds (REPEAT_UNDER) runs again, BENCH_RUNS
times in all, and its fastest run is shown (on a virtual machine the first
use of memory freed by an earlier command can cost several times as much);
every rebuilt file is compared with the new one. vex-patch also runs with
--times, which gives the time of CreateDiff and of Apply alone (without
reading, loading, saving and writing files). Environment:
  BENCH_SIZES    sizes in MiB                 (default "8 64 256")
  BENCH_KINDS    pair kinds                   (default "release all-new identical")
  BENCH_TOOLS    tools                        (default "vex vex-2cpu vex-1cpu vex-make zstd xdelta3 bsdiff",
                                               and vex-before with VEX_PATCH_BEFORE)
  BENCH_REAL     real pairs                   (default "libjvm.so libnode.so.108")
  BENCH_DIR      work folder for the pairs    (default /tmp/vex-diff-bench)
  BENCH_TIMEOUT  seconds per command          (default 900)
  BENCH_RUNS     runs of a short command      (default 2)
  VEX_PATCH      the vex-patch program to measure
  VEX_PATCH_BEFORE  an earlier vex-patch, shown as vex-before
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import time

MIB = 1 << 20
TIMEOUT = int(os.environ.get("BENCH_TIMEOUT", "900"))
RUNS = max(1, int(os.environ.get("BENCH_RUNS", "2")))
REPEAT_UNDER = 30  # seconds: longer commands run once


def log(text):
    print(text, file=sys.stderr, flush=True)


# ---------------------------------------------------------------- pairs

def machine_binaries():
    """Real executables and libraries of this machine, largest first, in a fixed order."""
    roots = ["/usr/lib/x86_64-linux-gnu", "/usr/lib", "/usr/bin", "/usr/libexec", "/usr/sbin"]
    seen, files = set(), []
    for root in roots:
        for folder, _, names in os.walk(root):
            for name in sorted(names):
                path = os.path.join(folder, name)
                try:
                    if os.path.islink(path) or not os.path.isfile(path):
                        continue
                    real = os.path.realpath(path)
                    if real in seen:
                        continue
                    with open(path, "rb") as f:
                        if f.read(4) != b"\x7fELF":
                            continue
                    seen.add(real)
                    files.append((os.path.getsize(path), path))
                except OSError:
                    continue
    files.sort(key=lambda item: (-item[0], item[1]))
    return [path for _, path in files]


def random_bytes(rng, count):
    return b"".join(rng.randbytes(min(16 * MIB, count - at)) for at in range(0, count, 16 * MIB))


def old_file(size, binaries):
    out = bytearray()
    for path in binaries:
        if len(out) >= size:
            break
        with open(path, "rb") as f:
            out += f.read(size - len(out))
    rng = random.Random(size)
    while len(out) < size:  # a machine with few binaries: pad with random bytes
        out += rng.randbytes(min(MIB, size - len(out)))
    return bytes(out)


def release_of(old, seed):
    """The new version of an executable-like file."""
    rng = random.Random(seed)
    data = bytearray(old)
    size = len(data)
    # Pointers shifted across a region: every aligned 32-bit word of the
    # region that looks like an offset into the file moves by 0x40.
    start = size // 5
    end = start + size // 10
    words = memoryview(data)[start - start % 4:end - end % 4].cast("I")
    for k in range(len(words)):
        if 0x1000 <= words[k] < size:
            words[k] += 0x40
    words.release()
    # Resources replaced: a few blocks of 64 KiB rewritten.
    for _ in range(max(1, size // (16 * MIB))):
        at = rng.randrange(0, size - 65536)
        data[at:at + 65536] = rng.randbytes(65536)
    # Code inserted and removed.
    edits = sorted(rng.randrange(0, size) for _ in range(max(8, size // (256 * 1024))))
    pieces, cursor = [], 0
    for at in edits:
        if at < cursor:
            continue
        pieces.append(bytes(data[cursor:at]))
        run = rng.randrange(16, 4096)
        if rng.random() < 0.5:
            pieces.append(rng.randbytes(run))
            cursor = at
        else:
            cursor = at + run
    pieces.append(bytes(data[cursor:]))
    return b"".join(pieces)


def make_pairs(folder, sizes, kinds):
    os.makedirs(folder, exist_ok=True)
    binaries = None
    pairs = []
    for mib in sizes:
        size = mib * MIB
        old_path = os.path.join(folder, "old-%d" % mib)
        for kind in kinds:
            new_path = os.path.join(folder, "%s-%d" % (kind, mib))
            pairs.append((kind, mib, old_path, new_path))
        if all(os.path.exists(p) for p in [old_path] + [q for _, m, _, q in pairs if m == mib]):
            continue
        if binaries is None:
            binaries = machine_binaries()
        log("making the %d MiB pairs" % mib)
        old = old_file(size, binaries)
        with open(old_path, "wb") as f:
            f.write(old)
        for kind in kinds:
            new_path = os.path.join(folder, "%s-%d" % (kind, mib))
            if kind == "release":
                new = release_of(old, mib)
            elif kind == "all-new":
                new = random_bytes(random.Random(mib + 1000), size)
            else:
                new = old
            with open(new_path, "wb") as f:
                f.write(new)
    return pairs


# Real release pairs: (name, Debian package, path of the file in the package).
REAL_FILES = {
    "libjvm.so": ("openjdk-17-jre-headless", "usr/lib/jvm/java-17-openjdk-amd64/lib/server/libjvm.so"),
    "libnode.so.108": ("libnode108", "usr/lib/x86_64-linux-gnu/libnode.so.108"),
}


def archive_versions(package):
    """The versions of the package the archive offers, newest first."""
    out = subprocess.run(["apt-cache", "madison", package], capture_output=True, text=True).stdout
    versions = []
    for line in out.splitlines():
        parts = [p.strip() for p in line.split("|")]
        if len(parts) >= 2 and parts[1] not in versions:
            versions.append(parts[1])
    return versions


def real_pairs(folder, names):
    """(kind, MiB, old path, new path) of each real pair, and the lines that say what they are."""
    pairs, notes = [], []
    debs = os.path.join(folder, "debs")
    os.makedirs(debs, exist_ok=True)
    for name in names:
        if name not in REAL_FILES:
            sys.exit("BENCH_REAL: no real pair named %s (known: %s)" % (name, " ".join(REAL_FILES)))
        package, inside = REAL_FILES[name]
        versions = archive_versions(package)
        if len(versions) < 2:
            notes.append("%s: the archive offers fewer than two versions of %s; left out" % (name, package))
            continue
        new_version, old_version = versions[0], versions[1]
        paths = []
        for version in (old_version, new_version):
            tag = version.replace(":", "_").replace("~", "_").replace("+", "_")
            path = os.path.join(folder, "real-%s-%s" % (name, tag))
            if not os.path.exists(path):
                log("fetching %s %s" % (package, version))
                unpacked = os.path.join(debs, "%s-%s" % (package, tag))
                subprocess.run(["apt-get", "download", "-qq", "%s=%s" % (package, version)], cwd=debs, check=True,
                               stdout=subprocess.DEVNULL)
                deb = [f for f in os.listdir(debs) if f.endswith(".deb") and f.startswith(package + "_")
                       and f.split("_")[1].replace("%3a", ":") == version]
                if not deb:
                    sys.exit("apt-get download gave no package file for %s %s" % (package, version))
                subprocess.run(["dpkg-deb", "-x", os.path.join(debs, deb[0]), unpacked], check=True)
                shutil.copyfile(os.path.join(unpacked, inside), path)
                shutil.rmtree(unpacked)
            paths.append(path)
        size = os.path.getsize(paths[1])
        mib = round(size / MIB)
        pairs.append(("%s" % name, mib, paths[0], paths[1]))
        notes.append("%s %d MiB: /%s of Debian's %s %s (old) and %s (new), %s and %s bytes" % (
            name, mib, inside, package, old_version, new_version, "{:,}".format(os.path.getsize(paths[0])),
            "{:,}".format(size)))
    return pairs, notes


# ---------------------------------------------------------------- tools

def window_log(*paths):
    largest = max(os.path.getsize(p) for p in paths)
    return min(31, max(10, math.ceil(math.log2(largest + 1)) + 1))


def release_folders(old, new):
    """Folders OLD/ and NEW/ beside the pair, each holding its file as "file" (hard links)."""
    base = new + ".release"
    for side, path in (("old", old), ("new", new)):
        folder = os.path.join(base, side)
        os.makedirs(folder, exist_ok=True)
        link = os.path.join(folder, "file")
        if not os.path.exists(link):
            os.link(path, link)
    return os.path.join(base, "old"), os.path.join(base, "new")


def tool_commands(tool, vex, old, new, out, rebuilt):
    """(diff command, patch command or None) of one tool."""
    size = max(os.path.getsize(old), os.path.getsize(new))
    if tool == "vex-make":
        old_dir, new_dir = release_folders(old, new)
        return [vex, "make", old_dir, new_dir, "file", "-o", out], None
    if tool in ("vex", "vex-before"):
        program = vex if tool == "vex" else os.environ["VEX_PATCH_BEFORE"]
        return [program, "diff", "--times", old, new, out], [program, "patch", "--times", old, out, rebuilt]
    if tool in ("vex-2cpu", "vex-1cpu"):  # a 2-core or 1-core machine
        cpus = ["taskset", "-c", "0,1" if tool == "vex-2cpu" else "0"]
        return (cpus + [vex, "diff", "--times", old, new, out], cpus + [vex, "patch", "--times", old, out, rebuilt])
    if tool == "zstd":
        w = window_log(old, new)
        return (["zstd", "-q", "-f", "-T1", "--long=%d" % w, "--patch-from=" + old, new, "-o", out],
                ["zstd", "-q", "-d", "-f", "--long=%d" % w, "--patch-from=" + old, out, "-o", rebuilt])
    if tool == "xdelta3":
        window = 1 << max(20, math.ceil(math.log2(size + 1)))  # a power of two covering the source
        return (["xdelta3", "-e", "-f", "-B", str(window), "-s", old, new, out],
                ["xdelta3", "-d", "-f", "-B", str(window), "-s", old, out, rebuilt])
    if tool == "bsdiff":
        return ["bsdiff", old, new, out], ["bspatch", old, rebuilt, out]
    raise ValueError(tool)


def high_water_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def steps_of(lines):
    """The step times a `--times` run printed ("times: read 0.05 s, apply 0.08 s")."""
    steps = {}
    for line in lines:
        if line.startswith("times: "):
            for item in line[len("times: "):].split(", "):
                name, seconds, _ = item.split(" ")
                steps[name] = float(seconds)
    return steps


def measure(command, timeout):
    """(seconds, peak KiB, step times) of one run under /usr/bin/time -f "%e %M";
    ("timeout", peak KiB so far) when it ran out of time; "failed" when it
    failed."""
    child = subprocess.Popen(["/usr/bin/time", "-f", "%e %M"] + command, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    start, peak = time.monotonic(), 0
    while True:
        try:
            _, err = child.communicate(timeout=0.2)
            break
        except subprocess.TimeoutExpired:
            for pid in children(child.pid):
                peak = max(peak, high_water_kib(pid))
            if time.monotonic() - start > timeout:
                for pid in children(child.pid):
                    os.kill(pid, 9)
                child.communicate()
                return "timeout", peak
    lines = err.decode(errors="replace").strip().splitlines()
    if child.returncode != 0 or not lines:
        return "failed"
    seconds, kib = lines[-1].split()
    return float(seconds), int(kib), steps_of(lines)


def measure_best(command, timeout):
    """measure(), repeated while the runs are short; the fastest run."""
    best = measure(command, timeout)
    for _ in range(RUNS - 1):
        if not timed(best) or best[0] >= REPEAT_UNDER:
            break
        again = measure(command, timeout)
        if timed(again) and again[0] < best[0]:
            best = again
    return best


def flush_seconds(command):
    """The seconds the command spent in fsync and fdatasync, from one run under strace."""
    trace = "/tmp/vex-diff-bench-strace.%d" % os.getpid()
    result = subprocess.run(["strace", "-f", "-T", "-qq", "-e", "trace=fsync,fdatasync", "-o", trace] + command,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    total = 0.0
    try:
        with open(trace) as f:
            for line in f:
                if "<" in line and line.rstrip().endswith(">"):
                    total += float(line.rstrip()[line.rindex("<") + 1:-1])
        os.remove(trace)
    except OSError:
        return None
    return total if result.returncode == 0 else None


def content_size(path):
    """The bytes up to the last non-zero one: a saver pads its stream with zeros."""
    with open(path, "rb") as f:
        data = f.read()
    return len(data.rstrip(b"\0"))


def same_file(a, b):
    return subprocess.run(["cmp", "-s", a, b]).returncode == 0


# ---------------------------------------------------------------- main

def timed(value):
    return isinstance(value, tuple) and not isinstance(value[0], str)


def fmt_time(value):
    if timed(value):
        return "%.2f s" % value[0]
    if isinstance(value, tuple):
        return "> %d s" % TIMEOUT
    return value


def fmt_peak(value):
    if not isinstance(value, tuple) or not value[1]:
        return "-"
    return ("%d MiB" if timed(value) else ">= %d MiB") % round(value[1] / 1024)


def ratio(a, b):
    if timed(a) and timed(b) and b[0] > 0:
        return a[0] / b[0]
    return None


def step_ratio(a, step, b):
    """One step of a vex run (from --times) over the whole run of a peer."""
    if timed(a) and timed(b) and b[0] > 0 and step in a[2]:
        return a[2][step] / b[0]
    return None


def peak_ratio(a, b):
    if timed(a) and isinstance(b, tuple) and b[1] > 0:
        return a[1] / b[1]
    return None


def fmt_ratio(value):
    return "-" if value is None else "%.2f" % value


def main():
    vex = os.environ.get("VEX_PATCH")
    if not vex:
        sys.exit("VEX_PATCH must name the vex-patch program")
    sizes = [int(s) for s in os.environ.get("BENCH_SIZES", "8 64 256").split()]
    kinds = os.environ.get("BENCH_KINDS", "release all-new identical").split()
    default_tools = "vex vex-2cpu vex-1cpu vex-make zstd xdelta3 bsdiff"
    if os.environ.get("VEX_PATCH_BEFORE"):
        default_tools = default_tools.replace("vex-make", "vex-make vex-before")
    tools = os.environ.get("BENCH_TOOLS", default_tools).split()
    folder = os.environ.get("BENCH_DIR", "/tmp/vex-diff-bench")
    timeout = TIMEOUT
    if os.cpu_count() and os.cpu_count() < 2 or not shutil.which("taskset"):
        tools = [t for t in tools if t not in ("vex-2cpu", "vex-1cpu")]
    if not os.environ.get("VEX_PATCH_BEFORE"):
        tools = [t for t in tools if t != "vex-before"]

    pairs = make_pairs(folder, sizes, kinds)
    real, notes = real_pairs(folder, os.environ.get("BENCH_REAL", "libjvm.so libnode.so.108").split())
    pairs += real
    flushes = {}
    results = {}
    commands = {}
    for kind, mib, old, new in pairs:
        for tool in tools:
            out = os.path.join(folder, "out-%s-%d.%s" % (kind, mib, tool))
            rebuilt = os.path.join(folder, "rebuilt-%s-%d.%s" % (kind, mib, tool))
            diff_cmd, patch_cmd = tool_commands(tool, vex, old, new, out, rebuilt)
            commands.setdefault(tool, (diff_cmd, patch_cmd))
            log("%-9s %-9s %4d MiB: diff" % (tool, kind, mib))
            made = measure_best(diff_cmd, timeout)
            measures_flush = tool.startswith("vex") and tool != "vex-make" and shutil.which("strace")
            if timed(made) and measures_flush:
                flushes[(kind, mib, tool, "diff")] = flush_seconds(diff_cmd)
            applied, ok, content, file_size = "-", None, None, None
            if timed(made) and patch_cmd is None:
                file_size = os.path.getsize(out)
                content = content_size(out)
            elif timed(made):
                file_size = os.path.getsize(out)
                content = content_size(out) if tool.startswith("vex") else file_size
                log("%-9s %-9s %4d MiB: patch" % (tool, kind, mib))
                applied = measure_best(patch_cmd, timeout)
                ok = timed(applied) and same_file(rebuilt, new)
                if timed(applied) and measures_flush:
                    flushes[(kind, mib, tool, "patch")] = flush_seconds(patch_cmd)
            results[(kind, mib, tool)] = (made, applied, ok, content, file_size)
            log("%-9s %-9s %4d MiB: diff %s %s, patch %s %s, content %s, %s" % (
                tool, kind, mib, fmt_time(made), fmt_peak(made), fmt_time(applied), fmt_peak(applied), content,
                "-" if ok is None else "equal" if ok else "NOT EQUAL"))
            for path in (out, rebuilt):
                if os.path.exists(path):
                    os.remove(path)

    if notes:
        print("Real pairs:")
        for note in notes:
            print("  " + note)
        print()
    print("Commands (OLD, NEW, OUT, REBUILT stand for the files):")
    for tool in tools:
        diff_cmd, patch_cmd = commands[tool]
        names = {}
        for kind, mib, old, new in pairs[:1]:
            # The longer paths first: the release folders hold the pair's names.
            names = {new + ".release/old": "OLD_DIR", new + ".release/new": "NEW_DIR", old: "OLD", new: "NEW"}
        def show(cmd):
            words = []
            for word in cmd:
                for path, name in names.items():
                    word = word.replace(path, name)
                if word.startswith(folder + "/out-"):
                    word = "OUT"
                elif word.startswith(folder + "/rebuilt-"):
                    word = "REBUILT"
                elif word == vex:
                    word = os.path.basename(vex)
                words.append(word)
            return " ".join(words)
        print("  %-9s %s" % (tool, show(diff_cmd)))
        if patch_cmd:
            print("  %-9s %s" % ("", show(patch_cmd)))
    print()
    print("| pair | tool | diff time | diff peak | patch time | patch peak | content | file | rebuilt |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---|")
    for kind, mib, _, _ in pairs:
        for tool in tools:
            made, applied, ok, content, file_size = results[(kind, mib, tool)]
            print("| %s %d MiB | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                kind, mib, tool, fmt_time(made), fmt_peak(made), fmt_time(applied), fmt_peak(applied),
                "-" if content is None else "{:,}".format(content),
                "-" if file_size is None else "{:,}".format(file_size), "-" if ok is None else "equal" if ok else "NO"))
    print()
    vex_rows = [t for t in tools if t.startswith("vex") and t != "vex-make"]
    print("Steps of vex-patch (seconds, from --times; flush: the fsync calls within the write, from strace):")
    print()
    print("| pair | tool | read | diff | save | write | of it flush | diff whole | read | load | apply | write "
          "| of it flush | patch whole |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for kind, mib, _, _ in pairs:
        for tool in vex_rows:
            made, applied = results[(kind, mib, tool)][:2]
            def step(value, name):
                return "%.3f" % value[2][name] if timed(value) and name in value[2] else "-"
            def flush(which):
                value = flushes.get((kind, mib, tool, which))
                return "-" if value is None else "%.3f" % value
            print("| %s %d MiB | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                kind, mib, tool, step(made, "read"), step(made, "diff"), step(made, "save"), step(made, "write"),
                flush("diff"), fmt_time(made), step(applied, "read"), step(applied, "load"), step(applied, "apply"),
                step(applied, "write"), flush("patch"), fmt_time(applied)))
    print()
    print("Ratios (vex over the peer, same pair, same run; below 1 is better for vex; targets in brackets):")
    print()
    print("| pair | diff / zstd [1.0] | diff / zstd, 2 cpus [1.5] | diff / zstd, 1 cpu | CreateDiff / zstd, 2 cpus "
          "| save / CreateDiff, worst of 1, 2, all cpus [0.2] | patch / xdelta3 -d [0.5] "
          "| patch without flush / xdelta3 -d | Apply / xdelta3 -d | diff peak / before [1.0] "
          "| patch peak / before [1.0] | diff peak / bsdiff peak | content / zstd content |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for kind, mib, _, _ in pairs:
        def get(tool, index):
            value = results.get((kind, mib, tool))
            return value[index] if value else None
        def save_share():
            shares = []
            for tool in ("vex", "vex-2cpu", "vex-1cpu"):
                made = get(tool, 0)
                if timed(made) and made[2].get("diff", 0) > 0 and "save" in made[2]:
                    shares.append(made[2]["save"] / made[2]["diff"])
            return max(shares) if shares else None
        def without_flush():
            applied, peer = get("vex", 1), get("xdelta3", 1)
            flush = flushes.get((kind, mib, "vex", "patch"))
            if timed(applied) and timed(peer) and flush is not None and peer[0] > 0:
                return (applied[0] - flush) / peer[0]
            return None
        vex_content, zstd_content = get("vex", 3), get("zstd", 3)
        print("| %s %d MiB | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            kind, mib,
            fmt_ratio(ratio(get("vex", 0), get("zstd", 0))),
            fmt_ratio(ratio(get("vex-2cpu", 0), get("zstd", 0))),
            fmt_ratio(ratio(get("vex-1cpu", 0), get("zstd", 0))),
            fmt_ratio(step_ratio(get("vex-2cpu", 0), "diff", get("zstd", 0))),
            fmt_ratio(save_share()),
            fmt_ratio(ratio(get("vex", 1), get("xdelta3", 1))),
            fmt_ratio(without_flush()),
            fmt_ratio(step_ratio(get("vex", 1), "apply", get("xdelta3", 1))),
            fmt_ratio(peak_ratio(get("vex", 0), get("vex-before", 0))),
            fmt_ratio(peak_ratio(get("vex", 1), get("vex-before", 1))),
            fmt_ratio(peak_ratio(get("vex", 0), get("bsdiff", 0))),
            fmt_ratio(vex_content / zstd_content if vex_content and zstd_content else None)))
    if "vex-make" in tools and "vex" in tools:
        print()
        print("Peak memory of vex-patch make (one-file patch) over vex-patch diff of the same pair:")
        for kind, mib, _, _ in pairs:
            r = peak_ratio(results[(kind, mib, "vex-make")][0], results[(kind, mib, "vex")][0])
            print("  %-9s %4d MiB  %s" % (kind, mib, fmt_ratio(r)))
    if 64 in sizes and 256 in sizes:
        print()
        print("Growth of the vex diff time from 64 to 256 MiB (linear is 4):")
        for kind in kinds:
            for tool in ("vex", "vex-2cpu", "vex-1cpu"):
                r = ratio(results.get((kind, 256, tool), (None,))[0], results.get((kind, 64, tool), (None,))[0])
                if r is not None:
                    print("  %-9s %-9s %.2f" % (kind, tool, r))


if __name__ == "__main__":
    main()

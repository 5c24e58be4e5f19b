#!/usr/bin/env python3
"""Damaged record files against the programs that read them.

Builds a sound store (readers, users with photos, enrolment records over
several tree levels), then, for each record file in turn, makes COUNT damaged
copies of it (bit flips, pages of garbage, zeros or another page's bytes,
truncation, a nonsense meta page field) and runs veyractl's reading and
writing commands on each damaged store in a child process with a time limit.

A run that ends by a signal or with a sanitizer report is a crash, one that
outlives its limit a hang; both fail the script. Refusing a file (exit 1 with
a message) or repairing it are the answers wanted. Prints per record kind:
files, runs, crashes, hangs, repaired, refused and the seconds it took, and a
progress line every 50 files on stderr.

    scripts/mutate_record_files.py --bin build/bin [--count 1000] [--seed 1] [--jobs 2]
"""
import argparse
import multiprocessing
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

FILES = ("DeviceInfo.db", "Emp.db", "EnrollData.db")
PAGE_SIZES = {"DeviceInfo.db": 4096, "Emp.db": 4096, "EnrollData.db": 8192}


def name_field(text):
    units = text.encode("utf-16-le")
    return units + b"\0" * (64 - len(units))


def device_record(device_id):
    record = bytearray(132)
    record[0:64] = name_field("Door %d" % device_id)
    record[64] = 0  # serial line
    record[65] = 1  # COM1
    record[66:70] = b"1234"
    record[112] = 5  # baud code
    record[113] = device_id
    return bytes(record)


def user_record(user_id, photo_length):
    header = struct.pack("<I", user_id) + name_field("User %d" % user_id) + struct.pack("<I", photo_length)
    return header + bytes((user_id + k) & 0xFF for k in range(photo_length))


def enrol_record(device_id, user_id, fingers):
    header = bytearray(20)
    header[0] = device_id
    header[4:8] = struct.pack("<I", user_id)
    header[8] = 1
    header[12:16] = struct.pack("<I", user_id * 3)
    entries = b""
    for finger in range(fingers):
        header[16 + finger] = 1
        entries += bytes([finger]) + bytes((device_id * 7 + user_id + k) & 0xFF for k in range(498))
    return bytes(header) + entries


def records_of(name):
    if name == "DeviceInfo.db":
        return [(bytes([d]), device_record(d)) for d in range(1, 31)]
    if name == "Emp.db":
        return [(struct.pack("<I", u), user_record(u, 2500 if u % 10 == 0 else 0)) for u in range(1, 301)]
    return [(bytes([d, 0, 0, 0]) + struct.pack("<I", u), enrol_record(d, u, 1 + (u % 3)))
            for d in range(1, 31) for u in range(1, 31)]


def load_file(path, name):
    lines = ["VERSION=3", "format=bytevalue", "type=btree", "db_pagesize=%d" % PAGE_SIZES[name], "HEADER=END"]
    for key, value in records_of(name):
        lines.append(" " + key.hex())
        lines.append(" " + value.hex())
    lines.append("DATA=END")
    subprocess.run(["db5.3_load", path], input=("\n".join(lines) + "\n").encode(), check=True)


def mutate(data, page_size, rng):
    data = bytearray(data)
    pages = max(1, len(data) // page_size)
    kind = rng.choice(["bits", "garbage page", "zero page", "copied page", "truncate", "meta field", "byte run"])
    if kind == "bits":
        for _ in range(rng.randint(1, 16)):
            at = rng.randrange(len(data))
            data[at] ^= 1 << rng.randrange(8)
    elif kind in ("garbage page", "zero page", "copied page"):
        page = rng.randrange(pages)
        start = page * page_size
        if kind == "garbage page":
            fill = rng.randbytes(page_size)
        elif kind == "zero page":
            fill = bytes(page_size)
        else:
            other = rng.randrange(pages) * page_size
            fill = bytes(data[other:other + page_size])
        data[start:start + page_size] = fill
    elif kind == "truncate":
        data = data[:rng.randrange(len(data))]
    elif kind == "meta field":
        at = rng.randrange(0, 128, 4)
        data[at:at + 4] = struct.pack("<I", rng.choice([0, 1, 0xFFFFFFFF, rng.getrandbits(32), len(data)]))
    else:
        at = rng.randrange(len(data))
        length = rng.randint(1, 256)
        data[at:at + length] = rng.randbytes(length)
    return bytes(data), kind


COMMANDS = (
    ["devices"],
    ["users", "7"],
    ["users", "12"],
    ["add", "--name", "Added", "--id", "200", "--port", "COM1", "--baud", "115200"],
    ["remove", "3"],
    ["devices", "--json"],
)


def run_commands(veyractl, home, limit):
    """Returns (crashes, hangs, exit codes) of the commands on the store under home."""
    env = dict(os.environ)
    env.update({"XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "XDG_RUNTIME_DIR": os.path.join(home, "run"), "HOME": home,
                "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=0", "UBSAN_OPTIONS": "print_stacktrace=1"})
    crashes, hangs, codes = [], [], []
    for command in COMMANDS:
        try:
            done = subprocess.run([veyractl] + command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  timeout=limit)
        except subprocess.TimeoutExpired:
            hangs.append(" ".join(command))
            continue
        report = done.stderr.decode(errors="replace")
        if done.returncode < 0 or "Sanitizer" in report or "runtime error:" in report:
            crashes.append("%s: %s" % (" ".join(command), report[-2000:] or "signal %d" % -done.returncode))
        codes.append(done.returncode)
    return crashes, hangs, codes


def prepare_home(home, sound, name, damaged):
    data_dir = os.path.join(home, "data", "VeyraControl")
    for folder in (data_dir, os.path.join(home, "config"), os.path.join(home, "run")):
        os.makedirs(folder)
    os.chmod(os.path.join(home, "run"), 0o700)
    for other in FILES:
        shutil.copyfile(os.path.join(sound, other), os.path.join(data_dir, other))
    with open(os.path.join(data_dir, name), "wb") as out:
        out.write(damaged)
    return data_dir


def run_one(task):
    """One damaged copy of one file in a private home; returns its outcome."""
    veyractl, work, sound, name, n, seed, limit, keep = task
    # Each file's damage depends on the seed, the file and its number only,
    # so a run in parallel damages the same files as a run in turn.
    rng = random.Random("%d/%s/%d" % (seed, name, n))
    original = open(os.path.join(sound, name), "rb").read()
    damaged, kind = mutate(original, PAGE_SIZES[name], rng)
    home = os.path.join(work, "home-%s-%d" % (name, n))
    try:
        data_dir = prepare_home(home, sound, name, damaged)
        crashes, hangs, codes = run_commands(veyractl, home, limit)
        repaired = any(".damaged-" in f for f in os.listdir(data_dir))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    if (crashes or hangs) and keep:
        os.makedirs(keep, exist_ok=True)
        with open(os.path.join(keep, "%s.%d" % (name, n)), "wb") as out:
            out.write(damaged)
    return {"n": n, "kind": kind, "crashes": crashes, "hangs": hangs, "repaired": repaired,
            "refused": codes[:1] == [1]}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True, help="folder of veyractl")
    parser.add_argument("--count", type=int, default=1000, help="damaged files per record kind")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--limit", type=float, default=60, help="seconds a command may take")
    parser.add_argument("--jobs", type=int, default=1, help="damaged stores checked at once")
    parser.add_argument("--keep", help="folder to keep the damaged files that crashed or hung")
    parser.add_argument("--files", nargs="+", choices=FILES, default=list(FILES), help="record files to damage")
    args = parser.parse_args()
    veyractl = os.path.abspath(os.path.join(args.bin, "veyractl"))
    keep = os.path.abspath(args.keep) if args.keep else None
    work = tempfile.mkdtemp(prefix="veyra-mutate-")
    failed = False
    try:
        sound = os.path.join(work, "sound")
        os.makedirs(sound)
        for name in FILES:
            load_file(os.path.join(sound, name), name)
        with multiprocessing.Pool(max(1, args.jobs)) as pool:
            for name in args.files:
                started = time.monotonic()
                totals = {"files": 0, "runs": 0, "crashes": 0, "hangs": 0, "repaired": 0, "refused": 0}
                kinds = {}
                tasks = [(veyractl, work, sound, name, n, args.seed, args.limit, keep) for n in range(args.count)]
                for outcome in pool.imap_unordered(run_one, tasks):
                    kinds[outcome["kind"]] = kinds.get(outcome["kind"], 0) + 1
                    totals["files"] += 1
                    totals["runs"] += len(COMMANDS)
                    totals["crashes"] += len(outcome["crashes"])
                    totals["hangs"] += len(outcome["hangs"])
                    totals["repaired"] += outcome["repaired"]
                    totals["refused"] += outcome["refused"]
                    if outcome["crashes"] or outcome["hangs"]:
                        failed = True
                        print("%s #%d (%s): crashes %s hangs %s" % (name, outcome["n"], outcome["kind"],
                                                                    outcome["crashes"], outcome["hangs"]), flush=True)
                    if totals["files"] % 50 == 0 and totals["files"] < args.count:
                        print("           {:<13} {files}/{count}, {crashes} crashes, {hangs} hangs, {seconds:.0f} s"
                              .format(name, count=args.count, seconds=time.monotonic() - started, **totals),
                              file=sys.stderr, flush=True)
                print("[ mutate ] {:<13} {files} damaged files, {runs} runs: {crashes} crashes, {hangs} hangs; "
                      "{repaired} repaired, {refused} refused; {seconds:.0f} s"
                      .format(name, seconds=time.monotonic() - started, **totals), flush=True)
                print("           mutations: " + ", ".join("%s %d" % item for item in sorted(kinds.items())),
                      flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

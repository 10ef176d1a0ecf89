#!/usr/bin/python3
"""Damages documents byte by byte, to find inputs that import cleanly but do not export cleanly.

  mutate.py search HOST SOURCE [--tries N] [--seed S] [--to EXT] [--start A --end B]
      Converts damaged copies of SOURCE to EXT (default: SOURCE's own extension) with the host
      binary and prints, for every copy that the host reads but whose conversion ends in an
      internal error, the damage as a spec for `apply`, followed by the error's first line.
      Damage: one to four bytes set to random values, or the file cut short.
  mutate.py apply SOURCE TARGET SPEC...
      Writes SOURCE with the damages SPEC to TARGET. A SPEC is OFFSET=HEX (the byte at OFFSET,
      counted from 0, becomes HEX) or cut=LENGTH (the file ends after LENGTH bytes).

Only the standard library is used; the fixture folders' make.sh call `apply` with the specs
that `search` found, so the damaged files can be made again from the committed sources.
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile


def apply(data, specs):
    data = bytearray(data)
    for spec in specs:
        key, value = spec.split("=")
        if key == "cut":
            del data[int(value):]
        else:
            data[int(key)] = int(value, 16)
    return bytes(data)


def random_specs(rng, size, start, end):
    if rng.random() < 0.1:
        return ["cut=%d" % rng.randrange(size // 2, size)]
    return ["%d=%02x" % (rng.randrange(start, end), rng.randrange(256)) for _ in range(rng.randint(1, 4))]


def convert(host, source, target):
    try:
        run = subprocess.run([host, "convert", source, target], capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None, "timeout"
    return run.returncode, (run.stdout + run.stderr).decode("utf-8", "replace")


def search(args):
    with open(args.source, "rb") as f:
        original = f.read()
    ext = args.to or os.path.splitext(args.source)[1].lstrip(".")
    own = os.path.splitext(args.source)[1]
    rng = random.Random(args.seed)
    # A search ended by a signal still takes its folder away.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    folder = tempfile.mkdtemp(prefix="mutate-")
    try:
        damaged = os.path.join(folder, "m" + own)
        for _ in range(args.tries):
            specs = random_specs(rng, len(original), args.start, min(args.end or len(original), len(original)))
            with open(damaged, "wb") as f:
                f.write(apply(original, specs))
            # A copy the host cannot read is of no interest here.
            code, _ = convert(args.host, damaged, os.path.join(folder, "out.txt"))
            if code != 0:
                continue
            target = os.path.join(folder, "out." + ext)
            code, output = convert(args.host, damaged, target)
            if code != 0 and ("Internal error" in output or "not supported" in output or
                              "was not found" in output):
                line = next((l for l in output.splitlines() if l.strip()), "")
                print(" ".join(specs) + "\t" + line, flush=True)
            for name in os.listdir(folder):
                if name.startswith("out."):
                    os.remove(os.path.join(folder, name))
    finally:
        shutil.rmtree(folder)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    s = commands.add_parser("search")
    s.add_argument("host")
    s.add_argument("source")
    s.add_argument("--tries", type=int, default=500)
    s.add_argument("--seed", type=int, default=1)
    s.add_argument("--to")
    s.add_argument("--start", type=int, default=0, help="damage bytes from this offset on")
    s.add_argument("--end", type=int, default=0, help="and before this one (a stream's sectors)")
    a = commands.add_parser("apply")
    a.add_argument("source")
    a.add_argument("target")
    a.add_argument("specs", nargs="+")
    args = parser.parse_args()
    if args.command == "search":
        search(args)
        return 0
    with open(args.source, "rb") as f:
        data = f.read()
    with open(args.target, "wb") as f:
        f.write(apply(data, args.specs))
    return 0


if __name__ == "__main__":
    sys.exit(main())

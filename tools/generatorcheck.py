"""The --check option of the table generators.

A generator either writes its output over the committed files or, with --check, compares what it
would write with them and exits 1 naming every file that differs (0 when all match). The tests run
every generator with --check, so this is the one place that decides what "reproduces its
committed output" means.
"""
import os
import sys
import tempfile


def add_option(parser):
    parser.add_argument("--check", action="store_true",
                        help="compare with the committed output instead of writing it")


def _differing(made, committed):
    try:
        with open(committed, "rb") as f:
            return f.read() != made
    except FileNotFoundError:
        return True


def _report(stale):
    if stale:
        print("differs from the generator's output: " + ", ".join(sorted(stale)), file=sys.stderr)
        return 1
    return 0


def write_or_check(files, out_dir, check, encoding="utf-8"):
    """files maps a file name to its text."""
    if not check:
        os.makedirs(out_dir, exist_ok=True)
        for name, text in files.items():
            with open(os.path.join(out_dir, name), "w", encoding=encoding, newline="\n") as f:
                f.write(text)
        return 0
    return _report([name for name, text in files.items()
                    if _differing(text.encode(encoding), os.path.join(out_dir, name))])


def generate_or_check(generate, out_dir, check):
    """generate(folder) writes the output files into folder."""
    if not check:
        generate(out_dir)
        return 0
    with tempfile.TemporaryDirectory(prefix="generatorcheck.") as made:
        generate(made)
        stale = []
        for name in os.listdir(made):
            with open(os.path.join(made, name), "rb") as f:
                if _differing(f.read(), os.path.join(out_dir, name)):
                    stale.append(name)
        return _report(stale)


def check_block(text, path):
    """For output that is pasted into a file: text must appear there as it stands."""
    with open(path, encoding="utf-8") as f:
        if text in f.read():
            return 0
    print("%s does not hold the generator's output" % path, file=sys.stderr)
    return 1

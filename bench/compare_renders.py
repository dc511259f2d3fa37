#!/usr/bin/env python3
"""Compares two directories of renders sample by sample.

Usage: compare_renders.py BEFORE_DIR AFTER_DIR [--tolerance 1e-6]

Reads every *.f32 (raw 32-bit floats, as organ_render_bench --dump writes them) and *.wav
(32-bit float WAV, as quarvent-render --float writes them) in BEFORE_DIR and the file of the
same name in AFTER_DIR. Prints per file whether the samples are bit-identical, and otherwise the
largest absolute difference and the count of samples that differ; exits 1 when a file is
missing, differs in length or differs by more than the tolerance.
"""

import argparse
import array
import pathlib
import struct
import sys


def wav_floats(data: bytes) -> bytes:
    """The sample bytes of a RIFF/WAVE file's data chunk."""
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a WAV file")
    pos = 12
    while pos + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, pos)
        if chunk == b"data":
            return data[pos + 8 : pos + 8 + size]
        pos += 8 + size + (size & 1)
    raise ValueError("WAV file without a data chunk")


def samples(path: pathlib.Path) -> array.array:
    data = path.read_bytes()
    if path.suffix == ".wav":
        data = wav_floats(data)
    out = array.array("f")
    out.frombytes(data[: len(data) - len(data) % 4])
    if sys.byteorder != "little":
        out.byteswap()
    return out


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("before", type=pathlib.Path)
    parser.add_argument("after", type=pathlib.Path)
    parser.add_argument("--tolerance", type=float, default=1e-6)
    args = parser.parse_args()

    failed = False
    files = sorted(p for p in args.before.iterdir() if p.suffix in (".f32", ".wav"))
    if not files:
        print(f"no renders in {args.before}")
        return 1
    for before_path in files:
        after_path = args.after / before_path.name
        if not after_path.exists():
            print(f"{before_path.name}: missing in {args.after}")
            failed = True
            continue
        a, b = samples(before_path), samples(after_path)
        if len(a) != len(b):
            print(f"{before_path.name}: {len(a)} samples before, {len(b)} after")
            failed = True
            continue
        if a.tobytes() == b.tobytes():
            print(f"{before_path.name}: bit-identical ({len(a)} samples)")
            continue
        worst, differing = 0.0, 0
        for x, y in zip(a, b):
            if x != y:
                differing += 1
                worst = max(worst, abs(x - y)) if x == x and y == y else float("inf")
        verdict = "within" if worst <= args.tolerance else "OVER"
        print(f"{before_path.name}: {differing} of {len(a)} samples differ, largest "
              f"{worst:.3g} ({verdict} {args.tolerance:g})")
        failed = failed or worst > args.tolerance
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

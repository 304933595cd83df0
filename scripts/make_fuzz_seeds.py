#!/usr/bin/env python3
"""Writes the seeds of every fuzz target into fuzz/seeds/<target>/, each in the form that
target reads, from the tests' fixtures and the examples. The output is the same every time.

    scripts/make_fuzz_seeds.py

Forms (see the comment at the top of each fuzz/fuzz_*.cpp):
  textfile  a count byte (operations - 1), the operation bytes, then a file
  scan      a data file
  rows      three control bytes (values a row, rows, checkpoint spacing), then data rows
  draw      six control bytes, then data file 1 [FF FE data file 2 [FF FE legend]]
  legend    a legend file
  climate   a byte (the oldest year / 1000), then a Climate.txt
  batch     a batch file
  specs     a control byte, then lower FF FE upper FF FE depth FF FE start FF FE end
  install   a control byte (which target), then a legend
  batchrun  batch file FF FE site1.asg FF FE site2.asg FF FE classes.leg FF FE Climate.txt
"""
import os
import shutil

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIX = os.path.join(ROOT, "tests", "fixtures")
EX = os.path.join(ROOT, "examples")
OUT = os.path.join(ROOT, "fuzz", "seeds")
SEP = b"\xff\xfe"


def read(*path):
    with open(os.path.join(*path), "rb") as f:
        return f.read()


def head(data, lines):
    """The first `lines` lines: seeds stay small, the fuzzer grows them."""
    return b"".join(data.splitlines(keepends=True)[:lines])


DATA = {name: read(FIX, name) for name in sorted(os.listdir(FIX))
        if name.endswith((".asg", ".txt")) and name != "Climate.txt"}
DATA["corg40_head.asg"] = head(read(EX, "corg40.asg"), 10)
DATA["clay30_head.asg"] = head(read(EX, "clay30.asg"), 10)
LEGENDS = {"corg40.leg": read(EX, "corg40.leg"),
           "texture.leg": read(FIX, "batch", "texture.leg"),
           "minus_one.leg": b"2\n1 0 2 -1 all bits\n2 2 100 255 red\n"}
CLIMATE = head(read(EX, "Climate.txt"), 12)
MAX_LEN = 8192  # scripts/fuzz.sh: libFuzzer cuts a longer seed

# Operations of fuzz_textfile: 0 number, 1 integer, 2 rest of line, 3 line, 4 skip line,
# 5 eof, 6 eoln, 7 rewind, 8 scan rest of line.
HEADER_THEN_VALUES = bytes([1, 2, 4, 1, 4, 0, 4] + [0] * 12 + [6, 4, 5, 7, 3, 3, 8, 5, 0, 0])


def seeds():
    s = {}
    for name, data in DATA.items():
        s[("textfile", name)] = bytes([len(HEADER_THEN_VALUES) - 1]) + HEADER_THEN_VALUES + data
        s[("scan", name)] = data
        if name.endswith(".asg"):
            # The rows after the three header lines, with counts that fit them.
            lines = data.split(b"\n")
            try:
                cols, rows = int(lines[0].split()[0]), int(lines[1].split()[0])
            except (ValueError, IndexError):
                continue
            body = b"\n".join(lines[3:])
            if 0 < cols <= 16:
                s[("rows", name)] = bytes([cols - 1, min(rows, 255), 2]) + body
    worked = DATA["worked_example.asg"]
    headerless = DATA["headerless.txt"]
    corg, clay = DATA["corg40_head.asg"], DATA["clay30_head.asg"]
    # Byte 0: 1 class mode, 2 AlignTop, 4 a depth typed, 8 years typed, 16 data set 2 is data
    # set 1. Byte 1: YearStep - 1; 2: depth in half columns; 3, 4: start and end years (signed
    # offsets); 5: readout.
    s[("draw", "gray_one")] = bytes([0, 0, 0, 0, 0, 7]) + worked
    s[("draw", "gray_same_twice")] = bytes([16, 1, 0, 0, 0, 9]) + corg
    s[("draw", "class_two_files")] = bytes([1, 2, 0, 0, 0, 3]) + corg + SEP + clay + SEP + \
        LEGENDS["corg40.leg"]
    s[("draw", "class_minus_one")] = bytes([1, 0, 0, 0, 0, 5]) + worked + SEP + SEP + \
        LEGENDS["minus_one.leg"]
    s[("draw", "shallower_aligned_narrowed")] = bytes([2 | 4 | 8, 3, 20, 0xF0, 2, 1]) + corg + \
        SEP + worked
    s[("draw", "years_beyond_the_data")] = bytes([8, 0, 0, 40, 0xE0, 1]) + worked + SEP + corg
    s[("draw", "headerless_second")] = bytes([0, 0, 0, 0, 0, 2]) + worked + SEP + headerless
    s[("draw", "shorter_second")] = bytes([4, 0, 3, 0, 0, 4]) + corg + SEP + DATA[
        "fewer_rows_than_header.asg"]
    for name, data in LEGENDS.items():
        s[("legend", name)] = data
        s[("install", name)] = bytes([len(name)]) + data
    s[("install", "over_data")] = bytes([4]) + LEGENDS["texture.leg"]
    s[("climate", "climate")] = bytes([3]) + CLIMATE
    s[("climate", "short")] = bytes([1]) + head(CLIMATE, 3)
    batches = {
        "graphs_gray": b"1\nsite1.asg\ngrayscale\ngraphs\n",
        "two_class_anim": b"2\nsite1.asg\nsite2.asg\ndefine legend\nclasses.leg\nanimation\n",
        "backslash": b"1\nsub\\site1.asg\ngray\ngraphs\n",
        "zero": b"0\nsite1.asg\ngray\ngraphs\n",
    }
    for name, text in batches.items():
        s[("batch", name)] = text
        s[("batchrun", name)] = SEP.join([text, corg, clay, LEGENDS["corg40.leg"], CLIMATE])
    s[("specs", "range")] = bytes([50]) + SEP.join([b"0.5", b"2", b"100", b"2500", b"0"])
    s[("specs", "odd")] = bytes([3]) + SEP.join([b" -1e-400", b"+2.5e3", b"0,5", b"+-5", b"10"])
    return s


def main():
    for target in ["textfile", "scan", "rows", "draw", "legend", "climate", "batch", "specs", "install",
                   "batchrun"]:
        folder = os.path.join(OUT, target)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    for (target, name), data in sorted(seeds().items()):
        if len(data) > MAX_LEN:
            raise SystemExit(f"seed {target}/{name} is {len(data)} bytes, over {MAX_LEN}")
        with open(os.path.join(OUT, target, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

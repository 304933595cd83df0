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
  view      thirteen control bytes, then the rows of data file 1 [FF FE the rows of file 2]
  figureoptions  a byte of flags, then FILE FF FE cmap FF FE range FF FE years FF FE depth
            FF FE size FF FE dpi [FF FE the same again]
  commandline  a byte (which of the arguments 1 to 8 Qt takes), then the arguments cut at FF FE
  netcdf    five control bytes, then data rows [FF FE the data file's name [FF FE long name]]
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


def rows_of(data, rows, cols):
    """The first `rows` data rows of a file with a header, `cols` values each."""
    lines = data.split(b"\n")[3:3 + rows]
    return b"".join(b" ".join(line.split()[:cols]) + b"\n" for line in lines)


# fuzz_view and fuzz_netcdf: the index of a layer thickness in their table.
THICKNESS = {b"50": 0, b"1": 1, b"20": 3, b"1e6": 7, b"0": 8, b"1e-300": 10, b"3": 15}


def view_seeds(s):
    # Byte 0: 1 mean, 2 a second file, 4 the second file is the first, 8 the oldest year half
    # a year later, 16 cancelled. 1-3: columns, rows, thickness of file 1; 4, 5: width and
    # height - 1; 6, 7: oldest year (rows + signed) and youngest (signed * 2); 8, 9: top and
    # height of the window in quarters of a layer (signed, unsigned); 10-12: file 2's counts.
    for name, data in DATA.items():
        lines = data.split(b"\n")
        try:
            cols, rows = int(lines[0].split()[0]), int(lines[1].split()[0])
        except (ValueError, IndexError):
            continue
        thickness = THICKNESS.get(lines[2].strip(), 0)
        if 0 < cols <= 12 and name.endswith(".asg"):
            s[("view", name)] = bytes([0, cols, min(rows, 255), thickness, 39, 19, 0, 0, 0,
                                       4 * cols, 0, 0, 0]) + b"\n".join(lines[3:])
    corg = rows_of(read(EX, "corg40.asg"), 60, 8)
    clay = rows_of(read(EX, "clay30.asg"), 50, 6)
    worked = b"\n".join(DATA["worked_example.asg"].split(b"\n")[3:])
    s[("view", "thinned_mean")] = bytes([1, 8, 60, 3, 6, 4, 0, 0, 0, 32, 0, 0, 0]) + corg
    s[("view", "difference_thinned_mean")] = bytes([3, 8, 60, 3, 8, 7, 0, 0, 0, 32, 6, 50, 0]) + \
        corg + SEP + clay
    s[("view", "difference_a_row_a_pixel")] = bytes([2, 8, 60, 3, 39, 7, 0xFB, 5, 0xFC, 20, 6, 50,
                                                     0]) + corg + SEP + clay
    s[("view", "itself_mean")] = bytes([7, 3, 4, 0, 1, 2, 0, 0, 0, 12, 0, 0, 0]) + worked
    s[("view", "half_year_window_above_the_surface")] = bytes([8, 8, 60, 1, 20, 5, 0xF0, 10, 0xF8,
                                                               40, 0, 0, 0]) + corg
    s[("view", "cancelled")] = bytes([17, 8, 60, 3, 9, 5, 0, 0, 0, 32, 0, 0, 0]) + corg
    s[("view", "odd_values")] = bytes([0, 4, 6, 10, 2, 3, 2, 0, 0, 16, 0, 0, 0]) + \
        b"1e300 -0 1e-300 -999\n.5 5. +3 -999.0\n1 2\n3 4 5 6\n\x1a7 8 9 10\n"
    s[("view", "more_rows_announced")] = bytes([1, 3, 200, 0, 9, 2, 0, 0, 0, 12, 0, 0, 0]) + worked
    # From 64 pixels and 64 rows on, the two halves of the view are read on two threads.
    corg100, clay80 = rows_of(read(EX, "corg40.asg"), 100, 5), rows_of(read(EX, "clay30.asg"), 80, 4)
    s[("view", "two_halves")] = bytes([0, 5, 100, 3, 99, 9, 0, 0, 0, 20, 0, 0, 0]) + corg100
    s[("view", "two_halves_difference_mean")] = bytes([3, 5, 200, 3, 99, 9, 0, 0, 0, 20, 4, 80,
                                                       0]) + corg100 + SEP + clay80


def figureoptions_seeds(s):
    # Byte 0: 1 logarithmic, 2 mean, 4 reversed.
    texts = {
        "render_defaults": (0, [b"fig.png", b"viridis", b"0.5:12", b"2500:0", b"0:1000",
                                b"1800x1050", b"300"]),
        "log_below_zero": (1, [b"fig.PDF", b"blue-white-red", b"-5:-1", b"+10:-10", b"0:1e-3",
                               b"640X400", b"100"]),
        "refused": (4, [b"fig.jpg", b"jet", b"0,5:12", b"0:2500", b"-5:1000", b"50x900",
                        b"high"]),
        "limits": (2, [b"x.svg", b"grayscale", b"-1e249:1e249",
                       b"9223372036854775807:-9223372036854775808", b"1e249:2e249",
                       b"20000x2000", b"600"]),
        "too_small_at_600_dpi": (0, [b"a.b.png", b"magma", b"1:2", b"10:0", b"0:1", b"100x100",
                                     b"600"]),
        "twice": (1, [b"f.png", b"inferno", b"1e-3:1e3", b"5:4", b"0.25:.5", b"2000x1000",
                      b"200", b"f.svg", b"legend", b"1:", b"4:5", b"1:0", b"1x1", b"96"]),
    }
    for name, (flags, parts) in texts.items():
        s[("figureoptions", name)] = bytes([flags]) + SEP.join(parts)


def commandline_seeds(s):
    # Byte 0: bit k - 1 takes argument k away where Qt is handed the arguments.
    lines = {
        "names": (0, [b"a.asg", b"caf\xe9.asg"]),
        "after_two_dashes": (0, [b"a.asg", b"--", b"-reverse", b"caf\xe8.asg"]),
        "dashes": (0, [b"--", b"--", b"-"]),
        "value_apart": (0, [b"--gif", b"out-\xff.gif"]),
        "values_joined": (0, [b"--gif=x\xe9.v", b"--mp4=x\xe8.v", b"f"]),
        "short_options": (0, [b"-qg", b"out.gif", b"-g=x", b"-tT", b"--title=A=B", b"file"]),
        "qt_options_taken": (3, [b"-platform", b"offscreen", b"a", b"--", b"--gif=a", b"b"]),
        "value_then_dashes": (0, [b"--mp4", b"--", b"--gif", b"a", b"--", b"c"]),
    }
    for name, (taken, args) in lines.items():
        s[("commandline", name)] = bytes([taken]) + SEP.join(args)


def netcdf_seeds(s):
    # Byte 0: 1 no header, 2 cancelled before, 4 cancelled at the first progress; 1: columns;
    # 2, 3: rows (low byte first); 4: thickness.
    worked = b"\n".join(DATA["worked_example.asg"].split(b"\n")[3:])
    malformed = b"\n".join(DATA["malformed_row3.asg"].split(b"\n")[3:])
    corg = rows_of(read(EX, "corg40.asg"), 60, 8)
    s[("netcdf", "worked")] = bytes([0, 3, 4, 0, 0]) + worked + SEP + b"worked_example.asg"
    s[("netcdf", "read_error")] = bytes([0, 3, 5, 0, 3]) + malformed + SEP + b"malformed_row3.asg"
    s[("netcdf", "blocks_past_the_rows")] = bytes([0, 8, 0x4C, 4, 3]) + corg + SEP + b"corg40.asg"
    s[("netcdf", "cancelled_after_a_block")] = bytes([4, 8, 0x4C, 4, 3]) + corg
    s[("netcdf", "cancelled_before")] = bytes([2, 3, 4, 0, 0]) + worked
    s[("netcdf", "headerless")] = bytes([1, 0, 0, 0, 0]) + DATA["headerless.txt"] + SEP + \
        b"headerless.txt"
    s[("netcdf", "names")] = bytes([0, 3, 4, 0, 10]) + worked + SEP + b"2500 years BP.asg" + SEP + \
        b"organic carbon \xe9"
    s[("netcdf", "no_layers")] = bytes([0, 0, 4, 0, 0]) + worked
    s[("netcdf", "too_deep")] = bytes([0, 12, 1, 0, 13]) + b"1 2 3 4 5 6 7 8 9 10 11 12\n"
    s[("netcdf", "time_named")] = bytes([0, 2, 2, 0, 7]) + b"1 -999\n-999 2\n" + SEP + b"time"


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
    view_seeds(s)
    figureoptions_seeds(s)
    commandline_seeds(s)
    netcdf_seeds(s)
    return s


def main():
    for target in ["textfile", "scan", "rows", "draw", "legend", "climate", "batch", "specs", "install",
                   "batchrun", "view", "figureoptions", "commandline", "netcdf"]:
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

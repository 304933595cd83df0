#!/usr/bin/env python3
"""Writes the larger sample files of examples/: two data files of one simulated run (organic
carbon over 40 layers, clay over 30 layers, 2500 years each), a headerless file, the legend
beside the first data file and a climate file. Deterministic: running it again gives the same
files."""
import math
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
YEARS = 2500


def write(name, text):
    with open(os.path.join(HERE, name), "w", newline="\n") as f:
        f.write(text)


def corg(year, layer):
    # Organic carbon in g/kg: high at the top, falling with depth; a slow build-up over time
    # and a few centuries-long swings.
    depth = (layer - 0.5) / 40
    build = 1 - math.exp(-year / 900)
    swing = 2.5 * math.sin(2 * math.pi * year / 700) * math.exp(-depth * 3)
    return 2 + 26 * build * math.exp(-depth * 4) + swing


def clay(year, layer):
    # Clay in %: rising with depth as clay is washed down, slowly over time.
    depth = (layer - 0.5) / 30
    return 8 + 30 * depth * (0.4 + 0.6 * year / YEARS) + 1.5 * math.sin(year / 150 + layer / 4)


def data_file(cols, units, thickness, value, missing):
    lines = [f"{cols} (UNITS: {units})", str(YEARS), str(thickness)]
    for year in range(1, YEARS + 1):
        row = []
        for layer in range(1, cols + 1):
            row.append("-999" if (year, layer) in missing else f"{value(year, layer):.3f}")
        lines.append(" ".join(row))
    return "\n".join(lines) + "\n"


missing = {(300, 5), (301, 5), (302, 5), (1200, 17), (1900, 33), (1901, 33), (2222, 1)}
write("corg40.asg", data_file(40, "g/kg", 25, corg, missing))
write("clay30.asg", data_file(30, "%", 25, clay, {(1500, 12), (1501, 12)}))

rows = [" ".join(f"{corg(y, c):.2f}" for c in range(1, 13)) for y in range(1, 401)]
write("headerless.txt", "\n".join(rows) + "\n")

# Classes of organic carbon, g/kg; colours as 00BBGGRR integers.
write("corg40.leg", "4\n"
      " 1 0 5 11723263  very low\n"
      " 2 5 10 6737151  low\n"
      " 3 10 20 3381708  medium\n"
      " 4 20 100 1118515  high\n")

periods = [(2500, "1 Subboreal"), (2200, "2 Early Subatlantic"), (1500, "3 Roman Warm"),
           (1300, "4 Dark Ages Cold"), (1050, "5 Medieval Warm"), (650, "6 Little Ice Age"),
           (150, "7 Modern")]
climate = ["BPYear P PE JanT JulT PlantC ManureC Period"]
for bp in range(YEARS, -1, -50):
    name = next(text for start, text in periods if bp <= start and
                all(bp > s for s, _ in periods if s < start))
    t = YEARS - bp
    climate.append(f"{bp} {750 + 40 * math.sin(t / 300):.1f} {520 + 15 * math.cos(t / 250):.1f} "
                   f"{1.5 + math.sin(t / 400):.2f} {16.5 + math.sin(t / 350):.2f} "
                   f"{3000 + 2 * t:.0f} {1200:.0f} {name}")
write("Climate.txt", "\n".join(climate) + "\n")

# Two ready batch folders: run the program in either and it draws what TDGraphBatch.txt asks.
for folder, batch in (
        ("graphs", "2\ncorg40.asg\nclay30.asg\ngrayscale\ngraphs\n"),
        ("animation", "2\ncorg40.asg\nclay30.asg\ndefine legend\nclasses.leg\nanimation\n")):
    target = os.path.join(HERE, "batch", folder)
    os.makedirs(target, exist_ok=True)
    for name in ("corg40.asg", "clay30.asg", "Climate.txt"):
        with open(os.path.join(HERE, name)) as src, \
                open(os.path.join(target, name), "w", newline="\n") as dst:
            dst.write(src.read())
    with open(os.path.join(target, "TDGraphBatch.txt"), "w", newline="\n") as f:
        f.write(batch)
    if folder == "animation":
        # The batch run copies classes.leg to corg40.leg, the legend beside the first file.
        with open(os.path.join(HERE, "corg40.leg")) as src:
            legend = src.read()
        for name in ("classes.leg", "corg40.leg"):
            with open(os.path.join(target, name), "w", newline="\n") as f:
                f.write(legend)

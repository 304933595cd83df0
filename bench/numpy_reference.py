#!/usr/bin/env python3
"""The yardstick a user might write instead: a data file with a header read with numpy.loadtxt
and drawn as a time/depth image with matplotlib (oldest year left, depth downwards, grayscale
from white to black, -999 as cyan), saved as PNG.

    bench/numpy_reference.py DATA_FILE OUT.png
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402


def main():
    path, out = sys.argv[1], sys.argv[2]
    values = np.loadtxt(path, skiprows=3)
    image = np.ma.masked_equal(values.T, -999)
    cmap = plt.get_cmap("gray_r").copy()
    cmap.set_bad("cyan")
    fig, ax = plt.subplots(figsize=(10, 4.5), dpi=100)
    ax.imshow(image, aspect="auto", cmap=cmap, interpolation="nearest")
    ax.set_xlabel("years")
    ax.set_ylabel("depth (columns)")
    ax.set_title(path)
    fig.savefig(out)


if __name__ == "__main__":
    main()

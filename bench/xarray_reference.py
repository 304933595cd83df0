#!/usr/bin/env python3
"""The yardstick a user might write instead of the explore window: a netCDF file opened with
xarray and its time x depth variable drawn whole with matplotlib's imshow (oldest year left,
depth downwards, viridis, missing values in the map's colour for bad values), saved as PNG.

    bench/xarray_reference.py FILE.nc OUT.png
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import xarray as xr  # noqa: E402


def main():
    path, out = sys.argv[1], sys.argv[2]
    with xr.open_dataset(path) as ds:
        # The one variable over time and depth (depth_bnds lies over depth and bnds).
        name = next(n for n, v in ds.data_vars.items() if set(v.dims) == {"time", "depth"})
        variable = ds[name]
        # Read whole as stored, then turned in memory (depth down the rows): transposing the
        # lazy variable before reading it makes xarray read about five times slower.
        # _FillValue becomes NaN, which imshow leaves to the map's bad colour.
        values = variable.values
        image = values.T if variable.dims[0] == "time" else values
        time = ds["time"].values
        depth = ds["depth"].values
    fig, ax = plt.subplots(figsize=(14, 9), dpi=100)
    shown = ax.imshow(
        image,
        aspect="auto",
        cmap="viridis",
        interpolation="nearest",
        extent=(time[0], time[-1], depth[-1], depth[0]),
    )
    fig.colorbar(shown, ax=ax, label=variable.attrs.get("units", ""))
    ax.set_xlabel("time (%s)" % ds["time"].attrs.get("units", ""))
    ax.set_ylabel("depth (%s)" % ds["depth"].attrs.get("units", ""))
    ax.set_title(variable.attrs.get("long_name", name))
    fig.savefig(out)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Checks a netCDF file against the CF conventions' rules for coordinates, and that xarray's
default decoding opens it. Prints every fault found; exits 1 when there is one.

    cf_check.py FILE.nc [VARIABLE LONG_NAME]

Rules checked (CF 1.8, sections 1-5): the Conventions attribute; every coordinate variable
(a 1-D variable named as its dimension) numeric, strictly monotonic, without missing values,
with units; axis only X, Y, Z or T; a time coordinate (units "... since ...", standard_name
time or axis T) with units of a time since a reference date; a vertical coordinate (axis Z or
standard_name depth) with `positive` up or down; bounds variables that exist, have the
coordinate's dimensions and one more of size 2, and no fill value or other units; the
variables named by a `coordinates` attribute exist and lie along the variable's dimensions;
a _FillValue of the variable's type.
"""
import sys

import netCDF4
import numpy as np

faults = []


def fault(text):
    faults.append(text)


def check(path):
    ds = netCDF4.Dataset(path)
    ds.set_auto_mask(False)
    if not str(getattr(ds, "Conventions", "")).startswith("CF-"):
        fault("no Conventions attribute naming CF")
    for name, var in ds.variables.items():
        attrs = var.ncattrs()
        if "_FillValue" in attrs and np.asarray(var.getncattr("_FillValue")).dtype != var.dtype:
            fault(f"{name}: _FillValue is not of the variable's type")
        axis = var.getncattr("axis") if "axis" in attrs else None
        is_coordinate = var.dimensions == (name,)
        if axis is not None:
            if axis not in ("X", "Y", "Z", "T"):
                fault(f"{name}: axis {axis!r} is not X, Y, Z or T")
            if not is_coordinate:
                fault(f"{name}: axis on a variable that is not a coordinate variable")
        units = var.getncattr("units") if "units" in attrs else None
        standard = var.getncattr("standard_name") if "standard_name" in attrs else None
        says_time = (units is not None and " since " in units) or standard == "time" or axis == "T"
        if says_time:
            if units is None or " since " not in units:
                fault(f"{name}: a time coordinate without units of a time since a date")
            else:
                unit, _, date = units.partition(" since ")
                if unit.strip() not in ("days", "day", "d", "hours", "hour", "h", "minutes",
                                        "minute", "seconds", "second", "s", "years", "year",
                                        "months", "month", "common_years"):
                    fault(f"{name}: {unit!r} is not a unit of time")
                if not date.strip()[:1].isdigit() and not date.strip()[:1] == "-":
                    fault(f"{name}: {date!r} is not a reference date")
        if axis == "Z" or standard == "depth":
            if "positive" not in attrs or var.getncattr("positive") not in ("up", "down"):
                fault(f"{name}: a vertical coordinate without positive up or down")
        if is_coordinate:
            values = var[:]
            if not np.issubdtype(values.dtype, np.number):
                fault(f"{name}: a coordinate variable that is not numeric")
            elif values.size > 1:
                step = np.diff(values.astype(float))
                if not (np.all(step > 0) or np.all(step < 0)):
                    fault(f"{name}: a coordinate variable that is not strictly monotonic")
            if np.issubdtype(values.dtype, np.floating) and np.isnan(values).any():
                fault(f"{name}: a coordinate variable with missing values")
            if "_FillValue" in attrs and np.any(values == var.getncattr("_FillValue")):
                fault(f"{name}: a coordinate variable holding its fill value")
            if units is None:
                fault(f"{name}: a coordinate variable without units")
        if "bounds" in attrs:
            bounds = var.getncattr("bounds")
            if bounds not in ds.variables:
                fault(f"{name}: bounds {bounds!r} is no variable")
            else:
                b = ds.variables[bounds]
                if b.dimensions[:-1] != var.dimensions or len(ds.dimensions[b.dimensions[-1]]) != 2:
                    fault(f"{bounds}: not the dimensions of {name} and one of size 2")
                if "_FillValue" in b.ncattrs():
                    fault(f"{bounds}: a bounds variable with a fill value")
                if "units" in b.ncattrs() and b.getncattr("units") != units:
                    fault(f"{bounds}: units other than those of {name}")
        if "coordinates" in attrs:
            for other in var.getncattr("coordinates").split():
                if other not in ds.variables:
                    fault(f"{name}: coordinate {other!r} is no variable")
                elif not set(ds.variables[other].dimensions) <= set(var.dimensions):
                    fault(f"{name}: coordinate {other!r} lies along other dimensions")
    ds.close()


def decodes(path, variable, long_name):
    import xarray

    with xarray.open_dataset(path) as data:  # the default decoding, as a user opens it
        time = data["time"].values
        if not np.issubdtype(time.dtype, np.number):
            fault(f"time decoded to {time.dtype}, not left as numbers")
        if variable:
            if data[variable].attrs.get("long_name") != long_name:
                fault(f"{variable}: long_name {data[variable].attrs.get('long_name')!r}")


if __name__ == "__main__":
    check(sys.argv[1])
    try:
        decodes(sys.argv[1], *(sys.argv[2:4] if len(sys.argv) >= 4 else (None, None)))
    except Exception as error:  # xarray refused the file: that is a fault
        fault(f"xarray's default decoding: {type(error).__name__}: {error}")
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)

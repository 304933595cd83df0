#!/usr/bin/python3
"""Writes the seeds of the netCDF reader's fuzz target (fuzz/seeds/netcdfin/): small files of
every netCDF format with the layouts other models write, each a few hundred bytes (netCDF-3) to some KiB (netCDF-4).
Needs python3-netcdf4 (Debian's); run with Debian's python3."""
import os
import sys

import netCDF4
import numpy as np

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "seeds", "netcdfin")
os.makedirs(out, exist_ok=True)


def write(name, fmt, build):
    path = os.path.join(out, name)
    with netCDF4.Dataset(path, "w", format=fmt) as d:
        build(d)
    size = os.path.getsize(path)
    if size > 32768:
        os.remove(path)
        print(f"{name}: {size} bytes, past the fuzzer's 32768: left out", file=sys.stderr)


def soil(d, unlimited=False, packed=False, bounds=True, up=False, depth_first=False):
    d.createDimension("time", None if unlimited else 4)
    d.createDimension("depth", 3)
    d.createDimension("site", 2)
    if bounds:
        d.createDimension("nv", 2)
    t = d.createVariable("time", "f8", ("time",))
    t.units = "days since 1850-01-01"
    t.calendar = "noleap"
    z = d.createVariable("depth", "f4", ("depth",))
    z.units = "m"
    z.positive = "up" if up else "down"
    if bounds:
        z.bounds = "depth_bnds"
        b = d.createVariable("depth_bnds", "f4", ("depth", "nv"))
        b[:] = [[0, 0.1], [0.1, 0.4], [0.4, 1.0]]
    dims = ("depth", "time", "site") if depth_first else ("time", "depth", "site")
    if packed:
        v = d.createVariable("tsoi", "i2", dims, fill_value=-32767)
        v.scale_factor = 0.01
        v.add_offset = 270.0
        v.set_auto_maskandscale(False)
    else:
        v = d.createVariable("tsoi", "f4", dims, fill_value=1e20)
    v.units = "K"
    v.long_name = "soil temperature"
    t[:] = [182.5, 547.5, 912.5, 1277.5]
    z[:] = [-0.05, -0.25, -0.7] if up else [0.05, 0.25, 0.7]
    values = np.arange(24).reshape(4, 3, 2)
    if depth_first:
        values = values.transpose(1, 0, 2)
    v[:] = values if packed else values + 270.5


write("classic.nc", "NETCDF3_CLASSIC", lambda d: soil(d, unlimited=True))
write("offset64.nc", "NETCDF3_64BIT_OFFSET", lambda d: soil(d, packed=True, depth_first=True))
write("lake.nc", "NETCDF3_CLASSIC", lambda d: soil(d, bounds=False, up=True))
write("data64.nc", "NETCDF3_64BIT_DATA", lambda d: soil(d))
write("hdf5.nc", "NETCDF4", lambda d: soil(d))
write("hdf5classic.nc", "NETCDF4_CLASSIC", lambda d: soil(d, packed=True))

#pragma once

#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

/// Writes a small netCDF file at test time, as another model would: dimensions, variables,
/// attributes and values, each call checked.
class NcFixture {
public:
    NcFixture(const std::string& path, int mode = NC_NETCDF4)
    {
        EXPECT_EQ(nc_create(path.c_str(), mode | NC_CLOBBER, &id_), NC_NOERR) << path;
    }
    ~NcFixture() { close(); }
    void close()
    {
        if (id_ >= 0) {
            EXPECT_EQ(nc_close(id_), NC_NOERR);
        }
        id_ = -1;
    }

    int dim(const char* name, std::size_t length)
    {
        int d = -1;
        EXPECT_EQ(nc_def_dim(id_, name, length, &d), NC_NOERR) << name;
        return d;
    }
    int var(const char* name, nc_type type, const std::vector<int>& dims)
    {
        int v = -1;
        EXPECT_EQ(nc_def_var(id_, name, type, static_cast<int>(dims.size()), dims.data(), &v),
                  NC_NOERR)
            << name;
        return v;
    }
    void text(int var, const char* name, const std::string& value)
    {
        EXPECT_EQ(nc_put_att_text(id_, var, name, value.size(), value.data()), NC_NOERR) << name;
    }
    void number(int var, const char* name, nc_type type, const std::vector<double>& values)
    {
        EXPECT_EQ(nc_put_att_double(id_, var, name, type, values.size(), values.data()), NC_NOERR)
            << name;
    }
    void endDefinitions() { EXPECT_EQ(nc_enddef(id_), NC_NOERR); }
    /// The whole variable, converted to its type.
    void put(int var, const std::vector<double>& values)
    {
        EXPECT_EQ(nc_put_var_double(id_, var, values.data()), NC_NOERR);
    }
    /// The variable over an unlimited dimension: `values` start at the origin with `counts`.
    void putSome(int var, const std::vector<std::size_t>& counts, const std::vector<double>& values)
    {
        const std::vector<std::size_t> start(counts.size(), 0);
        EXPECT_EQ(nc_put_vara_double(id_, var, start.data(), counts.data(), values.data()),
                  NC_NOERR);
    }
    int id() const { return id_; }

private:
    int id_ = -1;
};

#pragma once

#include "data/TextFile.h"

// What a data row is, for every reader of data files (the loading scan, the static graphs, the
// animation's rows, the history of a cell, a view's level of detail, CSV and netCDF out): `cols`
// numbers read one by one from where the file stands (they may span lines), then the rest of
// the line of the last one. A number that cannot be read throws AppError (TextFile::readNumber)
// after the numbers before it were taken: the readers end their rows there, each as it says.

/// Reads one data row, handing each number to `take(column, value)`, the columns from 1.
template <class Take> inline void ReadDataRow(TextFile& file, long long cols, Take&& take)
{
    for (long long col = 1; col <= cols; ++col)
        take(col, file.readNumber());
    file.skipLine();
}

/// Reads one data row only to know that it is one (its numbers are numbers).
inline void SkipDataRow(TextFile& file, long long cols)
{
    for (long long col = 0; col < cols; ++col)
        file.readNumber();
    file.skipLine();
}

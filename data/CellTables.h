#pragma once

#include "data/CellSeries.h"

#include <string>

/// How a table is written: CSV for a file (commas, texts with a comma or a quote in double
/// quotes), or tab-separated text for the clipboard of a spreadsheet.
enum class TableStyle { Csv, Tabs };

/// The history of a cell (a value per year, oldest first) and the profile of a year (a value
/// per layer, from the surface down) as one table, as SeriesTable writes it: the run named
/// `fileName`, values with the decimals the file has (`series.decimals`; -1: the shortest
/// exact form). Row r is the year `totalRows` + 1 - r BP; `profileRow` is the row of the
/// profile.
std::string CellTables(const CellSeries& series, const std::string& fileName, long long column,
                       long long profileRow, long long totalRows, TableStyle style);

/// One value as the tables write it: empty when missing (NaN), with `decimals` decimals (-1:
/// the shortest form that reads back exactly).
std::string TableNumber(double value, int decimals);

/// A value computed from the file's (a mean, a difference of means) with at least `decimals`
/// decimals and as many more as it needs to read back (to a part in 10^12, past which lies the
/// binary rest of a sum): a mean of 28.001s is "28.001", of 0 and 1 "0.5", of 1.5 and 2.0
/// "1.75". Empty when missing (NaN); the shortest exact form when `decimals` is -1.
std::string MeanNumber(double value, int decimals);

/// A text field: in CSV quoted when it holds a comma, a quote or a line break; in tabbed text
/// with its tabs and line breaks made blanks.
std::string TableField(const std::string& text, TableStyle style);

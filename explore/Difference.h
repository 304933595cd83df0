#pragma once

#include <cstdint>
#include <string>

/// How the cells of two runs pair up for their difference, FILE - FILE2, cell by cell: rows by
/// year BP as the static graphs place them (row r of either file is the year totalRows + 1 - r
/// of the pair), depths by millimetres.

/// The column of the second file (columns of `thickness2` mm, `columns2` of them) that holds
/// the depth of the centre of column `column` of the first (columns of `thickness1` mm); 0 when
/// that depth lies below the second file's last column or a thickness is not positive.
std::int64_t PairedColumn(std::int64_t column, double thickness1, double thickness2,
                          std::int64_t columns2);

/// The difference shown for a pair of values; NaN (no difference) when either is missing
/// (-999, NaN) or the difference is no finite number. A difference of -999 is one like any
/// other.
double DifferenceOf(double first, double second);

/// The text of `first` - `second` with as many decimals as the two values have in their
/// shortest form (5.03 - 5.02 is "0.01", not the binary rest "0.0100000000000007"); the
/// shortest form of the difference when either has an exponent; empty when either is missing.
std::string DifferenceText(double first, double second);

/*
 * Builds repeatable numeric text files for timing, computing each cell from its row, column and
 * variant alone. A file already present under its final name is returned as it is, so changing the
 * formula or header has no effect until the old files are deleted.
 */
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

inline constexpr int kCols = 200;
inline constexpr int kRows = 100000;

/// Path of a generated data file of `rows` years x `cols` columns (100000 x 200: about 140 MB);
/// each `variant` gives a different file. Written once into the temporary folder (or
/// VOSTERIM_BENCH_DIR) and kept for later runs.
inline std::string benchFile(int variant, int rows = kRows, int cols = kCols)
{
    const char* dir = std::getenv("VOSTERIM_BENCH_DIR");
    const std::filesystem::path folder = dir ? dir : std::filesystem::temp_directory_path();
    const auto path = folder / ("vosterim-bench-" + std::to_string(rows) + "x" +
                                std::to_string(cols) + "-" + std::to_string(variant) + ".asg");
    if (std::filesystem::exists(path))
        return path.string();
    // A run stopped midway leaves just this partial name, which the existence check above ignores
    // and the next run overwrites.
    const auto partial = path.string() + ".part";
    std::FILE* f = std::fopen(partial.c_str(), "w");
    if (!f)
        throw std::runtime_error("cannot write " + partial);
    std::fprintf(f, "%d (UNITS: g/kg)\n%d\n25\n", cols, rows);
    std::string line;
    char cell[32];
    for (int r = 1; r <= rows; ++r) {
        line.clear();
        for (int c = 1; c <= cols; ++c) {
            // Unsigned arithmetic wraps, giving scattered but reproducible values; the variant
            // merely shifts the rows by 7919 each.
            const unsigned h = static_cast<unsigned>(r + variant * 7919) * 2654435761u ^
                               static_cast<unsigned>(c) * 40503u;
            if (h % 997 == 0) {
                line += "-999";
            } else {
                // A remainder of 12345 gives 12.845; the largest, 100.499, fits easily in the
                // buffer.
                const auto [end, ec] =
                    std::to_chars(cell, cell + sizeof cell, 0.5 + (h % 100000) / 1000.0,
                                  std::chars_format::fixed, 3);
                line.append(cell, end);
            }
            line += c < cols ? ' ' : '\n';
        }
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    std::filesystem::rename(partial, path);
    return path.string();
}

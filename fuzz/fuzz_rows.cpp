// The data rows read two ways that must agree: the loading scan's rows read by one thread and
// by two (joined where the second half starts a row), and rows taken one at a time, in any
// order, against the same rows read whole.
//
// Input: three control bytes (the values a row: 1 to 16; the rows announced: 0 to 255; rows
// between two checkpoints of the second half: 1 to 8), then the data rows. A header line is
// put before them.

#include "core/AppError.h"
#include "core/Constants.h"
#include "data/RowScan.h"
#include "data/RowStream.h"
#include "data/TextFile.h"
#include "FuzzInput.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "disagreement: %s\n", what);
        std::abort();
    }
}

struct Outcome {
    RowScanResult result{1e300, -1e300};
    RowIndex index;
    std::optional<std::string> error;
};

Outcome scan(const std::string& path, long long rows, long long cols, const RowScanSplit& split)
{
    Outcome out;
    TextFile file(path);
    file.skipLine();
    try {
        ScanRows(file, rows, cols, out.result, out.index, split);
    } catch (const AppError& e) {
        out.error = e.what();
    }
    return out;
}

/// Rows 1..rows of `cols` values as one reading from the start gives them; a read error ends
/// them, the row it lies in keeping the values before it.
std::vector<std::vector<double>> grid(const std::string& path, long long rows, long long cols)
{
    std::vector<std::vector<double>> g(
        static_cast<std::size_t>(rows) + 1,
        std::vector<double>(static_cast<std::size_t>(cols), kMissing));
    TextFile file(path);
    file.skipLine();
    try {
        for (long long r = 1; r <= rows; ++r) {
            for (long long c = 0; c < cols; ++c)
                g[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = file.readNumber();
            file.skipLine();
        }
    } catch (const AppError&) {
    }
    return g;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const long long cols = data[0] % 16 + 1;
    const long long rows = data[1];
    const long long every = data[2] % 8 + 1;
    std::string text = "h (x)\n";
    text.append(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::string path =
        writeInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());

    const Outcome alone = scan(path, rows, cols, {std::int64_t(1) << 40, 1});
    const Outcome split = scan(path, rows, cols, {0, every});
    check(alone.result.low == split.result.low && alone.result.high == split.result.high, "range");
    check(alone.result.rows == split.result.rows, "rows");
    check(alone.error == split.error, "error");
    check(alone.index.rowsComplete == split.index.rowsComplete &&
              alone.index.endedByError == split.index.endedByError,
          "rows complete");
    check(alone.index.entries() == split.index.entries(), "row starts");

    if (rows < 1)
        return 0;
    const auto whole = grid(path, rows, cols);
    auto file = std::make_unique<TextFile>(path);
    file->skipLine();
    RowStream stream(std::move(file), cols, rows);
    // Forward, a jump, back, past the end, other columns of the same row.
    const long long asks[] = {1, 2, rows / 2 + 1, 1, rows, rows + 3, data[2] % (rows + 1) + 1};
    std::vector<long long> columns;
    for (long long c = 1; c <= cols + 1; ++c)
        columns.push_back(c);
    for (int pass = 0; pass < 2; ++pass) {
        for (const long long ask : asks) {
            const long long row = std::min(std::max(ask, 1LL), rows);
            const std::vector<double>& values = stream.values(ask, columns, kMissing);
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const long long c = columns[i];
                const double expected =
                    c > cols
                        ? kMissing
                        : whole[static_cast<std::size_t>(row)][static_cast<std::size_t>(c - 1)];
                check(values[i] == expected || (values[i] != values[i] && expected != expected),
                      "a row taken alone");
            }
        }
        // Fewer columns: the current row is read again for them.
        columns = cols > 1 ? std::vector<long long>{1, cols} : std::vector<long long>{1};
    }
    return 0;
}

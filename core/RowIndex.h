#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// What tells one version of a file from another: its device and inode, size, modification
/// time and change time. The change time is in it because no user can set it: a file rewritten
/// in place to the same size, its modification time put back (touch -d, rsync -t, tar), still
/// changes its stamp.
struct FileStamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = -1, modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

/// Where data rows start in a file with a header, noted by the loading scan so that a later
/// reading of the same file can go straight to the rows it needs. Not every row is noted: the
/// noted rows thin out as the file grows, so that the index stays small for files of any
/// length; a row is found by going to the noted row at or before it and reading on.
class RowIndex {
public:
    struct Entry {
        long long row;       ///< data row, from 1
        std::int64_t offset; ///< byte offset of its start in the file
        long long line;      ///< line of the file at that offset
        bool operator==(const Entry&) const = default;
    };

    std::string path;           ///< the file, as named when it was scanned
    FileStamp stamp;            ///< the file as it was scanned
    long long cols = 0;         ///< values per row
    long long rowsComplete = 0; ///< rows read whole from the start
    bool endedByError = false;  ///< a read error in row rowsComplete + 1 ended the rows

    /// The index was noted for the file `file` as it is now (stamped `now`) read in rows of
    /// `valuesPerRow` values, and notes a row: a reading of that file may go through it. Any
    /// other index would lead to the wrong bytes.
    bool standsFor(const std::string& file, const FileStamp& now, long long valuesPerRow) const
    {
        return !entries_.empty() && path == file && stamp == now && cols == valuesPerRow;
    }
    /// Notes the start of `row`; rows come in ascending order.
    void add(long long row, std::int64_t offset, long long line);
    /// Takes the room of the most entries at once, so that noting rows never allocates.
    void reserveAll() { entries_.reserve(2 * kMostEntries); }
    /// The noted row at or before `row`, or null when none is.
    const Entry* at(long long row) const;
    const std::vector<Entry>& entries() const { return entries_; }
    /// Most rows noted before every other one is dropped.
    static constexpr std::size_t kMostEntries = 1u << 15;

private:
    std::vector<Entry> entries_;
    long long spacing_ = 1; ///< rows between two noted rows, at least
};

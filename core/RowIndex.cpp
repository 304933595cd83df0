/*
 * Keeps a sorted list of row starts that thins itself out: add() skips rows closer than spacing_
 * to the last entry, and at() needs the ascending order for its binary search.
 */
#include "core/RowIndex.h"

#include <algorithm>

void RowIndex::add(long long row, std::int64_t offset, long long line)
{
    if (!entries_.empty() && row < entries_.back().row + spacing_)
        return;
    entries_.push_back({row, offset, line});
    if (entries_.size() < 2 * kMostEntries)
        return;
    // Full: every other entry goes, and from now on rows are noted half as often.
    std::size_t kept = 0;
    // After rows 1 to 65536, the odd rows stay: 32768 entries two apart, which the doubled spacing
    // continues.
    for (std::size_t i = 0; i < entries_.size(); i += 2)
        entries_[kept++] = entries_[i];
    entries_.resize(kept);
    spacing_ *= 2;
}

const RowIndex::Entry* RowIndex::at(long long row) const
{
    // With rows 1, 3 and 5 noted, row 4 leads to the entry of row 3.
    auto it = std::upper_bound(entries_.begin(), entries_.end(), row,
                               [](long long r, const Entry& e) { return r < e.row; });
    if (it == entries_.begin())
        return nullptr;
    return &*(it - 1);
}

#pragma once

#include <array>
#include <cstdint>
#include <string>

struct Session;

// The logic of the special effects window, free of any toolkit: the texts it shows and what
// its "Apply" buttons do to the shared settings.

// Numbers in the fields are read as every typed number is (TypedNumber, TypedInteger).

/// What the window shows when it becomes active.
struct SpecsTexts {
    std::array<std::string, 6> min, max; ///< range edits of graph 1..5 (index 0 unused)
    std::array<std::string, 6> caption;  ///< range group captions of graph 1..5
    std::string maxDepth;
    std::string startYear, endYear;
};

/// The texts of the window from the shared settings; `itemIndex` is the selected item of the
/// number of graphs (0 for one graph).
SpecsTexts FillSpecsTexts(const Session& state, int itemIndex);

/// "Apply" of the range group of graph `graph` (1..5): sets its colour range when both texts
/// are numbers and the lower is below the upper. False: nothing changed, and `why` (when
/// given) names the field and what is wrong with it.
bool ApplyRange(Session& state, int graph, const std::string& low, const std::string& high,
                std::string* why = nullptr);
/// "Apply" of the depth: depthWindowEnd from a depth in mm, rounded half to even. Refused (false)
/// for a text that is no number, a depth of 0 or less, no column thickness known yet, or a
/// depth that rounds to no column at all.
bool ApplyDepth(Session& state, const std::string& depth, std::string* why = nullptr);
/// "Apply" of the years: the start year BP must be older (larger) than the end year.
bool ApplyYears(Session& state, const std::string& start, const std::string& end,
                std::string* why = nullptr);

/// The message of every refused entry.
inline constexpr const char* kModificationsUnacceptable = "Modifications unacceptable";

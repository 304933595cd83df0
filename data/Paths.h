#pragma once

#include <string>
#include <vector>

// Path texts shown or derived by the program. "/" separates folders; a batch file's "\" has
// been turned into "/" as it was read.

/// The path with everything up to and including its last separator removed.
std::string BareFileName(const std::string& path);

/// The path with its suffix (from the last "." of the file's name on) replaced by `suffix`
/// ("nc" for "runs/site1.asg" gives "runs/site1.nc"): the name a save dialog offers.
std::string WithSuffix(const std::string& path, const std::string& suffix);

/// "Climate.txt" in the folder of `dataFile`; a path without a folder part lies in
/// `workingFolder`.
std::string ClimateFileOf(const std::string& dataFile, const std::string& workingFolder);

/// A path of more than 80 characters as its first 3, "..." and its last 74; a shorter one whole.
/// Characters are counted in UTF-8.
std::string ShortenedPath(const std::string& path);

/// `text` without its last `n` characters (counted in UTF-8, so none is cut in two).
std::string WithoutLastCharacters(const std::string& text, std::size_t n);

/// The working folder; "." when it cannot be told (removed under the program).
std::string WorkingFolder();

/// Why `target` must not be written: it is one of `inputs` (empty ones are passed over) under
/// any spelling or through a link; empty when it is none of them. `what` says what is not
/// saved ("the image is", "the figure is").
std::string WhyNotWriteOverInput(const std::string& target, const std::vector<std::string>& inputs,
                                 const std::string& reader, const std::string& what);

/// The legend file of a run: data file 1's path with its last three characters replaced by
/// "leg" (site1.asg gives site1.leg); a run in a file of another format has its file's, the
/// suffix after its last "." replaced ("soil.nc:TSOI" gives soil.leg).
std::string LegendFileName(const std::string& name);

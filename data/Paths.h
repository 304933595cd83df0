#pragma once

#include <string>

// Path texts shown or derived by the program. "/" separates folders; a batch file's "\" has
// been turned into "/" as it was read.

/// The path with everything up to and including its last separator removed.
std::string BareFileName(const std::string& path);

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

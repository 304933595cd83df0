#include "data/Paths.h"

namespace {
constexpr const char* kSeparators = "/\\";
}

std::string BareFileName(const std::string& path) {
    const auto cut = path.find_last_of(kSeparators);
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string ClimateFileOf(const std::string& dataFile, const std::string& workingFolder) {
    const auto cut = dataFile.find_last_of(kSeparators);
    if (cut != std::string::npos) return dataFile.substr(0, cut + 1) + "Climate.txt";
    std::string folder = workingFolder;
    if (folder.empty() || folder.find_last_of(kSeparators) != folder.size() - 1) folder += '/';
    return folder + "Climate.txt";
}

std::string ShortenedPath(const std::string& path) {
    if (path.size() <= 80) return path;
    return path.substr(0, 3) + "..." + path.substr(path.size() - 74);
}

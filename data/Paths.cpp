#include "data/Paths.h"

#include "core/AppError.h"
#include "data/ScannedRun.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace {
// Only "/" separates folders: a file chosen in the dialog may hold "\\" in its name (legal on
// Linux), and the batch reader turns "\\" into "/" itself.
constexpr const char* kSeparators = "/";
} // namespace

std::string BareFileName(const std::string& path)
{
    const auto cut = path.find_last_of(kSeparators);
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string ClimateFileOf(const std::string& dataFile, const std::string& workingFolder)
{
    const auto cut = dataFile.find_last_of(kSeparators);
    if (cut != std::string::npos)
        return dataFile.substr(0, cut + 1) + "Climate.txt";
    std::string folder = workingFolder;
    if (folder.empty() || folder.find_last_of(kSeparators) != folder.size() - 1)
        folder += '/';
    return folder + "Climate.txt";
}

namespace {
/// Whether byte `c` begins a character in UTF-8 (is not a continuation byte).
bool startsCharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}
} // namespace

std::string ShortenedPath(const std::string& path)
{
    // Counted in characters, not bytes, so that no character is cut in two.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (startsCharacter(path[i]))
            starts.push_back(i);
    if (starts.size() <= 80)
        return path;
    return path.substr(0, starts[3]) + "..." + path.substr(starts[starts.size() - 74]);
}

std::string WithoutLastCharacters(const std::string& text, std::size_t n)
{
    std::size_t end = text.size();
    for (; n > 0 && end > 0; --n)
        while (end > 0 && !startsCharacter(text[--end])) {
        }
    return text.substr(0, end);
}

std::string WorkingFolder()
{
    std::error_code ec;
    const auto folder = std::filesystem::current_path(ec);
    return ec ? std::string(".") : folder.string();
}

std::string WhyNotWriteOverInput(const std::string& target, const std::vector<std::string>& inputs,
                                 const std::string& reader, const std::string& what)
{
    std::error_code ec;
    for (const std::string& input : inputs)
        if (!input.empty() && std::filesystem::equivalent(input, target, ec) && !ec)
            return fileMessage("Unable to write to file", target) + ": it is a file " + reader +
                   " reads; " + what + " not saved over it";
    return {};
}

std::string LegendFileName(const std::string& name)
{
    // A run named in a file of another format ("soil.nc:TSOI") has the legend of its file,
    // its suffix replaced by "leg" whatever its length ("soil.nc" gives "soil.leg").
    const RunReader* reader = ReaderOf(name);
    const std::string dataFile1 = reader ? reader->fileOf(name) : name;
    const auto slash = dataFile1.rfind('/');
    const std::size_t floor = slash == std::string::npos ? 0 : slash + 1;
    if (reader) {
        const auto dot = dataFile1.rfind('.');
        return dot != std::string::npos && dot > floor ? dataFile1.substr(0, dot + 1) + "leg"
                                                       : dataFile1 + ".leg";
    }
    // Three characters, not bytes: "site1.tdé" gives "site1.leg", not a broken UTF-8 name.
    // Never past the last "/": the legend lies in the data file's folder.
    std::size_t keep = dataFile1.size();
    for (int dropped = 0; dropped < 3 && keep > floor; ++dropped) {
        --keep;
        while (keep > floor && (static_cast<unsigned char>(dataFile1[keep]) >> 6) == 2)
            --keep;
    }
    return dataFile1.substr(0, keep) + "leg";
}

std::string WithSuffix(const std::string& path, const std::string& suffix)
{
    const std::filesystem::path file(path);
    return (file.parent_path() / file.stem()).string() + "." + suffix;
}

#include "data/BatchFile.h"

#include "core/AppError.h"
#include "data/TextFile.h"

#include <algorithm>

namespace {

/// Reads line `line` of the batch file as a path: "\" turned into "/", so that a batch file
/// written on Windows names the same files. A control character (a NUL among them) makes no
/// usable name: it would cut or change the path where the system reads it.
std::string readPath(TextFile& file)
{
    const long long line = file.line();
    std::string path = file.readLine();
    const bool control = std::any_of(path.begin(), path.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 32 && c != '\t') || u == 127;
    });
    if (control)
        throw AppError(fileMessage("Invalid input", file.path()) + ", line " +
                       std::to_string(line) + ": \"" + VisibleText(path, 80) +
                       "\" holds a control character and names no file");
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace

BatchFile ReadBatchFile(const std::string& path)
{
    TextFile file(path);
    BatchFile b;
    b.NrGraphs = file.readInteger();
    file.skipLine();
    b.file1 = readPath(file);
    if (b.NrGraphs > 1)
        b.file2 = readPath(file);
    b.LegType = file.readLine();
    if (b.classLegend())
        b.legendFile = readPath(file);
    b.AnimTDD = file.readLine();
    return b;
}

std::string BatchPath(const std::string& name, const std::string& workingFolder)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return name;
    std::string folder = workingFolder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + name;
}

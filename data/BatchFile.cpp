#include "data/BatchFile.h"

#include "core/AppError.h"
#include "core/Constants.h"
#include "data/DataFiles.h"
#include "data/Paths.h"
#include "data/TextFile.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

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

namespace {

/// Whether `path` is there, and which file with which size and times.
std::string stampOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return path + " absent";
    return path + " " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + " " +
           std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
           std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

} // namespace

void WatchedFiles::watch(const std::string& path)
{
    paths_.push_back(path);
    stamps_.push_back(stampOf(path));
}

void WatchedFiles::restampLast()
{
    if (!paths_.empty())
        stamps_.back() = stampOf(paths_.back());
}

void WatchedFiles::clear()
{
    paths_.clear();
    stamps_.clear();
}

bool WatchedFiles::unchanged() const
{
    for (std::size_t i = 0; i < paths_.size(); ++i)
        if (stampOf(paths_[i]) != stamps_[i])
            return false;
    return true;
}

BatchRun ReadBatchRun(const std::string& folder, WatchedFiles& watched)
{
    const std::string path = BatchPath(kBatchFileName, folder);
    watched.watch(path);
    const BatchFile batch = ReadBatchFile(path);
    if (batch.NrGraphs < 0 || batch.NrGraphs > kMostGraphs)
        throw AppError(fileMessage("Invalid input", path) +
                       ", line 1: " + std::to_string(batch.NrGraphs) +
                       " graphs asked for; a batch file asks for 0, 1 or 2 graphs");
    if (batch.NrGraphs > 2)
        throw AppError(fileMessage("Invalid input", path) +
                       ", line 1: " + std::to_string(batch.NrGraphs) +
                       " graphs asked for, but a batch file names at most two data files");
    BatchRun run;
    run.graphs = batch.NrGraphs;
    run.file1 = BatchPath(batch.file1, folder);
    run.file1Line = batch.file1;
    // Every file the run reads or writes, noted before it is used: a change to any of them
    // after a failed run lets the next activation try again.
    watched.watch(run.file1);
    if (batch.NrGraphs > 1) {
        run.file2 = BatchPath(batch.file2, folder);
        run.file2Line = batch.file2;
        watched.watch(run.file2);
    }
    if (batch.classLegend()) {
        run.legend = BatchPath(batch.legendFile, folder);
        watched.watch(run.legend);
        watched.watch(LegendFileName(run.file1)); // the copy's target: last
    }
    run.animation = batch.animation();
    return run;
}

void PrefetchBatchFiles()
{
    try {
        const std::string folder = WorkingFolder();
        const std::string path = BatchPath(kBatchFileName, folder);
        if (!std::filesystem::is_regular_file(path))
            return;
        const BatchFile batch = ReadBatchFile(path);
        if (batch.NrGraphs < 1)
            return;
        std::vector<std::string> files{BatchPath(batch.file1, folder)};
        if (batch.NrGraphs > 1)
            files.push_back(BatchPath(batch.file2, folder));
        PrefetchScan(files);
    } catch (const std::exception&) {
    }
}

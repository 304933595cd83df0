/*
 * Gives access to a session's runs by number and lists the files the session reads. The two forms
 * of run() differ past the last run: the one that can modify adds runs, the const one leaves the
 * session as it is.
 */
#include "data/Session.h"

#include "data/ScannedRun.h"

#include "data/Paths.h"

#include <stdexcept>

RunSettings& Session::run(int number)
{
    if (number < 1)
        throw std::out_of_range("run number out of range: " + std::to_string(number));
    // Growing a deque at its end keeps references to earlier runs valid.
    if (static_cast<std::size_t>(number) > runs.size())
        runs.resize(static_cast<std::size_t>(number));
    return runs[static_cast<std::size_t>(number - 1)];
}

const RunSettings& Session::run(int number) const
{
    // Static, so the returned reference outlives the call.
    static const RunSettings none;
    if (number < 1)
        throw std::out_of_range("run number out of range: " + std::to_string(number));
    if (static_cast<std::size_t>(number) > runs.size())
        return none;
    return runs[static_cast<std::size_t>(number - 1)];
}

std::vector<std::string> FilesRead(const std::vector<std::string>& dataFiles, bool legends)
{
    std::vector<std::string> files;
    for (const std::string& path : dataFiles)
        if (!path.empty()) {
            // A run named in a file of another format ("soil.nc:TSOI") reads that file.
            const RunReader* reader = ReaderOf(path);
            // For "soil.nc:TSOI" the list must hold the file on disk, not the run's name.
            const std::string file = reader ? reader->fileOf(path) : path;
            files.push_back(file);
            if (legends)
                files.push_back(LegendFileName(file));
        }
    return files;
}

std::vector<std::string> Session::filesRead(bool legends) const
{
    std::vector<std::string> paths;
    for (const RunSettings& r : runs)
        paths.push_back(r.path);
    std::vector<std::string> files = FilesRead(paths, legends);
    if (legends)
        files.push_back(legendFile);
    // Added even when empty, unlike the run paths.
    files.push_back(climateFile);
    files.push_back(batchFile);
    return files;
}

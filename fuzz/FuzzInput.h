#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

/// The fuzz input written to a file of this process's own, since every reader opens files by
/// path. Returns the file's path; `name` tells files of one input apart.
inline std::string writeInput(const std::uint8_t* data, std::size_t size,
                              const std::string& name = "input.asg")
{
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() /
                   ("vosterim-fuzz-" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::remove_all(dir, ec); // left by an earlier process of the same id
        std::filesystem::create_directories(dir);
        // Removed when the fuzzer ends normally.
        static const std::filesystem::path removeAtExit = dir;
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(removeAtExit, error);
        });
        return dir;
    }();
    const std::string path = (folder / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

/// The folder of the input files.
inline std::string inputFolder(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}

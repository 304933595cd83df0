#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

/// A fresh folder under the system's temporary folder, removed with everything in it at the
/// end of the test.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("vosterim-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    /// Writes `content` byte for byte to `name` in the folder; returns the file's path.
    std::string write(const std::string& name, const std::string& content) const
    {
        const auto file = path_ / name;
        std::ofstream out(file, std::ios::binary);
        out << content;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

/// Path of a fixture file of the tests.
inline std::string fixture(const std::string& name)
{
    return std::string(VOSTERIM_FIXTURES) + "/" + name;
}

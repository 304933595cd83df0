#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

/// Switches the C locale of the whole process to one that writes a decimal comma (German), as
/// QApplication does on a German desk, and back at the end of the scope. When no such locale
/// is installed, one is made with localedef in the temporary folder (LOCPATH). active() is
/// false when neither works; the test then skips.
class CommaLocale {
public:
    CommaLocale()
        : previous_(std::setlocale(LC_ALL, nullptr))
    {
        active_ = use();
    }
    ~CommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active() const { return active_; }

private:
    static bool commaNow() { return std::localeconv()->decimal_point[0] == ','; }

    static bool use()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "nl_NL.UTF-8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_ALL, name) && commaNow())
                return true;
        static const std::string made = [] {
            const auto dir = std::filesystem::temp_directory_path() / "vosterim-test-locales";
            std::filesystem::create_directories(dir);
            const std::string command =
                "localedef -i de_DE -f UTF-8 '" + dir.string() + "/de_DE.UTF-8' >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0 && !std::filesystem::exists(dir / "de_DE.UTF-8"))
                return std::string();
            return dir.string();
        }();
        if (made.empty())
            return false;
        ::setenv("LOCPATH", made.c_str(), 1);
        return std::setlocale(LC_ALL, "de_DE.UTF-8") && commaNow();
    }

    std::string previous_;
    bool active_ = false;
};

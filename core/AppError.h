#pragma once

#include <stdexcept>
#include <string>

/// The one error type of the program's logic. Its message is what the user sees in the error
/// box: the program's own words first ("File not found", "Invalid input"), then the file's path
/// in double quotes and, where known, the line.
class AppError : public std::runtime_error {
public:
    explicit AppError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

/// `words "path"`, the form every file-related message takes.
std::string fileMessage(const std::string& words, const std::string& path);

#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

/// What kind of error an AppError is, for code that acts on it (never on its message's words).
enum class ErrorKind {
    other,
    notANumber,   ///< a token read as a number is none (token() holds it)
    notAnInteger, ///< a token read as an integer is none (token() holds it)
    fileChanged,  ///< a file changed on disk while, or since, it was read
};

/// The one error type of the program's logic. Its message is what the user sees in the error
/// box: the program's own words first ("File not found", "Invalid input"), then the file's path
/// in double quotes and, where known, the line.
class AppError : public std::runtime_error {
public:
    explicit AppError(const std::string& message, ErrorKind kind = ErrorKind::other)
        : std::runtime_error(message)
        , kind_(kind)
    {
    }
    /// An error at `line` of a file; `detail` says what was wrong there, without the file;
    /// `token`, the text read there, for the kinds that have one.
    AppError(const std::string& message, long long line, const std::string& detail,
             ErrorKind kind = ErrorKind::other, std::string_view token = {})
        : std::runtime_error(message)
        , kind_(kind)
        , line_(line)
        , detail_(detail)
        , token_(token)
    {
    }
    ErrorKind kind() const { return kind_; }
    /// The line of the file where it happened; 0 when not known.
    long long line() const { return line_; }
    /// What was wrong at that line ("\"1,5\" is not a number"); empty when not known.
    const std::string& detail() const { return detail_; }
    /// The token that is not a number or not an integer; empty for other kinds.
    const std::string& token() const { return token_; }

private:
    ErrorKind kind_ = ErrorKind::other;
    long long line_ = 0;
    std::string detail_;
    std::string token_;
};

/// `text` as a message may print it: control characters, bytes that are not UTF-8 and
/// characters that show nothing written out (\x00, \u{FEFF}), so that the user sees what is
/// wrong. A text of more than `maxChars` characters shows its first maxChars - 3 and "...".
std::string VisibleText(std::string_view text, std::size_t maxChars = std::string::npos);

/// `words "path"`, the form every file-related message takes; the path as VisibleText shows it.
std::string fileMessage(const std::string& words, const std::string& path);

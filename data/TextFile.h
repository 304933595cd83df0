#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// Sequential reader of a text file: the one reader through which every file the program
/// reads goes (data, legend, climate and batch files).
///
/// Lexical rules:
/// - a line ends at LF, at CR, or at CR LF; a Ctrl-Z (code 26) is the end of the file;
/// - a number or an integer is read by skipping every character of code 32 or below (blanks,
///   tabs, line breaks), then taking every character up to the next one of code 32 or below;
///   the whole token must be a decimal number (optional sign, digits with an optional fraction
///   after a point, optional exponent) or a decimal integer within 32 bits;
/// - reading a number with no character left is an error; with only white space left it reads 0;
/// - the rest of a line stops before the line break; at the end of the file it is empty.
///
/// Errors are raised as AppError with the path and the line of the offending token. The file is
/// streamed through one fixed buffer: memory does not grow with the file. The destructor closes
/// the file on every path.
class TextFile {
public:
    TextFile() = default;
    /// Opens `path`; throws AppError ("File not found" and the path) when it cannot be opened.
    explicit TextFile(const std::string& path) { open(path); }
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    void open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    /// Back to the start of the file, line 1.
    void rewind();

    double readNumber();
    std::int32_t readInteger();
    /// Characters from here up to, not including, the line break; stays on the line.
    std::string readRestOfLine();
    /// Rest of the line, then on to the next line (a whole line when called at its start).
    std::string readLine();
    /// Discards the rest of the line and its line break.
    void skipLine();
    /// No character left (a Ctrl-Z counts as the end).
    bool eof();
    /// At a line break or at the end of the file.
    bool eoln();
    /// Line of the current position, counted from 1.
    int line() const { return line_; }

    /// Buffer size in bytes; a token longer than this is refused as not a number.
    static constexpr std::size_t kBufferSize = 1 << 18;

private:
    bool fill();
    bool skipWhiteSpace();
    bool nextToken(std::string_view& token, bool& tooLong);
    void consumeLineBreak();
    [[noreturn]] void fail(const std::string& what, int atLine) const;
    [[noreturn]] void failToken(std::string_view token, bool tooLong, const char* kind,
                                int atLine) const;

    int fd_ = -1;
    std::string path_;
    std::vector<char> buffer_;
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    bool endOfData_ = false; // nothing more can be read from the file (end or Ctrl-Z seen)
    bool lastWasCR_ = false; // the last character consumed was a CR: an LF now ends no line
    int line_ = 1;
};

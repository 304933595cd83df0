#pragma once

#include "core/AppError.h"
#include "core/RowIndex.h"

#include <charconv>
#include <cstdint>
#include <functional>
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
    /// The open descriptor (-1: none), for a library that opens the file by its name in
    /// /proc/self/fd.
    int descriptor() const { return fd_; }
    const std::string& path() const { return path_; }

    /// Back to the start of the file, line 1.
    void rewind();

    /// Where reading stands: the byte offset in the file and the line, to come back to with
    /// seek(). Taken at the start of a line (after skipLine or readLine).
    struct Position {
        std::int64_t offset = 0;
        long long line = 1;
    };
    Position tell() const { return {endOffset_ - (end_ - pos_), line_}; }
    /// Goes to a position that tell() gave for this file, at the start of a line.
    void seek(const Position& at);
    /// The open file's identity, size and time of change.
    FileStamp stamp() const;
    /// Up to `size` of the bytes just before the reading position, as far as the buffer still
    /// holds them (right after a refill it may hold none). Valid until the next read.
    std::string_view recent(std::size_t size) const
    {
        const auto held = static_cast<std::size_t>(pos_ - buffer_.data());
        const std::size_t n = pos_ ? std::min(size, held) : 0;
        return {pos_ - n, n};
    }
    /// Up to `size` bytes from `offset`, leaving the reading position alone; -1 on an error.
    long readAt(char* into, std::size_t size, std::int64_t offset) const;

    double readNumber()
    {
        // Fast path for the common case, a plain number that lies wholly in the buffer after
        // blanks or tabs; everything else (line breaks, refills, signs, errors) takes the
        // general path, which starts again from the same position.
        const char* p = pos_;
        while (p < end_ && (*p == ' ' || *p == '\t'))
            ++p;
        const char* const start = p;
        while (p<end_&& static_cast<unsigned char>(*p)> 32)
            ++p;
        double value;
        if (p < end_ && plainNumber(start, p, value)) {
            pos_ = p;
            lastWasCR_ = false;
            lastToken_ = std::string_view(start, static_cast<std::size_t>(p - start));
            return value;
        }
        return readNumberSlow();
    }
    std::int32_t readInteger();
    /// The text of the number or integer read last, as it stands in the file (empty when only
    /// white space was left). Points into the reader's buffer: valid until the next call that
    /// reads from the file.
    std::string_view lastToken() const { return lastToken_; }
    /// Characters from here up to, not including, the line break; stays on the line. At most
    /// kMaxTextLength bytes are kept (never half a UTF-8 character); the rest is skipped.
    std::string readRestOfLine();
    /// The same characters handed over piece by piece, none of them kept: for lines of any
    /// length. Stays on the line.
    void scanRestOfLine(const std::function<void(std::string_view)>& piece);
    /// Rest of the line, then on to the next line (a whole line when called at its start).
    std::string readLine();
    /// Discards the rest of the line and its line break.
    void skipLine();
    /// No character left (a Ctrl-Z counts as the end).
    bool eof();
    /// Nothing but blanks, tabs and line breaks left: skips them.
    bool onlyBlanksLeft() { return !skipWhiteSpace(); }
    /// At a line break or at the end of the file.
    bool eoln();
    /// Line of the current position, counted from 1.
    long long line() const { return line_; }

    /// Most bytes of a text (a units text, a batch line, a class or climate name) kept.
    static constexpr std::size_t kMaxTextLength = 4096;
    /// Buffer size in bytes; a token longer than this is refused as not a number. The fuzz
    /// build makes it small, so that refills and over-long tokens are within a short input's
    /// reach.
#ifdef VOSTERIM_READ_BUFFER
    static constexpr std::size_t kBufferSize = VOSTERIM_READ_BUFFER;
#else
    static constexpr std::size_t kBufferSize = 1 << 16;
#endif

private:
    /// [begin, end) is a number beginning with a digit, a point, or a minus sign and a digit,
    /// converted whole and in range.
    static bool plainNumber(const char* begin, const char* end, double& value)
    {
        // Up to 15 significant digits with an optional fraction, the shape of nearly every
        // value in a data file: the digits form an integer below 2^53 and the fraction a
        // division by an exact power of ten, so one IEEE division gives the correctly rounded
        // result, the same double std::from_chars gives, at a fraction of its cost.
        static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const char* p = begin;
        const bool negative = p < end && *p == '-';
        if (negative)
            ++p;
        std::uint64_t digits = 0;
        int count = 0;
        int fraction = 0;
        while (p < end && static_cast<unsigned>(*p - '0') < 10) {
            digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
            ++count;
        }
        if (p < end && *p == '.') {
            ++p;
            while (p < end && static_cast<unsigned>(*p - '0') < 10) {
                digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
                ++count;
                ++fraction;
            }
        }
        if (p == end && count > 0 && count <= 15) {
            const double v = static_cast<double>(digits) / kPow10[fraction];
            value = negative ? -v : v;
            return true;
        }
        // Anything else (an exponent, more digits, a sign or text) takes the full conversion,
        // which refuses "inf", "nan" and a sign without digits.
        const char* first = negative ? begin + 1 : begin;
        if (first == end || !((*first >= '0' && *first <= '9') || *first == '.'))
            return false;
        const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
        return ptr == end && ec == std::errc();
    }
    double readNumberSlow();
    bool fill();
    bool skipWhiteSpace();
    bool nextToken(std::string_view& token, bool& tooLong);
    void consumeLineBreak();
    [[noreturn]] void fail(const std::string& what, long long atLine,
                           ErrorKind kind = ErrorKind::other, std::string_view token = {}) const;
    /// Reads a token and converts it as a T; `kind` names it in messages ("a number").
    template <typename T> T readToken(const char* kind);

    int fd_ = -1;
    std::string path_;
    std::vector<char> buffer_;
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    bool endOfData_ = false;     // nothing more can be read from the file (end or Ctrl-Z seen)
    bool lastWasCR_ = false;     // the last character consumed was a CR: an LF now ends no line
    std::int64_t endOffset_ = 0; // offset in the file of end_
    std::size_t readSize_ = kBufferSize; // most bytes the next fill reads
    /// Bytes read first after a seek: a row of 200 values and the rows before it that the
    /// row index passes over, in one read.
    static constexpr std::size_t kFirstReadAfterSeek = 8192;
    long long line_ = 1;
    /// The token of the number read last, in buffer_ (see lastToken).
    std::string_view lastToken_;
};

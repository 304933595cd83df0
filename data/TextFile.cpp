#include "data/TextFile.h"

#include "core/AppError.h"
#include "core/NumberText.h"
#include "data/OpenFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace {

constexpr char kCtrlZ = 26;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// Strips an optional sign the way the number rules allow it: std::from_chars refuses a
/// leading "+", and after any sign a digit (or, for reals, a point) must follow, so that
/// "+-5", "-inf" and "+nan" do not slip through.
bool stripSign(const char*& b, const char* e, bool allowPoint)
{
    if (b < e && (*b == '+' || *b == '-')) {
        if (b + 1 >= e)
            return false;
        const char next = b[1];
        if (!isDigit(next) && !(allowPoint && next == '.'))
            return false;
        if (*b == '+')
            ++b;
        return true;
    }
    return b < e && (isDigit(*b) || (allowPoint && *b == '.'));
}

enum class Parse { Ok, NotANumber, OutOfRange };

Parse parseToken(std::string_view token, double& value)
{
    const char* b = token.data();
    const char* e = b + token.size();
    if (!stripSign(b, e, true))
        return Parse::NotANumber;
    // from_chars stops early on "1e" or "1,5" without an error: the whole token must be used.
    auto [ptr, ec] = std::from_chars(b, e, value, std::chars_format::general);
    if (ptr != e)
        return Parse::NotANumber;
    if (ec == std::errc::result_out_of_range) {
        // Overflow is refused; an underflow ("1e-400") is a tiny number and reads as strtod
        // rounds it (0 or a denormal).
        const double v = CLocaleStrtod(std::string_view(b, static_cast<std::size_t>(e - b)));
        if (std::isinf(v))
            return Parse::OutOfRange;
        value = v;
        return Parse::Ok;
    }
    return ec == std::errc() ? Parse::Ok : Parse::NotANumber;
}

Parse parseToken(std::string_view token, std::int32_t& value)
{
    const char* b = token.data();
    const char* e = b + token.size();
    if (!stripSign(b, e, false))
        return Parse::NotANumber;
    auto [ptr, ec] = std::from_chars(b, e, value, 10);
    if (ptr != e)
        return Parse::NotANumber;
    if (ec == std::errc::result_out_of_range)
        return Parse::OutOfRange;
    return ec == std::errc() ? Parse::Ok : Parse::NotANumber;
}

/// A token as it may be quoted in a message: at most 40 characters, invisible ones shown.
std::string quoted(std::string_view token)
{
    return "\"" + VisibleText(token, 40) + "\"";
}

} // namespace

TextFile::~TextFile()
{
    close();
}

void TextFile::open(const std::string& path)
{
    close();
    path_ = path;
    const OpenedFile opened = OpenRegularFile(path);
    switch (opened.fault) {
    case OpenFault::None:
        break;
    case OpenFault::NotFound:
        throw AppError(fileMessage("File not found", path));
    case OpenFault::AccessDenied:
        throw AppError(fileMessage("File access denied", path));
    case OpenFault::Folder:
    case OpenFault::NotRegular:
        throw AppError(fileMessage("File access denied", path) + ": " + opened.reason);
    case OpenFault::Other:
        throw AppError(fileMessage("Unable to open file", path) + ": " + opened.reason);
    }
    fd_ = opened.fd;
    if (buffer_.empty())
        buffer_.resize(kBufferSize);
    rewind();
}

void TextFile::close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void TextFile::seek(const Position& at)
{
    if (fd_ < 0)
        throw AppError(fileMessage("File not open", path_));
    if (at.offset < 0)
        throw AppError(fileMessage("Disk read error", path_) + ": " + std::strerror(EINVAL));
    // No system call: the next fill reads from here (pread at endOffset_).
    pos_ = end_ = buffer_.data();
    endOffset_ = at.offset;
    readSize_ = std::min<std::size_t>(kBufferSize, kFirstReadAfterSeek);
    endOfData_ = false;
    lastWasCR_ = false;
    lastToken_ = {};
    line_ = at.line;
}

FileStamp TextFile::stamp() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

long TextFile::readAt(char* into, std::size_t size, std::int64_t offset) const
{
    ssize_t n;
    do {
        n = ::pread(fd_, into, size, offset);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

void TextFile::rewind()
{
    seek({});
    // A UTF-8 byte order mark (as Windows editors and spreadsheet exports write) is no text.
    if (fill() && end_ - pos_ >= 3 && std::memcmp(pos_, "\xEF\xBB\xBF", 3) == 0)
        pos_ += 3;
}

bool TextFile::fill()
{
    if (endOfData_ || fd_ < 0)
        return false;
    char* const base = buffer_.data();
    const std::size_t keep = static_cast<std::size_t>(end_ - pos_);
    if (keep == buffer_.size())
        return false;
    if (keep > 0 && pos_ != base)
        std::memmove(base, pos_, keep);
    // After a seek the reads start small and double: a reader that goes to one row reads
    // about that row and the few before it that the row index passes over, one that reads on
    // soon reads whole buffers.
    const std::size_t want = std::min(buffer_.size() - keep, readSize_);
    readSize_ = std::min(readSize_ * 2, buffer_.size());
    // At the file's offset kept here, not the descriptor's: a seek costs no system call, and
    // a read after one costs one.
    ssize_t n;
    do {
        n = ::pread(fd_, base + keep, want, endOffset_);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        throw AppError(fileMessage("Disk read error", path_) + ": " + std::strerror(errno));
    pos_ = base;
    char* const fresh = base + keep;
    end_ = fresh + n;
    if (n == 0) {
        endOfData_ = true;
        return false;
    }
    endOffset_ += n;
    if (auto* z = static_cast<char*>(std::memchr(fresh, kCtrlZ, static_cast<std::size_t>(n)))) {
        endOffset_ -= end_ - z;
        end_ = z;
        endOfData_ = true;
    }
    return end_ > fresh;
}

bool TextFile::skipWhiteSpace()
{
    for (;;) {
        while (pos_ < end_) {
            const auto c = static_cast<unsigned char>(*pos_);
            if (c > 32)
                return true;
            if (c == '\n') {
                if (!lastWasCR_)
                    ++line_;
                lastWasCR_ = false;
            } else if (c == '\r') {
                ++line_;
                lastWasCR_ = true;
            } else {
                lastWasCR_ = false;
            }
            ++pos_;
        }
        if (!fill())
            return false;
    }
}

bool TextFile::nextToken(std::string_view& token, bool& tooLong)
{
    tooLong = false;
    if (!skipWhiteSpace())
        return false;
    lastWasCR_ = false;
    const char* p = pos_;
    for (;;) {
        while (p<end_&& static_cast<unsigned char>(*p)> 32)
            ++p;
        if (p < end_ || endOfData_)
            break;
        const std::size_t offset = static_cast<std::size_t>(p - pos_);
        if (offset == buffer_.size()) {
            // A token longer than the buffer is no number: drop it up to its end.
            tooLong = true;
            for (;;) {
                pos_ = end_;
                if (!fill())
                    break;
                p = pos_;
                while (p<end_&& static_cast<unsigned char>(*p)> 32)
                    ++p;
                if (p < end_) {
                    pos_ = p;
                    break;
                }
            }
            token = {};
            return true;
        }
        fill();
        p = pos_ + offset;
    }
    token = std::string_view(pos_, static_cast<std::size_t>(p - pos_));
    pos_ = p;
    return true;
}

void TextFile::fail(const std::string& what, long long atLine, ErrorKind kind,
                    std::string_view token) const
{
    throw AppError(fileMessage("Invalid input", path_) + ", line " + std::to_string(atLine) + ": " +
                       what,
                   atLine, what, kind, token);
}

template <typename T> T TextFile::readToken(const char* kind)
{
    if (eof())
        fail(std::string("the file ends where ") + kind + " was expected", line_);
    std::string_view token;
    bool tooLong;
    if (!nextToken(token, tooLong)) {
        lastToken_ = {};
        return T{}; // only white space was left: reads as 0
    }
    if (tooLong)
        fail(std::string("a token of more than ") + std::to_string(kBufferSize) +
                 " characters is not " + kind,
             line_);
    lastToken_ = token;
    T value{};
    switch (parseToken(token, value)) {
    case Parse::Ok:
        return value;
    case Parse::OutOfRange:
        fail(quoted(token) + " is out of the range of " + kind, line_);
    case Parse::NotANumber:
        break;
    }
    fail(quoted(token) + " is not " + kind, line_,
         std::is_same_v<T, double> ? ErrorKind::notANumber : ErrorKind::notAnInteger, token);
}

double TextFile::readNumberSlow()
{
    return readToken<double>("a number");
}

std::int32_t TextFile::readInteger()
{
    return readToken<std::int32_t>("an integer");
}

void TextFile::scanRestOfLine(const std::function<void(std::string_view)>& piece)
{
    for (;;) {
        const char* p = pos_;
        while (p < end_ && *p != '\r' && *p != '\n')
            ++p;
        if (p > pos_) {
            piece(std::string_view(pos_, static_cast<std::size_t>(p - pos_)));
            lastWasCR_ = false;
        }
        pos_ = p;
        if (p < end_ || !fill())
            return;
    }
}

std::string TextFile::readRestOfLine()
{
    std::string text;
    bool cut = false;
    scanRestOfLine([&](std::string_view piece) {
        if (cut)
            return;
        const std::size_t room = kMaxTextLength - text.size();
        if (piece.size() <= room) {
            text.append(piece);
            return;
        }
        text.append(piece.substr(0, room));
        cut = true;
    });
    if (cut) {
        // Never end inside a character: drop a sequence cut short.
        std::size_t end = text.size();
        std::size_t start = end;
        while (start > 0 && (static_cast<unsigned char>(text[start - 1]) >> 6) == 2)
            --start;
        if (start > 0) {
            const auto lead = static_cast<unsigned char>(text[start - 1]);
            const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (lead >= 0xC0 && end - (start - 1) < need)
                text.resize(start - 1);
        }
    }
    return text;
}

void TextFile::consumeLineBreak()
{
    if (pos_ == end_ && !fill())
        return;
    if (*pos_ == '\n') {
        ++pos_;
        if (!lastWasCR_)
            ++line_;
        lastWasCR_ = false;
    } else if (*pos_ == '\r') {
        ++pos_;
        ++line_;
        lastWasCR_ = true;
        if (pos_ == end_)
            fill();
        if (pos_ < end_ && *pos_ == '\n')
            ++pos_;
        lastWasCR_ = false;
    }
}

void TextFile::skipLine()
{
    // As scanRestOfLine, searching for the line break with memchr: rows passed over by their
    // line breaks go at the speed of the memory.
    for (;;) {
        const char* p = pos_;
        if (pos_ != end_) {
            const auto* lf = static_cast<const char*>(
                std::memchr(pos_, '\n', static_cast<std::size_t>(end_ - pos_)));
            const char* stop = lf ? lf : end_;
            const auto* cr = static_cast<const char*>(
                std::memchr(pos_, '\r', static_cast<std::size_t>(stop - pos_)));
            p = cr ? cr : stop;
        }
        if (p > pos_)
            lastWasCR_ = false;
        pos_ = p;
        if (p < end_ || !fill())
            break;
    }
    consumeLineBreak();
}

std::string TextFile::readLine()
{
    std::string text = readRestOfLine();
    consumeLineBreak();
    return text;
}

bool TextFile::eof()
{
    return pos_ == end_ && !fill();
}

bool TextFile::eoln()
{
    if (pos_ == end_ && !fill())
        return true;
    return *pos_ == '\r' || *pos_ == '\n';
}

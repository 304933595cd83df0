#include "core/AppError.h"

namespace {

/// Code points that show nothing, or only space, where a message prints them.
bool invisible(char32_t c)
{
    return (c >= 0x80 && c <= 0xA0) || c == 0xAD || c == 0x34F || c == 0x61C || c == 0x115F ||
           c == 0x1160 || c == 0x180E || (c >= 0x2000 && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

const char kHex[] = "0123456789ABCDEF";

void appendByte(std::string& out, unsigned char b)
{
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

/// Decodes one UTF-8 sequence at `text[i]`; its length in `len`, 0 when it is not valid.
char32_t decode(std::string_view text, std::size_t i, std::size_t& len)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) {
        len = 0;
        return 0;
    }
    char32_t c = len == 1 ? b0 : (b0 & (0x7F >> len));
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b >> 6) != 2) {
            len = 0;
            return 0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        len = 0;
    return c;
}

} // namespace

std::string VisibleText(std::string_view text, std::size_t maxChars)
{
    std::string out;
    // A text of more than maxChars characters shows its first maxChars - 3 and "...".
    // Characters as the loop below takes them: a byte that is not UTF-8 is one.
    std::size_t total = 0;
    for (std::size_t i = 0, len = 0; i < text.size() && total <= maxChars; ++total) {
        decode(text, i, len);
        i += len == 0 ? 1 : len;
    }
    const std::size_t shown = total > maxChars ? (maxChars > 3 ? maxChars - 3 : 0) : total;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++chars) {
        if (total > maxChars && chars == shown) {
            out += "...";
            break;
        }
        std::size_t len;
        const char32_t c = decode(text, i, len);
        if (len == 0) {
            appendByte(out, static_cast<unsigned char>(text[i])); // not UTF-8
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            appendByte(out, static_cast<unsigned char>(c));
            ++i;
        } else if (invisible(c)) {
            out += "\\u{";
            bool started = false;
            for (int shift = 20; shift >= 0; shift -= 4) {
                const auto digit = static_cast<unsigned>((c >> shift) & 15);
                if (digit != 0 || started || shift < 16) {
                    out += kHex[digit];
                    started = true;
                }
            }
            out += '}';
            i += len;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string fileMessage(const std::string& words, const std::string& path)
{
    return words + " \"" + VisibleText(path) + "\"";
}

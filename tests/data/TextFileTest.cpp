/*
 * Checks the TextFile reader against real files written to a temporary folder, and the batch file
 * reader along with it. Most of the reading rules are rows of a table: a row holds file content
 * and a script of one-letter operations, run() plays the script and joins the results into one
 * string, and the Lexical test compares that string with the expected one. What a script can't
 * express has its own test: message wording, refused paths, rewinding, buffer refills, descriptor
 * release, exact rounding and cut texts. Reader operations share one position, so the order of the
 * calls is part of a case.
 */
#include "data/TextFile.h"
#include "core/AppError.h"
#include "data/BatchFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

/// Runs a script of reader operations over `content` and writes what each one gives:
/// n readNumber, i readInteger, r readRestOfLine, l readLine, s skipLine, e eof, o eoln,
/// L line(). Results are joined by "|"; texts in [], booleans T/F, an error as ERR@line.
std::string run(const std::string& content, const std::string& script)
{
    // Declared before the reader, so the reader is destroyed first and the folder object outlives
    // the open file.
    TempFolder folder;
    TextFile file(folder.write("case.txt", content));
    std::ostringstream out;
    bool first = true;
    // Skipping a line emits nothing, so it leaves no empty field: "nsn" over "1\n2" gives "1|2".
    auto emit = [&](const std::string& s) {
        if (!first)
            out << '|';
        first = false;
        out << s;
    };
    for (char op : script) {
        // The try block sits inside the loop, so an error becomes one result and the script goes
        // on. This is how a case shows where the reader stands after a refusal: "+-1 --1" read
        // with "nn" gives two errors, hence the first bad token was consumed.
        try {
            char buf[64];
            switch (op) {
            case 'n':
                // Seventeen significant digits tell any two doubles apart, so a slightly wrong
                // conversion can't hide in the text. In return, expected values in the tables
                // should be exact in binary, such as 0.25; 0.1 would print as 0.10000000000000001.
                std::snprintf(buf, sizeof buf, "%.17g", file.readNumber());
                emit(buf);
                break;
            case 'i':
                emit(std::to_string(file.readInteger()));
                break;
            case 'r':
                emit("[" + file.readRestOfLine() + "]");
                break;
            case 'l':
                emit("[" + file.readLine() + "]");
                break;
            case 's':
                file.skipLine();
                break;
            case 'e':
                emit(file.eof() ? "T" : "F");
                break;
            case 'o':
                emit(file.eoln() ? "T" : "F");
                break;
            case 'L':
                emit(std::to_string(file.line()));
                break;
            }
        } catch (const AppError&) {
            // The line is asked for after the throw, so a case also fixes which line the reader
            // reports once it has failed.
            emit("ERR@" + std::to_string(file.line()));
        }
    }
    return out.str();
}

// One row of a table. The content is passed as a string literal, which ends at its first NUL, so a
// file holding a NUL byte can't be written this way.
struct LexCase {
    const char* name;
    std::string content;
    const char* script;
    const char* expected;
};

class Lexical : public testing::TestWithParam<LexCase> {};

// One body serves the tables below; a new reading rule usually needs only a new row.
TEST_P(Lexical, ReadsAsTheRulesSay)
{
    const LexCase& c = GetParam();
    EXPECT_EQ(run(c.content, c.script), c.expected) << c.name;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, and the rows' own
// names hold spaces and hyphens. The index is used instead, and the readable name appears in the
// failure message.
std::string caseName(const testing::TestParamInfo<LexCase>& param)
{
    return "case" + std::to_string(param.index);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, Lexical,
    testing::Values(
        LexCase{"LF", "1\n2\n", "LnsLnsL", "1|1|2|2|3"},
        LexCase{"CR only", "1\r2\r3", "nnLnL", "1|2|2|3|3"},
        LexCase{"CR LF counts one line", "1\r\n2\r\n", "nsLnsL", "1|2|2|3"},
        LexCase{"empty lines of each kind", "a\r\n\rb\n\nc", "lLlLlLlLlL",
                "[a]|2|[]|3|[b]|4|[]|5|[c]|5"},
        LexCase{"numbers across line ends", "1\n\n  \t2\r\n3", "nnLnL", "1|2|3|3|4"},
        LexCase{"Ctrl-Z ends the file", "1 2\x1a 3\n4", "nnne", "1|2|ERR@1|T"},
        LexCase{"Ctrl-Z right after a line", "7\n\x1a\n8", "nen", "7|F|0"},
        LexCase{"rest of line after a token", "3 (UNITS: %)\n4\n", "irsi", "3|[ (UNITS: %)]|4"},
        LexCase{"rest of line stays on the line", "ab cd\nx", "rrLsr", "[ab cd]|[]|1|[x]"},
        LexCase{"eoln and eof", "1 \n", "noeosoe", "1|F|F|F|T|T"}),
    caseName);

// A token runs up to white space or a control code, and must be a decimal number as a whole:
// "1.2.3" is refused rather than read as 1.2. Code 0x01 ends a token but 0x7F does not, so "2\x7f"
// is one bad token. That literal is split in two because a hex escape takes in all the hex digits
// after it. Too small a value becomes 0, while too large a one is an error.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Lexical,
    testing::Values(
        LexCase{"plus sign", "+5", "n", "5"}, LexCase{"minus and fraction", "-0.25", "n", "-0.25"},
        LexCase{"exponents", "1e3 2.5E-1 -4e+2", "nnn", "1000|0.25|-400"},
        LexCase{"leading and trailing point", ".5 5.", "nn", "0.5|5"},
        LexCase{"missing marker", "-999 -999.5", "nn", "-999|-999.5"},
        LexCase{"token ends at any control code",
                "1\x01"
                "2\x7f 3",
                "nn", "1|ERR@1"},
        LexCase{"tiny number underflows to zero", "1e-400", "n", "0"},
        LexCase{"inf", "inf", "n", "ERR@1"}, LexCase{"nan", "nan", "n", "ERR@1"},
        LexCase{"signed inf", "-inf +nan", "nn", "ERR@1|ERR@1"},
        LexCase{"bare exponent", "1e", "n", "ERR@1"}, LexCase{"decimal comma", "1,5", "n", "ERR@1"},
        LexCase{"hexadecimal", "0x1A", "n", "ERR@1"},
        LexCase{"two signs", "+-1 --1", "nn", "ERR@1|ERR@1"},
        LexCase{"lone sign and point", "- + .", "nnn", "ERR@1|ERR@1|ERR@1"},
        LexCase{"two points", "1.2.3", "n", "ERR@1"}, LexCase{"overflow", "1e400", "n", "ERR@1"},
        LexCase{"bad token on line 3", "1\n2\nx", "nnn", "1|2|ERR@3"}),
    caseName);

// The whole token must be an integer, so "25(UNITS:" fails although it starts with digits, whereas
// "3 (UNITS:" reads 3 thanks to the space.
INSTANTIATE_TEST_SUITE_P(
    Integers, Lexical,
    testing::Values(LexCase{"signs", "+5 -7 0", "iii", "5|-7|0"},
                    LexCase{"32-bit ends", "2147483647 -2147483648", "ii",
                            "2147483647|-2147483648"},
                    LexCase{"beyond 32 bits", "2147483648", "i", "ERR@1"},
                    LexCase{"a real is no integer", "5.0 5e1", "ii", "ERR@1|ERR@1"},
                    LexCase{"a paren right after the digits", "25(UNITS: %)", "i", "ERR@1"}),
    caseName);

INSTANTIATE_TEST_SUITE_P(EndOfFile, Lexical,
                         testing::Values(LexCase{"empty file", "", "enri", "T|ERR@1|[]|ERR@1"},
                                         LexCase{"only white space left reads 0", "1 \n \n", "nnn",
                                                 "1|0|ERR@3"},
                                         LexCase{"nothing at all left", "1", "nn", "1|ERR@1"},
                                         LexCase{"rest of line at the end", "x", "srr", "[]|[]"}),
                         caseName);

TEST(TextFile, ErrorNamesWordsFileAndLine)
{
    TempFolder folder;
    const std::string path = folder.write("bad.asg", "3 (UNITS: %)\n4\n50\n1.5 2,5 3.5\n");
    TextFile file(path);
    file.skipLine();
    file.skipLine();
    file.skipLine();
    file.readNumber();
    try {
        file.readNumber();
        FAIL() << "a decimal comma must not read";
    } catch (const AppError& e) {
        const std::string msg = e.what();
        // A search from position 0 that returns 0 means the message starts with these words.
        EXPECT_EQ(msg.rfind("Invalid input", 0), 0u) << msg;
        EXPECT_NE(msg.find("\"" + path + "\""), std::string::npos) << msg;
        EXPECT_NE(msg.find("line 4"), std::string::npos) << msg;
        EXPECT_NE(msg.find("2,5"), std::string::npos) << msg;
    }
}

TEST(TextFile, OpenFailuresNameTheFile)
{
    TempFolder folder;
    const struct {
        std::string path;
        const char* words;
    } cases[] = {
        {(folder.path() / "absent.asg").string(), "File not found"},
        {folder.path().string(), "File access denied"},
        // Opened without blocking and refused: a device never ends, a FIFO waits for a writer.
        {"/dev/zero", "File access denied \"/dev/zero\": it is a device"},
        {"/dev/null", "File access denied \"/dev/null\": it is a device"},
        {(folder.path() / "pipe.asg").string(), "File access denied"},
        // A socket cannot even be opened; nor can a name longer than the system allows.
        {(folder.path() / "socket.asg").string(), "Unable to open file"},
        {(folder.path() / std::string(300, 'x')).string(), "Unable to open file"},
    };
    // The special files are created from their rows by position: 4 is the FIFO and 5 the socket.
    // Reordering or inserting rows above them means changing these indices too.
    ASSERT_EQ(::mkfifo(cases[4].path.c_str(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and its last byte is left alone, so the path stays terminated.
    // sun_path is a short fixed array, so the temporary folder's path has to fit in it.
    std::strncpy(address.sun_path, cases[5].path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    for (const auto& c : cases) {
        try {
            TextFile file(c.path);
            ADD_FAILURE() << c.path << " opened";
        } catch (const AppError& e) {
            const std::string words = c.words;
            // Words that already hold a quote spell out the path and the reason themselves; for
            // the others the quoted path is added here. Either way only the start of the message
            // is compared.
            const std::string expected =
                words.find('"') != std::string::npos ? words : words + " \"" + c.path + "\"";
            EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
        }
    }
    ::close(sock);
}

TEST(TextFile, RewindStartsAgainAtLineOne)
{
    TempFolder folder;
    TextFile file(folder.write("r.txt", "1\n2\n"));
    file.readNumber();
    file.readNumber();
    // Still 2, not 3: the break after the second number has not been read yet.
    EXPECT_EQ(file.line(), 2);
    file.rewind();
    EXPECT_EQ(file.line(), 1);
    EXPECT_EQ(file.readNumber(), 1.0);
}

// Tokens and line breaks that straddle the reader's buffer refills read as if the file were
// one piece.
TEST(TextFile, BufferBoundariesAreInvisible)
{
    const std::size_t size = TextFile::kBufferSize;
    // The shift moves the text back one byte at a time over the buffer's end. With 0, "123" closes
    // the first buffer and ".25" opens the next; with 4, the split falls between CR and LF; with 6
    // and 7 it falls inside "456".
    for (std::size_t shift = 0; shift < 8; ++shift) {
        std::string content(size - 3 - shift, ' ');
        content += "123.25\r\n456\r\n";
        content += std::string(size, '\n');
        content += "7";
        TempFolder folder;
        TextFile file(folder.write("b.txt", content));
        EXPECT_EQ(file.readNumber(), 123.25) << shift;
        file.skipLine();
        EXPECT_EQ(file.line(), 2);
        EXPECT_EQ(file.readNumber(), 456.0);
        EXPECT_EQ(file.readNumber(), 7.0);
        EXPECT_EQ(file.line(), 3 + static_cast<int>(size));
    }

    // A CR as the last byte of one buffer and its LF as the first of the next: one line break.
    std::string content(size - 1, ' ');
    content += "\r\n8";
    TempFolder folder;
    TextFile file(folder.write("crlf.txt", content));
    EXPECT_EQ(file.readNumber(), 8.0);
    // Counting the split pair as two breaks would give 3 here.
    EXPECT_EQ(file.line(), 2);
}

TEST(TextFile, TokenLongerThanTheBufferIsRefusedAndSkipped)
{
    // The run of nines fills three buffers, so the reader must drop it across several refills.
    // Stopping early would make the next read return leftover nines instead of 2.
    std::string content = "1 " + std::string(3 * TextFile::kBufferSize, '9') + " 2";
    TempFolder folder;
    TextFile file(folder.write("long.txt", content));
    EXPECT_EQ(file.readNumber(), 1.0);
    EXPECT_THROW(file.readNumber(), AppError);
    EXPECT_EQ(file.readNumber(), 2.0);
}

TEST(TextFile, ClosedByItsOwnerOnEveryPath)
{
    TempFolder folder;
    const std::string path = folder.write("c.txt", "x");
    // Counts the entries of /proc/self/fd, which exists on Linux. The descriptor used for the
    // listing itself is counted too, but in both calls, so it cancels out.
    auto openFds = [] {
        int n = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator("/proc/self/fd"))
            ++n;
        return n;
    };
    const int before = openFds();
    try {
        TextFile file(path);
        // Throws, since "x" is no number, so the reader is destroyed by stack unwinding rather
        // than by a normal exit from the block.
        file.readNumber();
    } catch (const AppError&) {
    }
    EXPECT_EQ(openFds(), before);
}

} // namespace

namespace {

// The reader's quick conversion of short decimals must give the very double the full
// conversion gives: compare it with strtod over many numbers of every shape.
TEST(TextFile, NumbersConvertToTheCorrectlyRoundedDouble)
{
    // A fixed seed, with plain remainders instead of library distributions, gives the same tokens
    // on each run, so a failure can be repeated.
    std::mt19937_64 random(12345);
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('0' + random() % 10);
        return s;
    };
    std::vector<std::string> tokens;
    for (int i = 0; i < 50000; ++i) {
        std::string t = random() % 3 == 0 ? "-" : "";
        const int whole = static_cast<int>(random() % 12);
        const int fraction = static_cast<int>(random() % 12);
        // With no digits on either side the token would be empty or a lone point, so "0" is used.
        // A missing whole part alone is kept, giving forms such as ".25"; the next step may also
        // leave a trailing point, as in "12.".
        t += whole == 0 && fraction == 0 ? "0" : digits(whole);
        if (fraction > 0 || random() % 4 == 0)
            t += "." + digits(fraction);
        if (random() % 8 == 0)
            t += "e" + std::to_string(static_cast<int>(random() % 40) - 20);
        tokens.push_back(t);
    }
    // Chosen edges: 9007199254740993 is 2^53 + 1, which no double holds, and lies midway between
    // two doubles, so it rounds to the even one, 9007199254740992. The others include 15 and 16
    // digit integers, a long run of zeros and a negative zero.
    tokens.insert(tokens.end(),
                  {"0.1", "0.3", "123456789012345", "1234567890123456", "9007199254740993",
                   "0.000000000000000000001", "-0.0", "99999999999999.9", "4.35", "1.005"});
    std::string content;
    for (const auto& t : tokens)
        content += t + (content.size() % 7 == 0 ? "\n" : " ");
    TempFolder folder;
    TextFile file(folder.write("numbers.txt", content));
    for (const auto& t : tokens) {
        const double expected = std::strtod(t.c_str(), nullptr);
        const double got = file.readNumber();
        // Bytes are compared because == treats 0.0 and -0.0 as equal, and a lost sign must fail.
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << t;
    }
}

// A UTF-8 byte order mark at the start of a file is skipped; anywhere else, and any other
// invisible or control character, a message shows it written out.
TEST(TextFile, ByteOrderMarkAndInvisibleCharacters)
{
    // The mark takes no part in the first token and doesn't move the line number. A file with
    // nothing but the mark counts as empty, while two of its three bytes are ordinary characters
    // that spoil the number.
    EXPECT_EQ(run("\xEF\xBB\xBF"
                  "3 (UNITS: %)\n4\n",
                  "irL"),
              "3|[ (UNITS: %)]|1");
    EXPECT_EQ(run("\xEF\xBB\xBF", "e"), "T");
    EXPECT_EQ(run("\xEF\xBB"
                  "5",
                  "n"),
              "ERR@1");

    TempFolder folder;
    const struct {
        std::string content;
        const char* shown;
    } cases[] = {
        {"1 \xEF\xBB\xBF"
         "2",
         "\"\\u{FEFF}2\" is not a number"},
        {"1 2\x7F", "\"2\\x7F\" is not a number"},
        {"1 \xC2\xA0"
         "5",
         "\"\\u{00A0}5\" is not a number"},
        {"1 \xFF"
         "5",
         "\"\\xFF5\" is not a number"},
        {"1 5\xC3\xA9", "\"5\xC3\xA9\" is not a number"}, // a visible letter stays as it is
    };
    for (const auto& c : cases) {
        TextFile file(folder.write("v.asg", c.content));
        file.readNumber();
        try {
            file.readNumber();
            ADD_FAILURE() << c.shown;
        } catch (const AppError& e) {
            EXPECT_NE(std::string(e.what()).find(c.shown), std::string::npos) << e.what();
        }
    }
    // The limit includes the dots: three letters and three dots make 6.
    EXPECT_EQ(VisibleText("abcdefghij", 6), "abc...");
    EXPECT_EQ(VisibleText("tab\there"), "tab\\x09here");
}

// Texts read whole (a units text, a class or climate name, a batch line) keep at most a few
// KiB, never half a character; the rest of the line is skipped.
TEST(TextFile, LongTextsAreCut)
{
    const std::size_t max = TextFile::kMaxTextLength;
    const std::string letters(3 * 1024 * 1024, 'a');
    EXPECT_EQ(run(letters + "\n7\n", "lL"), "[" + std::string(max, 'a') + "]|2");
    // A two-byte letter straddling the limit is dropped whole.
    const std::string accented = std::string(max - 1, 'a') + "\xC3\xA9" + "bbb";
    // The limit would fall between the two bytes of the letter, so the result is one byte shorter
    // than the maximum. The next check has exactly the maximum and loses nothing.
    EXPECT_EQ(run(accented + "\n", "r"), "[" + std::string(max - 1, 'a') + "]");
    EXPECT_EQ(run(std::string(max, 'a') + "\n", "r"), "[" + std::string(max, 'a') + "]");
}

// The lines of a batch file that name files: "\" turned into "/", control characters refused
// with the batch file and the line.
TEST(BatchFile, FileNameLines)
{
    TempFolder folder;
    const BatchFile b = ReadBatchFile(
        folder.write("TDGraphBatch.txt",
                     "2\nruns\\site1.asg\nC:\\runs\\site 2.asg\ndefine\nleg\\a.leg\nanim\n"));
    EXPECT_EQ(b.file1, "runs/site1.asg");
    EXPECT_EQ(b.file2, "C:/runs/site 2.asg");
    EXPECT_EQ(b.legendFile, "leg/a.leg");
    // A name that already has a folder part comes back unchanged; a bare name gets the given
    // folder in front.
    EXPECT_EQ(BatchPath(b.file1, "/work"), "runs/site1.asg");
    EXPECT_EQ(BatchPath("site1.asg", "/work"), "/work/site1.asg");

    // The rows put the control character in the first file, the second file and the legend file in
    // turn, so the reported line moves from 2 to 4. The NUL is added as a single character because
    // a literal would end there.
    const struct {
        std::string batch;
        const char* error;
    } bad[] = {
        {std::string("1\nnotes.txt") + '\0' + ".asg\ngray\ngraphs\n",
         "line 2: \"notes.txt\\x00.asg\" holds a control character"},
        {"2\na.asg\nb\x1b.asg\ngray\ngraphs\n", "line 3: \"b\\x1B.asg\" holds"},
        {"1\na.asg\ndefine\nx\x01.leg\ngraphs\n", "line 4: \"x\\x01.leg\" holds"},
    };
    for (const auto& c : bad) {
        const std::string path = folder.write("TDGraphBatch.txt", c.batch);
        try {
            ReadBatchFile(path);
            ADD_FAILURE() << c.error;
        } catch (const AppError& e) {
            const std::string msg = e.what();
            // The match is anchored at the start of the message, so the batch file's path must
            // come before the line number and the shown name.
            EXPECT_EQ(msg.rfind("Invalid input \"" + path + "\", " + c.error, 0), 0u) << msg;
        }
    }
    // A tab is a character of a name; a control character on a line that names no file is
    // none of the reader's business.
    const BatchFile tab = ReadBatchFile(folder.write("TDGraphBatch.txt", "1\na\tb.asg\ngr\x01"
                                                                         "ay\ngraphs\n"));
    EXPECT_EQ(tab.file1, "a\tb.asg");
}

} // namespace

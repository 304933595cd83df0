#include "app/FakeDialogs.h"
#include "app/MainWindow.h"
#include "data/DataFiles.h"
#include "FakePump.h"
#include "TempFolder.h"
#include "ui/ImageControl.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string garbage()
{
    std::mt19937 random(7);
    std::string bytes(5000, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string longLine()
{
    std::string line;
    line.reserve(10'000'000);
    while (line.size() < 10'000'000)
        line += "1.5 ";
    return "3 (UNITS: %)\n2\n50\n" + line + "\n4 5 6\n";
}

/// What the scan of an input that raises no error leaves: the years and the value range.
struct Loaded {
    int totalRows;
    double low, high;   ///< the range before widening
    const char* notice; ///< start of the readout band's notice, "" for none
};

struct BadInput {
    const char* name;
    std::function<std::string(TempFolder&)> make; ///< writes the input, returns its path
    const char* scanError;                        ///< start of the error text, "" for none
    const char* animationError;
    const char* graphsError;
    std::optional<Loaded> loaded = {}; ///< checked when given
};

void PrintTo(const BadInput& c, std::ostream* os)
{
    *os << c.name;
}

std::function<std::string(TempFolder&)> file(std::string content)
{
    return [content](TempFolder& f) { return f.write("bad.asg", content); };
}

class BadInputs : public testing::TestWithParam<BadInput> {};

/// Each bad input is loaded, animated and drawn through the real main window; what the user
/// sees is the error box's text (or none). Afterwards a good file loads and draws as usual.
TEST_P(BadInputs, ShowWhatWentWrongAndGoOn)
{
    const BadInput& c = GetParam();
    TempFolder folder;
    auto fakeDialogs = std::make_unique<FakeDialogs>();
    auto fakePump = std::make_unique<FakePump>();
    FakeDialogs& dialogs = *fakeDialogs;
    MainWindow window(std::move(fakeDialogs), std::move(fakePump));
    window.state().yearStep = 1;
    const std::string path = c.make(folder);

    auto errorOf = [&](const std::function<void()>& command) {
        dialogs.errors.clear();
        command();
        EXPECT_LE(dialogs.errors.size(), 1u) << c.name;
        return dialogs.errors.empty() ? std::string() : dialogs.errors[0].toStdString();
    };
    auto startsWith = [](const std::string& text, const char* start) {
        return *start ? text.rfind(start, 0) == 0 : text.empty();
    };

    dialogs.files = {path};
    const std::string scan = errorOf([&] { window.bttnSelectFiles->click(); });
    EXPECT_TRUE(startsWith(scan, c.scanError)) << c.name << ": " << scan;
    if (c.loaded) {
        const Session& s = window.state();
        EXPECT_EQ(s.totalRows, c.loaded->totalRows) << c.name;
        // The range as read, widened by half a step on each side when all values are equal.
        EXPECT_NEAR(s.run(1).low, c.loaded->low, std::abs(s.run(1).widening)) << c.name;
        EXPECT_NEAR(s.run(1).high, c.loaded->high, std::abs(s.run(1).widening)) << c.name;
        const std::string notice = window.lblReadout->text().toStdString();
        if (*c.loaded->notice) {
            EXPECT_EQ(notice.rfind(c.loaded->notice, 0), 0u) << c.name << ": [" << notice << "]";
        } else {
            EXPECT_EQ(notice, "") << c.name;
        }
    }
    window.bttnGrayscale->setEnabled(true);
    const std::string anim = errorOf([&] {
        window.bttnGrayscale->click();
        window.bttnShowAnim->click();
    });
    EXPECT_TRUE(startsWith(anim, c.animationError)) << c.name << ": " << anim;
    const std::string graphs = errorOf([&] { window.showGraphsClicked(); });
    EXPECT_TRUE(startsWith(graphs, c.graphsError)) << c.name << ": " << graphs;
    if (c.loaded) {
        // Drawn: the frame of the large image, and cells inside it that are not white.
        EXPECT_EQ(window.imgBIG->image().pixel(30, 100), qRgb(0, 0, 0)) << c.name;
        // Cells of values, neither white (nothing) nor cyan (the missing background).
        bool cells = false;
        for (int y = 25; y < 420; y += 10)
            for (int x = 35; x < 985; x += 5) {
                const QRgb p = window.imgBIG->image().pixel(x, y);
                cells = cells || (p != qRgb(255, 255, 255) && p != qRgb(0, 255, 255));
            }
        EXPECT_EQ(cells, c.loaded->low <= c.loaded->high) << c.name;
    }
    for (const std::string& text : {scan, anim, graphs})
        if (!text.empty()) {
            EXPECT_NE(text.find(path), std::string::npos) << c.name << ": " << text;
        }

    // The program goes on working.
    dialogs.files = {fixture("worked_example.asg")};
    EXPECT_EQ(errorOf([&] { window.bttnSelectFiles->click(); }), "") << c.name;
    EXPECT_EQ(errorOf([&] { window.showGraphsClicked(); }), "") << c.name;
    EXPECT_EQ(window.imgBIG->image().pixel(30, 100), qRgb(0, 0, 0)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadInputs,
    testing::Values(
        BadInput{"binary garbage", file(garbage()), "", "No data to draw", "No data to draw"},
        // A NUL separates values, as any character of code 32 or below.
        BadInput{"a NUL byte between values",
                 file(std::string("3 (UNITS: %)\n2\n50\n1 2\0 3\n4 5 6\n", 30)), "", "", "",
                 Loaded{2, 1, 6, ""}},
        BadInput{"a 10 MB line", file(longLine()), "", "", "", Loaded{2, 1.5, 6, ""}},
        BadInput{"a header announcing 2147483647 rows",
                 file("3 (UNITS: %)\n2147483647\n50\n1 2 3\n"), "", "", ""},
        BadInput{"negative counts", file("-3 (UNITS: %)\n-5\n50\n"), "", "Cannot animate",
                 "No data to draw"},
        // Unreadable values end the rows quietly: the notice says where.
        BadInput{"NaN and Inf values", file("2 (UNITS: %)\n2\n50\n1 nan\ninf 2\n"), "", "", "",
                 Loaded{2, 1, 1, "bad.asg: rows end at line 4: \"nan\" is not a number"}},
        BadInput{"1e400", file("2 (UNITS: %)\n2\n50\n1e400 1\n1 2\n"), "", "", "",
                 Loaded{2, kRangeSentinel, -kRangeSentinel,
                        "bad.asg: rows end at line 4: \"1e400\" is out of the range"}},
        BadInput{"an empty file", file(""), "", "No data to draw", "No data to draw"},
        BadInput{"a folder where a file should be",
                 [](TempFolder& f) {
                     fs::create_directory(f.path() / "folder.asg");
                     return (f.path() / "folder.asg").string();
                 },
                 "File access denied", "File access denied", "No data to draw"},
        BadInput{"CR-only line ends", file("3 (UNITS: %)\r2\r50\r1 2 3\r4 5 6\r"), "", "", "",
                 Loaded{2, 1, 6, ""}},
        // Ctrl-Z ends the file: rows 3 and 4 are not there.
        BadInput{"Ctrl-Z in the middle", file("3 (UNITS: %)\n4\n50\n1 2 3\n4 5 6\x1a\n7 8 9\n"), "",
                 "", "", Loaded{4, 1, 6, "bad.asg: rows end at line 5: the file ends"}}));

TEST(BadInputsWithoutPermission, FileThatCannotBeRead)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    TempFolder folder;
    const std::string path = folder.write("locked.asg", "3 (UNITS: %)\n1\n50\n1 2 3\n");
    ::chmod(path.c_str(), 0);
    auto fake = std::make_unique<FakeDialogs>();
    FakeDialogs& dialogs = *fake;
    MainWindow window(std::move(fake));
    dialogs.files = {path};
    window.bttnSelectFiles->click();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0].toStdString(), "File access denied \"" + path + "\"");
}

} // namespace

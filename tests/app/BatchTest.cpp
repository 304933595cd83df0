#include "app/MainWindow.h"
#include "app/WindowFixture.h"
#include "FakePump.h"
#include "TempFolder.h"
#include "ui/AutoLabel.h"
#include "ui/ImageControl.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextDocumentFragment>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

/// Every file below `folder` with its contents (a folder shows as "<folder>").
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            files[name] = "<folder>";
            continue;
        }
        if (!entry.is_regular_file()) {
            files[name] = "<special>"; // a FIFO: reading it would wait for a writer
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        files[name] = content.str();
    }
    return files;
}

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

/// A batch folder made from the fixtures, the working folder for the test's duration, and a
/// main window whose dialogs and pump take no time.
class Batch : public testing::Test, protected FakedWindow {
protected:
    Batch()
    {
        for (const auto& entry : fs::directory_iterator(fixture("batch")))
            fs::copy_file(entry.path(), folder.path() / entry.path().filename());
        previous = fs::current_path();
        fs::current_path(folder.path());
        remake();                     // in the batch folder
        window->state().yearStep = 1; // the fixtures hold a few years: show each of them
    }
    ~Batch() override { fs::current_path(previous); }

    /// Activates the main window as the toolkit does: errors go to the error box.
    void activate()
    {
        window->guarded([this] { window->activated(); });
    }
    bool visible(QWidget* w) const { return w->isVisibleTo(window.get()); }

    TempFolder folder;
    fs::path previous;
};

enum class Drawn { Nothing, Graphs, Animation };

struct BatchCase {
    const char* name;
    std::string batch;
    const char* error = nullptr; ///< the start of the error box's text
    Drawn drawn = Drawn::Graphs;
    bool classLegend = false;
    bool legendCopied = false;
    std::function<void(const fs::path&)> prepare = {};
};

void PrintTo(const BatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class BatchCases : public Batch, public testing::WithParamInterface<BatchCase> {};

TEST_P(BatchCases, Run)
{
    const BatchCase& c = GetParam();
    if (c.prepare)
        c.prepare(folder.path());
    folder.write("TDGraphBatch.txt", c.batch);
    const auto before = snapshot(folder.path());

    activate();

    if (c.error) {
        ASSERT_EQ(dialogs->errors.size(), 1u) << c.name;
        EXPECT_TRUE(dialogs->errors[0].startsWith(c.error) || dialogs->errors[0].contains(c.error))
            << c.name << ": " << dialogs->errors[0].toStdString();
    } else {
        EXPECT_TRUE(dialogs->errors.empty())
            << c.name << ": " << dialogs->errors.front().toStdString();
    }
    // The static graphs leave their frame at x = 30.
    const bool graphs = window->imgBIG->image().pixel(30, 100) == qRgb(0, 0, 0) ||
                        window->Image1->image().pixel(30, 100) == qRgb(0, 0, 0);
    EXPECT_EQ(graphs, c.drawn == Drawn::Graphs) << c.name;
    EXPECT_EQ(pump->frames > 0, c.drawn == Drawn::Animation) << c.name;
    if (!c.error || c.classLegend) {
        EXPECT_EQ(window->state().grayscale, !c.classLegend) << c.name;
    }

    // Nothing but the legend beside data file 1 is ever written.
    auto after = snapshot(folder.path());
    if (c.legendCopied) {
        EXPECT_EQ(after["site1.leg"], read(fixture("batch/texture.leg"))) << c.name;
        after.erase("site1.leg");
    }
    EXPECT_EQ(after, before) << c.name;
}

const auto makeFifo = [](const char* name) {
    return [name](const fs::path& dir) {
        fs::remove(dir / name);
        ASSERT_EQ(::mkfifo((dir / name).c_str(), 0644), 0);
    };
};
const auto linkLegend = [](const fs::path& dir) {
    fs::copy_file(dir / "texture.leg", dir / "site1.leg");
    fs::create_symlink(dir / "site1.leg", dir / "link.leg");
};
const auto legendThere = [](const fs::path& dir) {
    fs::copy_file(dir / "texture.leg", dir / "site1.leg");
};

INSTANTIATE_TEST_SUITE_P(
    Files, BatchCases,
    testing::Values(
        BatchCase{"one graph, grayscale, graphs", "1\nsite1.asg\ngrayscale\ngraphs\n"},
        BatchCase{"two graphs, class legend, animation",
                  "2\nsite1.asg\nsite2.asg\ndefine legend\ntexture.leg\nanimation\n", nullptr,
                  Drawn::Animation, true, true},
        BatchCase{"Predefined chooses the legend",
                  "1\nsite1.asg\nPredefined\ntexture.leg\ngraphs\n", nullptr, Drawn::Graphs, true,
                  true},
        BatchCase{"DEFINE does not", "1\nsite1.asg\nDEFINE\ntexture.leg\nanimation\n"},
        BatchCase{"Animate plays", "1\nsite1.asg\ngrayscale\nAnimate\n", nullptr, Drawn::Animation},
        BatchCase{"ANIMATION does not", "1\nsite1.asg\ngrayscale\nANIMATION\n"},
        BatchCase{"no legend and no mode line", "1\nsite1.asg\n"},
        BatchCase{"CR LF line ends", "2\r\nsite1.asg\r\nsite2.asg\r\ngray\r\nanim\r\n", nullptr,
                  Drawn::Animation},
        BatchCase{"first line not an integer", "one\nsite1.asg\n", "Invalid input", Drawn::Nothing},
        BatchCase{"count 0 draws what was loaded before: nothing",
                  "0\nsite1.asg\ngrayscale\ngraphs\n", "No data to draw", Drawn::Nothing},
        BatchCase{"count 3 is refused", "3\nsite1.asg\nsite2.asg\ngray\ngraphs\n", "Invalid input",
                  Drawn::Nothing},
        BatchCase{"count 6 is refused", "6\nsite1.asg\n", "Invalid input", Drawn::Nothing},
        BatchCase{"a missing data file", "1\nnothere.asg\ngray\ngraphs\n", "File not found",
                  Drawn::Nothing},
        BatchCase{"a legend file that cannot be read", "1\nsite1.asg\ndefine\nnone.leg\ngraphs\n",
                  "Unable to open file", Drawn::Nothing, true},
        BatchCase{"a target that cannot be written", "1\nsite1.asg\ndefine\ntexture.leg\ngraphs\n",
                  "Unable to create file", Drawn::Nothing, true, false,
                  [](const fs::path& dir) { fs::create_directory(dir / "site1.leg"); }},
        BatchCase{"the same legend as ./site1.leg", "1\nsite1.asg\ndefine\n./site1.leg\ngraphs\n",
                  nullptr, Drawn::Graphs, true, false, legendThere},
        BatchCase{"the same legend through a link", "1\nsite1.asg\ndefine\nlink.leg\ngraphs\n",
                  nullptr, Drawn::Graphs, true, false, linkLegend}));

// Files of real desks: special files, odd bytes and names. None may freeze the window, and
// nothing but the legend copy is ever written.
INSTANTIATE_TEST_SUITE_P(
    RealDesks, BatchCases,
    testing::Values(
        BatchCase{"a character device as data file", "1\n/dev/zero\ngray\ngraphs\n",
                  "File access denied \"/dev/zero\": it is a device", Drawn::Nothing},
        BatchCase{"a FIFO as data file", "1\ndata.asg\ngray\ngraphs\n", "File access denied",
                  Drawn::Nothing, false, false, makeFifo("data.asg")},
        BatchCase{"a FIFO as legend file", "1\nsite1.asg\ndefine\npipe.leg\ngraphs\n",
                  "pipe.leg\": it is a pipe", Drawn::Nothing, true, false, makeFifo("pipe.leg")},
        BatchCase{"a FIFO as climate file: no strip", "1\nsite1.asg\ngray\ngraphs\n", nullptr,
                  Drawn::Graphs, false, false, makeFifo("Climate.txt")},
        BatchCase{"a NUL in a file name",
                  std::string("1\nnotes.txt") + '\0' + ".asg\ndefine\ntexture.leg\ngraphs\n",
                  "Invalid input", Drawn::Nothing, false, false,
                  [](const fs::path& dir) { std::ofstream(dir / "notes.txt") << "my notes\n"; }},
        BatchCase{"a data file whose name ends in leg", "1\nrun.leg\ndefine\ntexture.leg\ngraphs\n",
                  "Unable to create file", Drawn::Nothing, true, false,
                  [](const fs::path& dir) { fs::copy_file(dir / "site1.asg", dir / "run.leg"); }},
        BatchCase{"data file 2 as the legend target",
                  "2\nsite1.asg\nsite1.leg\ndefine\ntexture.leg\ngraphs\n", "Unable to create file",
                  Drawn::Nothing, true, false,
                  [](const fs::path& dir) { fs::copy_file(dir / "site2.asg", dir / "site1.leg"); }},
        BatchCase{"backslashes separate folders", "1\nruns\\site1.asg\ngray\ngraphs\n", nullptr,
                  Drawn::Graphs, false, false,
                  [](const fs::path& dir) {
                      fs::create_directory(dir / "runs");
                      fs::copy_file(dir / "site1.asg", dir / "runs" / "site1.asg");
                  }},
        BatchCase{"a byte order mark before the batch file",
                  "\xEF\xBB\xBF"
                  "1\nbom.asg\ngray\ngraphs\n",
                  nullptr, Drawn::Graphs, false, false,
                  [](const fs::path& dir) {
                      std::ofstream(dir / "bom.asg", std::ios::binary)
                          << "\xEF\xBB\xBF" << read(dir / "site1.asg");
                  }},
        // The named legend is read before it is copied: a typo is reported against it, and
        // the legend beside the data file stays as it was.
        BatchCase{"a legend with an error is not installed",
                  "1\nsite1.asg\ndefine\nbad.leg\ngraphs\n", "bad.leg\", line 3", Drawn::Nothing,
                  true, false, [](const fs::path& dir) {
                      fs::copy_file(dir / "texture.leg", dir / "site1.leg");
                      std::ofstream(dir / "bad.leg") << "2\n1 0 2 255 low\n2 2,5 100 0 high\n";
                  }}));

TEST_F(Batch, FifoAsBatchFileIsNoBatch)
{
    ASSERT_EQ(::mkfifo((folder.path() / "TDGraphBatch.txt").c_str(), 0644), 0);
    activate();
    EXPECT_FALSE(window->state().batchMode);
    EXPECT_TRUE(dialogs->errors.empty());
}

// During an interactive playback an activation (closing Special Effects) runs no batch: it
// would rescan the files under the playback. The first activation after it does.
TEST_F(Batch, NoBatchRunDuringAnInteractivePlayback)
{
    window->rdgrpNoGraphs->setItemIndex(0);
    window->applyGraphCount();
    dialogs->files = {(folder.path() / "site1.asg").string()};
    window->bttnSelectFiles->click();
    window->bttnGrayscale->click();
    pump->atFrame = [&](int frame) {
        if (frame == 1) {
            folder.write("TDGraphBatch.txt", "one\n");
            activate();
        }
    };
    window->bttnShowAnim->click();
    EXPECT_GT(pump->frames, 1);
    EXPECT_TRUE(dialogs->errors.empty());
    activate();
    EXPECT_EQ(dialogs->errors.size(), 1u);
}

TEST_F(Batch, OneGraphAfterStartUpShowsTheLargeImage)
{
    folder.write("TDGraphBatch.txt", "1\nsite1.asg\ngrayscale\ngraphs\n");
    activate();
    EXPECT_TRUE(visible(window->imgBIG));
    EXPECT_FALSE(visible(window->Image2));
    // The name as the batch file writes it.
    EXPECT_EQ(window->fileLabel1->caption().toStdString(), "site1.asg");
    EXPECT_EQ(window->fileLabel2->caption(), "");
    EXPECT_EQ(window->state().climateFile, (folder.path() / "Climate.txt").string());
    // The climate file beside the data file was drawn.
    EXPECT_NE(window->Image4->image().pixel(100, 0), qRgb(255, 255, 255));
    EXPECT_TRUE(window->bttnShowAnim->isEnabled());
    EXPECT_TRUE(window->bttnSpecialEffects->isEnabled());
    EXPECT_TRUE(window->bttnGrayscale->isEnabled());
}

// The labels show the file lines as the batch file writes them, not the working folder joined
// to a bare name; a second file left from an earlier selection shows its full path.
TEST_F(Batch, LabelsShowTheLinesAsWritten)
{
    fs::create_directory(folder.path() / "sub");
    fs::rename(folder.path() / "site2.asg", folder.path() / "sub" / "site2.asg");
    folder.write("TDGraphBatch.txt", "2\nsite1.asg\nsub\\site2.asg\ngrayscale\ngraphs\n");
    activate();
    EXPECT_TRUE(dialogs->errors.empty());
    EXPECT_EQ(window->fileLabel1->caption().toStdString(), "site1.asg");
    EXPECT_EQ(window->fileLabel2->caption().toStdString(), "sub/site2.asg");
    // One graph now: the second file stays, named as before.
    folder.write("TDGraphBatch.txt", "1\nsub/site2.asg\ngrayscale\ngraphs\n");
    activate();
    EXPECT_EQ(window->fileLabel1->caption().toStdString(), "sub/site2.asg");
    EXPECT_EQ(window->fileLabel2->caption().toStdString(), "sub/site2.asg");
    // After a selection by hand the second file is known by its full path.
    window->state().run(2).path = (folder.path() / "site1.asg").string();
    activate();
    EXPECT_EQ(window->fileLabel2->caption().toStdString(), (folder.path() / "site1.asg").string());
}

TEST_F(Batch, LongPathIsShortenedInItsLabel)
{
    fs::path deep = folder.path();
    while (deep.string().size() < 100)
        deep /= "abcdefghij";
    fs::create_directories(deep);
    const std::string name = std::string(119 - deep.string().size(), 'x') + ".asg";
    const std::string path = (deep / name).string();
    ASSERT_EQ(path.size(), 124u);
    fs::copy_file(fixture("batch/site1.asg"), path);
    folder.write("TDGraphBatch.txt", "1\n" + path + "\ngray\ngraphs\n");
    activate();
    EXPECT_TRUE(dialogs->errors.empty());
    EXPECT_EQ(window->fileLabel1->caption().toStdString(),
              path.substr(0, 3) + "..." + path.substr(50));
}

TEST_F(Batch, FileCreatedWhileRunningActsAtTheNextActivation)
{
    activate();
    EXPECT_FALSE(window->state().batchMode);
    EXPECT_FALSE(visible(window->imgBIG));
    folder.write("TDGraphBatch.txt", "1\nsite1.asg\ngray\ngraphs\n");
    activate();
    EXPECT_TRUE(window->state().batchMode);
    EXPECT_TRUE(visible(window->imgBIG));
    fs::remove(folder.path() / "TDGraphBatch.txt");
    activate();
    EXPECT_FALSE(window->state().batchMode);
}

TEST_F(Batch, NoSecondRunInsideTheFirst)
{
    folder.write("TDGraphBatch.txt", "1\nsite1.asg\ngray\nanimation\n");
    window->state().yearStep = 1;
    int nested = 0;
    pump->atFrame = [&](int frame) {
        if (frame == 2) {
            // Another activation arrives while frames are shown; were it to run the batch, the
            // broken batch file would bring up the error box.
            folder.write("TDGraphBatch.txt", "one\n");
            activate();
            ++nested;
        }
    };
    activate();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(pump->frames, 4);
    EXPECT_TRUE(dialogs->errors.empty());
    // Once the run is over, the next activation runs the (now broken) batch again.
    activate();
    EXPECT_EQ(dialogs->errors.size(), 1u);
}

// After a failed run the error box's closing activates the window again: the batch runs again
// only once a file it read has changed. A successful run runs at every activation.
TEST_F(Batch, FailedRunRunsAgainOnlyWhenAFileChanged)
{
    folder.write("TDGraphBatch.txt", "1\nlater.asg\ngray\ngraphs\n");
    activate();
    ASSERT_EQ(dialogs->errors.size(), 1u);
    EXPECT_TRUE(dialogs->errors[0].startsWith("File not found"));
    for (int i = 0; i < 3; ++i)
        activate();
    EXPECT_EQ(dialogs->errors.size(), 1u);
    EXPECT_FALSE(visible(window->imgBIG));

    // The missing file appears: the next activation draws it.
    fs::copy_file(folder.path() / "site1.asg", folder.path() / "later.asg");
    activate();
    EXPECT_EQ(dialogs->errors.size(), 1u);
    EXPECT_TRUE(visible(window->imgBIG));

    // A good run runs at every activation: a broken data file is seen at once, once.
    folder.write("later.asg", "3 (UNITS: %)\nfour\n50\n");
    activate();
    EXPECT_EQ(dialogs->errors.size(), 2u);
    activate();
    EXPECT_EQ(dialogs->errors.size(), 2u);
    // The batch file itself edited counts as a change.
    folder.write("TDGraphBatch.txt", "1\nsite1.asg\ngray\ngraphs\n");
    activate();
    EXPECT_EQ(dialogs->errors.size(), 2u);
    EXPECT_TRUE(visible(window->imgBIG));

    // The legend copy's target counts too: a folder in its way, then removed.
    fs::create_directory(folder.path() / "site1.leg");
    folder.write("TDGraphBatch.txt", "1\nsite1.asg\ndefine\ntexture.leg\ngraphs\n");
    activate();
    ASSERT_EQ(dialogs->errors.size(), 3u);
    activate();
    EXPECT_EQ(dialogs->errors.size(), 3u);
    EXPECT_TRUE(window->lblReadout->text().startsWith("The batch run stopped at an error"));
    fs::remove(folder.path() / "site1.leg");
    activate();
    EXPECT_EQ(dialogs->errors.size(), 3u);
    EXPECT_EQ(read(folder.path() / "site1.leg"), read(folder.path() / "texture.leg"));
}

// "Class legend..." installs a legend as a batch run does, without a batch file.
TEST_F(Batch, ClassLegendWithoutABatchFile)
{
    EXPECT_EQ(window->bttnClassLeg->geometry(), QRect(297, 128, 137, 25));
    EXPECT_EQ(window->bttnClassLeg->text(), "Class legend...");
    EXPECT_FALSE(window->bttnClassLeg->isEnabled());
    window->rdgrpNoGraphs->setItemIndex(0);
    window->applyGraphCount();
    dialogs->files = {(folder.path() / "site1.asg").string()};
    window->bttnSelectFiles->click();
    ASSERT_TRUE(window->bttnClassLeg->isEnabled()); // with "Continuous grayscale"
    EXPECT_FALSE(window->bttnShowGraphs->isEnabled());

    dialogs->files = {(folder.path() / "texture.leg").string()};
    window->bttnClassLeg->click();
    EXPECT_TRUE(dialogs->errors.empty());
    EXPECT_EQ(read(folder.path() / "site1.leg"), read(folder.path() / "texture.leg"));
    EXPECT_FALSE(window->state().grayscale);
    EXPECT_TRUE(window->bttnShowAnim->isEnabled());
    ASSERT_TRUE(window->bttnShowGraphs->isEnabled());
    window->bttnShowGraphs->click();
    EXPECT_EQ(window->imgBIG->image().pixel(150, 86), qRgb(255, 0, 0));  // 1.5: class 1
    EXPECT_EQ(window->imgBIG->image().pixel(150, 220), qRgb(0, 0, 255)); // 2.5: class 2
    // Chosen while grayscale graphs are on screen: they are drawn again in its colours, so
    // that the picture, the key and the readout agree.
    window->bttnGrayscale->click();
    window->bttnShowGraphs->click();
    EXPECT_NE(window->imgBIG->image().pixel(150, 220), qRgb(0, 0, 255));
    dialogs->files = {(folder.path() / "texture.leg").string()};
    window->bttnClassLeg->click();
    EXPECT_TRUE(window->imgBIG->isVisibleTo(window.get()));
    EXPECT_EQ(window->imgBIG->image().pixel(150, 220), qRgb(0, 0, 255));

    // A legend with an error: reported against it, nothing installed.
    folder.write("typo.leg", "2\n1 0 2 255 low\n2 2 x 0 high\n");
    dialogs->files = {(folder.path() / "typo.leg").string()};
    window->bttnClassLeg->click();
    ASSERT_EQ(dialogs->errors.size(), 1u);
    EXPECT_TRUE(dialogs->errors[0].startsWith(QString::fromStdString(
        "Invalid input \"" + (folder.path() / "typo.leg").string() + "\", line 3")))
        << dialogs->errors[0].toStdString();
    EXPECT_EQ(read(folder.path() / "site1.leg"), read(folder.path() / "texture.leg"));
    // A cancelled dialog changes nothing.
    window->bttnClassLeg->click();
    EXPECT_EQ(dialogs->errors.size(), 1u);
}

// After a scan each file label tells what the file holds; rows that ended early are told in
// the readout band, without an error box.
TEST_F(Batch, FileLabelsTellWhatTheScanFound)
{
    fs::copy_file(fixture("malformed_row3.asg"), folder.path() / "bad rows.asg");
    window->rdgrpNoGraphs->setItemIndex(1);
    window->applyGraphCount();
    dialogs->files = {(folder.path() / "site1.asg").string(),
                      (folder.path() / "bad rows.asg").string()};
    window->bttnSelectFiles->click();
    EXPECT_TRUE(dialogs->errors.empty());
    // The tooltip as it reads on screen.
    const auto shown = [](const QString& tip) {
        return QTextDocumentFragment::fromHtml(tip).toPlainText().toStdString();
    };
    EXPECT_EQ(shown(window->fileLabel1->toolTip()),
              "site1.asg\n4 years, 3 layers of 50 mm (0 to 150 "
              "mm deep)\nUnits: %\nValues from 1.5 to 3.8");
    EXPECT_NE(
        shown(window->fileLabel2->toolTip()).find("Rows end at line 6: \"x\" is not a number"),
        std::string::npos)
        << shown(window->fileLabel2->toolTip());
    EXPECT_EQ(window->lblReadout->text(),
              "bad rows.asg: rows end at line 6: \"x\" is not a number");
    EXPECT_EQ(window->fileLabel(3)->toolTip(), "");

    // A name is shown as it is, never as markup.
    fs::copy_file(folder.path() / "site1.asg", folder.path() / "<i>odd.asg");
    window->rdgrpNoGraphs->setItemIndex(0);
    window->applyGraphCount();
    dialogs->files = {(folder.path() / "<i>odd.asg").string()};
    window->bttnSelectFiles->click();
    EXPECT_EQ(window->fileLabel1->caption(), "<i>odd.asg");
    EXPECT_EQ(shown(window->fileLabel1->toolTip()).rfind("<i>odd.asg\n", 0), 0u)
        << window->fileLabel1->toolTip().toStdString();
}

} // namespace

#include "ui/CommandLine.h"
#include "app/FakeDialogs.h"
#include "app/MainWindow.h"
#include "core/AppError.h"
#include "DataFileText.h"
#include "TempFolder.h"
#include "ui/AutoLabel.h"
#include "ui/ImageControl.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

/// Pixels of `image` darker than a light grey.
int darkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 200;
    return dark;
}

class FilesGiven : public testing::Test {
protected:
    FilesGiven()
    {
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<MainWindow>(std::move(fake));
        for (int k = 1; k <= 6; ++k)
            files.push_back(folder.write(
                "f" + std::to_string(k) + ".asg",
                dataFileText(3, 10 * k, 50, [](int r, int c) { return std::to_string(r * c); })));
    }
    /// Drops `urls` on the window as a file manager would; whether the drag was taken.
    bool drop(const QList<QUrl>& urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &dropped);
        return true;
    }
    void expectLoaded(const std::vector<std::string>& paths)
    {
        const Session& s = window->state();
        EXPECT_EQ(window->rdgrpNoGraphs->itemIndex(), int(paths.size()) - 1);
        for (int k = 1; k <= 5; ++k) {
            const std::string expected =
                k <= int(paths.size())
                    ? std::filesystem::absolute(paths[std::size_t(k - 1)]).string()
                    : std::string();
            EXPECT_EQ(s.run(k).path, expected) << k;
        }
        EXPECT_EQ(s.totalRows, 10 * int(paths.size())); // scanned: the longest file's rows
        EXPECT_TRUE(window->bttnGrayscale->isEnabled());
        EXPECT_EQ(window->fileLabel(1)->caption(), "f1.asg");
    }

    TempFolder folder;
    FakeDialogs* dialogs;
    std::unique_ptr<MainWindow> window;
    std::vector<std::string> files;
};

TEST_F(FilesGiven, LoadAsIfChosenInTheDialog)
{
    for (std::size_t n : {3u, 1u, 5u}) {
        SCOPED_TRACE(n);
        const std::vector<std::string> given(files.begin(), files.begin() + long(n));
        window->loadFiles(given);
        expectLoaded(given);
    }
    // A name relative to the working folder is taken as its full path.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    window->loadFiles({"f1.asg", "f2.asg"});
    std::filesystem::current_path(here);
    expectLoaded({(folder.path() / "f1.asg").string(), (folder.path() / "f2.asg").string()});
    EXPECT_TRUE(dialogs->errors.empty());
}

TEST_F(FilesGiven, AWrongCountOrAMissingFileChangesNothing)
{
    window->loadFiles({files[0], files[1]});
    const struct {
        const char* name;
        std::vector<std::string> paths;
        const char* message;
    } cases[] = {
        {"none", {}, "1 to 5 data files; 0 were given"},
        {"six", files, "1 to 5 data files; 6 were given"},
        {"a missing file", {files[0], (folder.path() / "gone.asg").string()}, "gone.asg"},
        {"a folder", {folder.path().string()}, "folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            window->loadFiles(c.paths);
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        expectLoaded({files[0], files[1]});
    }
}

TEST_F(FilesGiven, DroppedOnTheWindow)
{
    const auto urls = [&](std::size_t n) {
        QList<QUrl> list;
        for (std::size_t i = 0; i < n; ++i)
            list << QUrl::fromLocalFile(QString::fromStdString(files[i]));
        return list;
    };
    EXPECT_TRUE(drop(urls(2)));
    expectLoaded({files[0], files[1]});
    // The host "localhost" is this machine.
    window->loadFiles({files[2]});
    EXPECT_TRUE(drop({QUrl(QStringLiteral("file://localhost") + QString::fromStdString(files[0])),
                      QUrl::fromLocalFile(QString::fromStdString(files[1]))}));
    expectLoaded({files[0], files[1]});
    EXPECT_FALSE(drop(urls(6)));
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.org/f1.asg"))}));
    expectLoaded({files[0], files[1]});
    // A dropped file that is gone by then: the error box names it, nothing changes.
    QList<QUrl> gone = urls(1);
    gone << QUrl::fromLocalFile(QString::fromStdString((folder.path() / "gone.asg").string()));
    EXPECT_TRUE(drop(gone));
    ASSERT_EQ(dialogs->errors.size(), 1u);
    EXPECT_TRUE(dialogs->errors[0].contains("gone.asg")) << dialogs->errors[0].toStdString();
    expectLoaded({files[0], files[1]});
}

// A name that is not UTF-8 (a Latin-1 "é" here) loads from the command line and from a drop,
// by its own bytes.
TEST_F(FilesGiven, ByTheBytesOfTheirNames)
{
    const std::string latin1 = folder.write(
        "caf\xE9.asg", dataFileText(3, 40, 50, [](int r, int) { return std::to_string(r); }));
    const auto loaded = [&] {
        EXPECT_EQ(window->state().run(1).path, latin1);
        EXPECT_EQ(window->state().totalRows, 40);
        EXPECT_TRUE(dialogs->errors.empty());
    };
    window->loadFiles({latin1});
    loaded();
    window->loadFiles({files[0]});
    const QString folderUrl =
        QUrl::fromLocalFile(QString::fromStdString(folder.path().string())).toString();
    EXPECT_TRUE(drop({QUrl(folderUrl + QStringLiteral("/caf%E9.asg"))}));
    loaded();
}

// vosterim-render --help shows each of its forms: the batch run, --figure and --netcdf.
TEST(ProgramCommandLine, RenderHelpShowsEveryForm)
{
    QProcess process;
    process.start(QStringLiteral(VOSTERIM_RENDER), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    for (const char* form :
         {"batch-folder output-folder", "--figure OUT", "--netcdf OUT", "--long-name"})
        EXPECT_TRUE(out.contains(QString::fromLatin1(form))) << form << " in " << out.toStdString();
}

TEST(ProgramCommandLine, HelpAndVersionNeedNoScreen)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    for (const char* option : {"--version", "--help"}) {
        process.start(QStringLiteral(VOSTERIM_PROGRAM), {QString::fromLatin1(option)});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << option;
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        EXPECT_TRUE(out.contains(std::string(option) == "--version" ? "vosterim 0." : "[FILE ...]"))
            << out.toStdString();
    }
}

// A name through a link to a folder and ".." names the file the system opens for it (beside
// the link's target), never a file of the same name beside the link.
TEST_F(FilesGiven, ANameThroughALinkAndDotDotLoadsTheFileItNames)
{
    namespace fs = std::filesystem;
    // here/x.asg has 3 layers of 10 rows; there/x.asg, which here/link/../x.asg names, 40 rows.
    fs::create_directories(folder.path() / "here");
    fs::create_directories(folder.path() / "there" / "inner");
    const std::string decoy = folder.write(
        "here/x.asg", dataFileText(3, 10, 50, [](int r, int) { return std::to_string(r); }));
    const std::string named = folder.write(
        "there/x.asg", dataFileText(3, 40, 50, [](int r, int) { return std::to_string(r); }));
    fs::create_directory_symlink(folder.path() / "there" / "inner",
                                 folder.path() / "here" / "link");
    const std::string given = (folder.path() / "here" / "link" / ".." / "x.asg").string();
    window->loadFiles({given});
    EXPECT_TRUE(dialogs->errors.empty());
    EXPECT_TRUE(fs::equivalent(window->state().run(1).path, named)) << window->state().run(1).path;
    EXPECT_EQ(window->state().totalRows, 40);
}

// Without a screen, Qt's own options beside --version or --help are taken as they are with a
// screen, and an unknown option is told with exit status 1 (as the manual page says).
TEST(ProgramCommandLine, QtOptionsAndUnknownOptionsWithoutAScreen)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const struct {
        QStringList args;
        int status;
        const char* said; ///< on standard output or error
    } cases[] = {
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version")},
         0,
         "vosterim 0."},
        {{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--help")},
         0,
         "[FILE ...]"},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--bogus")},
         1,
         "bogus"},
        // No display at all: said, with where the pictures come from without one; no abort.
        {{}, 1, "vosterim-render makes the same pictures without a display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VOSTERIM_PROGRAM), c.args);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.status);
        const QString said = QString::fromLocal8Bit(process.readAllStandardOutput() +
                                                    process.readAllStandardError());
        EXPECT_TRUE(said.contains(QString::fromLatin1(c.said))) << said.toStdString();
    }
}

// Files given on the command line (or dropped) show at once when no batch file says otherwise:
// the grayscale is chosen and the static graphs of files 1 and 2 are drawn; the readout says
// that "Show animation" plays them all. With a batch file in the working folder the batch run
// decides what is drawn, at the window's first activation.
TEST_F(FilesGiven, ShownAtOnceWithoutABatchFile)
{
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    window->loadFiles({files[0], files[1], files[2]});
    EXPECT_TRUE(window->state().grayscale);
    EXPECT_TRUE(window->Image1->isVisibleTo(window.get()));
    EXPECT_TRUE(window->Image2->isVisibleTo(window.get()));
    // Cells of each graph drawn (the plot area is no longer the white of a cleared image).
    EXPECT_GT(darkPixels(window->Image1->image()), 1000);
    EXPECT_GT(darkPixels(window->Image2->image()), 1000);
    EXPECT_TRUE(
        window->lblReadout->text().contains(QStringLiteral("\"Show animation\" plays all 3")))
        << window->lblReadout->text().toStdString();
    EXPECT_TRUE(window->bttnShowAnim->isEnabled());
    // Said again whenever the pointer leaves a graph.
    window->lblReadout->setText(QStringLiteral("Year 5 BP ..."));
    window->Image1->onLeave();
    EXPECT_TRUE(window->lblReadout->text().contains(QStringLiteral("plays all 3")));

    folder.write("TDGraphBatch.txt", "1\nf1.asg\ngrayscale\nanimation\n");
    auto fake = std::make_unique<FakeDialogs>();
    window = std::make_unique<MainWindow>(std::move(fake));
    window->loadFiles({files[0], files[1]});
    EXPECT_EQ(darkPixels(window->Image1->image()), 0);
    EXPECT_FALSE(window->state().grayscale);
    EXPECT_FALSE(window->bttnShowAnim->isEnabled());
    std::filesystem::current_path(here);
}

// Names are shown written out wherever they appear, so that a newline in one does not hide its
// end and two names that differ in bytes that are not UTF-8 never look alike.
TEST_F(FilesGiven, NamesShowWrittenOut)
{
    const std::vector<std::pair<std::string, std::string>> names = {
        {"line\nbreak.asg", "line\\x0Abreak.asg"},
        {"caf\xE9.asg", "caf\\xE9.asg"},
        {"caf\xE8.asg", "caf\\xE8.asg"},
    };
    std::ifstream in(files[0], std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> paths;
    for (const auto& [name, shown] : names)
        paths.push_back(folder.write(name, content));
    window->loadFiles(paths);
    for (int k = 1; k <= 3; ++k) {
        const std::string& shown = names[std::size_t(k - 1)].second;
        EXPECT_EQ(window->fileLabel(k)->caption().toStdString(), shown);
        EXPECT_NE(window->fileLabel(k)->toolTip().toStdString().find(shown), std::string::npos)
            << window->fileLabel(k)->toolTip().toStdString();
    }
}

// Names reach the program as the bytes given, whatever the locale's encoding makes of them,
// and Qt's own options are looked for only before "--".
TEST(ProgramCommandLine, NamesAsGivenAndQtOptionsOnlyBeforeTwoDashes)
{
    struct Case {
        std::vector<std::string> argv;
        int qtArgc;                           ///< what QApplication may look at
        std::vector<std::string> positionals; ///< as the parser finds them, in bytes
    };
    const std::string latin1 = "caf\xE9.asg"; // not UTF-8: decodes to "caf\uFFFD.asg"
    const std::string other = "caf\xE8.asg";  // decodes to the same text
    const Case cases[] = {
        {{"vosterim", "a.asg", latin1}, 3, {"a.asg", latin1}},
        {{"vosterim", latin1, other, latin1}, 4, {latin1, other, latin1}},
        {{"vosterim", "a.asg", "--", "-reverse", other}, 2, {"a.asg", "-reverse", other}},
        {{"vosterim", "--", "--", "-"}, 1, {"--", "-"}},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        std::vector<std::string> copies = c.argv;
        for (std::string& arg : copies)
            argv.push_back(arg.data());
        CommandLine line(int(argv.size()), argv.data());
        EXPECT_EQ(line.qtArgc(), c.qtArgc) << c.argv[1];
        QCommandLineParser parser;
        parser.addPositionalArgument(QStringLiteral("FILE"), QString());
        ASSERT_TRUE(parser.parse(line.arguments())) << parser.errorText().toStdString();
        EXPECT_EQ(line.parse().positionals, c.positionals) << c.argv[1];
    }
    // An option's value too.
    std::string program = "render", option = "--gif", gif = "out-\xFF.gif";
    char* argv[] = {program.data(), option.data(), gif.data()};
    CommandLine line(3, argv);
    QCommandLineParser parser;
    const QCommandLineOption gifOption(QStringLiteral("gif"), QString(), QStringLiteral("FILE"));
    parser.addOption(gifOption);
    ASSERT_TRUE(parser.parse(line.arguments()));
    EXPECT_EQ(line.parse({gifOption}).value(gifOption), gif);
}

// Each option's value and each positional keep the bytes of their own argument in every
// spelling the parser takes, also when two of them decode to the same text: "--gif=x\xE9.v
// --mp4=x\xE8.v" must not write the MP4 over the GIF.
TEST(ProgramCommandLine, EachValueFromItsOwnArgument)
{
    const std::string e9 = "x\xE9.v", e8 = "x\xE8.v", ff = "out-\xFF.gif"; // not UTF-8
    const struct {
        std::vector<std::string> args;
        std::optional<std::string> gif, mp4;
        std::vector<std::string> positionals;
    } cases[] = {
        {{"render", "--gif", ff}, ff, {}, {}},
        {{"render", "--gif=" + ff}, ff, {}, {}},
        {{"render", "-g", ff}, ff, {}, {}},
        {{"render", "-g" + ff}, ff, {}, {}},
        {{"render", "-g=" + ff}, ff, {}, {}},
        {{"render", "-qg", ff}, ff, {}, {}},
        {{"render", "--gif=" + e9, "--mp4=" + e8}, e9, e8, {}},
        {{"render", "--gif", e9, "--mp4", e8, e8, e9}, e9, e8, {e8, e9}},
        {{"render", e8, "--mp4", e9, e9, "--gif", e8}, e8, e9, {e8, e9}},
        {{"render", "--mp4", "--gif", "a"}, {}, "--gif", {"a"}},
        {{"render", "--gif=a", "--gif=" + e8}, e8, {}, {}},
        {{"render", "--", "--gif=" + e9, e8}, {}, {}, {"--gif=" + e9, e8}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<char*> argv;
        for (std::string& arg : c.args)
            argv.push_back(arg.data());
        CommandLine line(int(argv.size()), argv.data());
        QCommandLineParser parser;
        const QCommandLineOption gifOption({QStringLiteral("g"), QStringLiteral("gif")}, QString(),
                                           QStringLiteral("FILE"));
        const QCommandLineOption mp4Option(QStringLiteral("mp4"), QString(),
                                           QStringLiteral("FILE"));
        const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")}, QString());
        parser.addOptions({gifOption, mp4Option, quiet});
        parser.addPositionalArgument(QStringLiteral("FILE"), QString());
        ASSERT_TRUE(parser.parse(line.arguments())) << parser.errorText().toStdString();
        const CommandLine::Parsed given = line.parse({gifOption, mp4Option});
        EXPECT_EQ(given.value(gifOption), c.gif);
        EXPECT_EQ(given.value(mp4Option), c.mp4);
        EXPECT_EQ(given.positionals, c.positionals);
        // The parser agrees on what was given, in text.
        EXPECT_EQ(parser.isSet(gifOption), c.gif.has_value());
        EXPECT_EQ(int(parser.positionalArguments().size()), int(c.positionals.size()));
    }
}

} // namespace

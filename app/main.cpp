#include "app/CompareWindow.h"
#include "app/ExploreWindow.h"
#include "app/MainWindow.h"
#include "data/BatchFile.h"
#include "data/Paths.h"
#include "data/ScannedRun.h"
#include "data/Session.h"
#include "netcdf/NetcdfRun.h"
#include "specs/SpecialEffectsWindow.h"
#include "ui/CommandLine.h"
#include "ui/Dialogs.h"
#include "ui/RadioGroup.h"
#include "ui/SignalCatcher.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <QApplication>
#include <QCommandLineParser>
#include <QPointer>
#include <string_view>
#include <vector>

namespace {

const QCommandLineOption& exploreOption()
{
    static const QCommandLineOption option(
        QStringLiteral("explore"),
        QStringLiteral("Opens FILE in an explore window alone (zoom, colour maps, figures); with "
                       "FILE2, the difference FILE - FILE2."));
    return option;
}

const QCommandLineOption& compareOption()
{
    static const QCommandLineOption option(
        QStringLiteral("compare"),
        QStringLiteral("Opens the runs FILE ... side by side in a compare window alone, a panel "
                       "each on shared axes and one colour scale."));
    return option;
}

/// The command line: `vosterim [FILE ...]`, `vosterim --explore FILE [FILE2]`,
/// `vosterim --compare FILE ...`, --help, --version, and Qt's own options.
void describe(QCommandLineParser& parser)
{
    parser.addOption(exploreOption());
    parser.addOption(compareOption());
    parser.setApplicationDescription(QStringLiteral(
        "Shows time/depth data files as an animation of depth profiles and as time/depth "
        "images. One to five data files given here load as if chosen in the file dialog, in "
        "that order. A batch file (TDGraphBatch.txt) in the working folder runs as always. "
        "netCDF files (FILE.nc, or FILE.nc:VARIABLE) given alone open in an explore window "
        "(one) or a compare window (several)."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Data files to load (1 to 5)."),
                                 QStringLiteral("[FILE ...]"));
}

/// The first --help or --version (in any of their spellings) before "--", or nothing: they
/// are answered without a screen, whatever Qt options stand beside them.
const char* asksForHelpOrVersion(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--")
            return nullptr;
        if (a == "-h" || a == "--help" || a == "-?" || a == "--help-all" || a == "-v" ||
            a == "--version")
            return argv[i];
    }
    return nullptr;
}

/// Qt's handler of messages, kept to pass every message on to.
QtMessageHandler qtMessages = nullptr;
/// QApplication is being made: a fatal message then means no display could be opened.
bool startingUp = false;

/// Without a display Qt ends the program with an abort (and a core dump); said plainly here
/// instead, with where the same pictures come from without one.
void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg && startingUp) {
        std::fputs("vosterim: the window could not be opened: no display was found (is DISPLAY "
                   "or WAYLAND_DISPLAY set?), or Qt has no platform plugin for it. "
                   "vosterim-render makes the same pictures without a display (see "
                   "vosterim-render --help).\n",
                   stderr);
        std::_Exit(1);
    }
    if (qtMessages)
        qtMessages(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

void name()
{
    QCoreApplication::setApplicationName(QStringLiteral("vosterim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VOSTERIM_VERSION));
}

} // namespace

int main(int argc, char* argv[])
{
    // A file grown past the size limit (ulimit -f) is a write error said with the file's name,
    // not a kill by SIGXFSZ that leaves a temporary file behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // netCDF files of models open wherever a run is named.
    UseNetcdfRuns();
    if (const char* asked = asksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        name();
        QCommandLineParser parser;
        describe(parser);
        // Only the question: the Qt options beside it are a screen's, unknown here.
        parser.process(QStringList{QCoreApplication::arguments().value(0),
                                   QString::fromLatin1(asked)}); // answers and ends the program
        return 0;
    }
    CommandLine line(argc, argv);
    qtMessages = qInstallMessageHandler(startupMessages);
    startingUp = true;
    QApplication app(line.qtArgc(), argv);
    startingUp = false;
    qInstallMessageHandler(qtMessages);
    name();
    QCommandLineParser parser;
    describe(parser);
    parser.process(line.arguments()); // an unknown option is told on standard error and ends
    QApplication::setApplicationDisplayName(QStringLiteral("Vosterim"));

    if (parser.isSet(exploreOption()) && parser.isSet(compareOption())) {
        std::fputs("vosterim: --explore and --compare do not go together\n", stderr);
        return 2;
    }
    // A window alone, without a main window; the program ends when it is closed. Ctrl-C, a
    // kill or a logout: a read or a file being written stops, its unfinished file removed, and
    // the program ends.
    const auto alone = [&app](QWidget* opened) {
        QPointer<QWidget> window = opened;
        SignalCatcher catcher;
        QObject::connect(&catcher, &SignalCatcher::caught,
                         [](int signal) { QCoreApplication::exit(128 + signal); });
        const int status = app.exec();
        delete window; // still open when a signal ended the program: its reads stop first
        return status;
    };
    if (parser.isSet(compareOption())) {
        const std::vector<std::string> files = line.parse().positionals;
        if (files.empty()) {
            std::fputs("vosterim: --compare takes the data files of the runs to compare\n", stderr);
            return 2;
        }
        QtDialogs dialogs;
        return alone(OpenCompareAlone(dialogs, files));
    }
    if (parser.isSet(exploreOption())) {
        const std::vector<std::string> files = line.parse().positionals;
        if (files.empty() || files.size() > 2) {
            std::fputs("vosterim: --explore takes a data file and at most one to compare it "
                       "with\n",
                       stderr);
            return 2;
        }
        QtDialogs dialogs;
        return alone(OpenExploreAlone(dialogs, files));
    }

    // netCDF runs named alone open where they are drawn at their own years and layers: one in
    // the explore window, several in the compare window.
    if (const std::vector<std::string> files = line.parse().positionals;
        !files.empty() && std::all_of(files.begin(), files.end(), [](const std::string& name) {
            return ReaderOf(name) != nullptr;
        })) {
        QtDialogs dialogs;
        return alone(files.size() == 1 ? static_cast<QWidget*>(OpenExploreAlone(dialogs, files))
                                       : OpenCompareAlone(dialogs, files));
    }

    PrefetchBatchFiles();
    MainWindow mainWindow;
    SpecialEffectsWindow effectsWindow(
        mainWindow.state(), mainWindow.dialogs(),
        [&mainWindow] { return mainWindow.rdgrpNoGraphs->itemIndex(); }, &mainWindow);
    mainWindow.setEffectsWindow(&effectsWindow);
    effectsWindow.setOnApplied([&mainWindow] { mainWindow.settingsApplied(); });
    // Ctrl-C, a kill or a logout during an export removes its unfinished file, then quits.
    mainWindow.catchSignals();
    // The files of the command line load before the window is shown: a batch file in the
    // working folder, which runs when the window first becomes active, does what it always does.
    if (const QStringList files = parser.positionalArguments(); !files.isEmpty()) {
        mainWindow.guarded([&] { mainWindow.loadFiles(line.parse().positionals); });
    }
    mainWindow.show();
    return app.exec();
}

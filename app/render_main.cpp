// vosterim-render: runs a batch folder without a screen and writes what the window would show
// as PNG files.

#include "core/AppError.h"
#include "core/NumberText.h"
#include "explore/FigureOptions.h"
#include "netcdf/NetcdfRun.h"
#include "ui/CommandLine.h"
#include "ui/Render.h"
#include "ui/SignalCatcher.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <QApplication>
#include <QCommandLineParser>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Prepares the process for work without a display, declares the options, and then takes one route:
// netCDF export, lines of runs, a figure, panels, or the batch run when none of the other forms is
// asked for. Qt's parser tells which options are present and prints the help, while values and
// file names are taken from CommandLine::parse, called by each form with its own list of options.
// Combinations that do not belong together are refused before any output is written. The exit
// status is 0 on success, 1 on an error and 128 plus the signal number after an interruption.
int main(int argc, char* argv[])
{
    // A file grown past the size limit (ulimit -f) is a write error said with the file's name,
    // not a kill by SIGXFSZ that leaves a temporary file behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // netCDF files of models open wherever a run is named.
    UseNetcdfRuns();
    // A platform already named in the environment is kept; only an unset variable gets the
    // offscreen plugin. Both this and the runtime folder must be settled before QApplication is
    // constructed, because Qt loads its platform plugin there.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder and says so on standard error when none is set; give it
    // one, so that standard error carries only this program's own messages.
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        // The user id keeps the folders of different users apart in the shared /tmp: user 1000
        // gets vosterim-runtime-1000. The result of mkdir is not looked at, since the folder may
        // well exist from an earlier run; the stat below decides whether it is used.
        const std::string runtime = "/tmp/vosterim-runtime-" + std::to_string(::getuid());
        ::mkdir(runtime.c_str(), 0700);
        // The mask 077 picks out the permission bits of group and others. Mode 0700 leaves 0 and
        // is accepted, while 0750 leaves 050 and is not. When the folder cannot be read, has
        // another owner or is open to others, the variable simply stays unset.
        struct stat st {};
        if (::stat(runtime.c_str(), &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 077) == 0)
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
    }
    // Built before QApplication, which removes the options it recognises from argv. It must also
    // outlive app, because QApplication keeps a reference to the argument count it is given;
    // declared first, it is destroyed last.
    CommandLine line(argc, argv);
    QApplication app(line.qtArgc(), argv);
    // For the whole run: stopped while it writes, it leaves no unfinished file behind.
    const SignalCatcher catcher;
    QApplication::setApplicationName(QStringLiteral("vosterim-render"));
    // VOSTERIM_VERSION has to be a string literal, since QStringLiteral builds its text at compile
    // time. The --version option prints it after the application name.
    QApplication::setApplicationVersion(QStringLiteral(VOSTERIM_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes Vosterim's pictures and files without a screen, in one of three "
        "forms:\n"
        "  vosterim-render [options] batch-folder output-folder\n"
        "  vosterim-render --figure OUT [figure options] FILE [FILE2]\n"
        "  vosterim-render --panels OUT [panel and figure options] FILE...\n"
        "  vosterim-render --histories OUT --depth MM FILE...\n"
        "  vosterim-render --profiles OUT --year Y FILE...\n"
        "  vosterim-render --netcdf OUT [--long-name TEXT] FILE\n\n"
        "The first runs the TDGraphBatch.txt of a batch folder and writes what the "
        "Vosterim window would show as PNG files: the static images, or every "
        "shown frame of the animation's panels. --figure writes the figure of an "
        "explore window of FILE (or of FILE - FILE2) as PNG, PDF or SVG. --panels "
        "writes the runs FILE... side by side, a panel each on shared axes and "
        "one colour scale, as the compare window shows them. --histories and --profiles "
        "write the history at a depth, or the profile at a year, of every run on "
        "one axes. --netcdf "
        "writes the whole of FILE as a netCDF-4 file."));
    parser.addHelpOption();
    parser.addVersionOption();
    // The two positional arguments only describe the batch form in the help text.
    // QCommandLineParser does not enforce their number, so the batch form counts its arguments
    // itself further down.
    parser.addPositionalArgument(QStringLiteral("batch-folder"),
                                 QStringLiteral("Folder holding TDGraphBatch.txt."));
    parser.addPositionalArgument(QStringLiteral("output-folder"),
                                 QStringLiteral("Folder for the PNG files (made if missing)."));
    // The option objects are named variables because they serve as keys later on: parser.isSet
    // asks for a switch by its object, and given.value fetches a text the same way.
    const QCommandLineOption last(QStringLiteral("last"),
                                  QStringLiteral("Write only the final frame of an animation."));
    parser.addOption(last);
    const QCommandLineOption quiet(QStringLiteral("quiet"),
                                   QStringLiteral("Do not list the files written."));
    parser.addOption(quiet);
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("Also write the static graphs' drawing area as a "
                                                "vector drawing, drawing.pdf."));
    parser.addOption(pdf);
    const QCommandLineOption svg(QStringLiteral("svg"),
                                 QStringLiteral("Also write it as drawing.svg."));
    parser.addOption(svg);
    // A third text, FILE here, makes an option take a value; without it the option is a plain
    // switch like --last. The lists handed to line.parse further down hold only options that take
    // a value, so a new one belongs in the list of the form that reads it.
    const QCommandLineOption gif(QStringLiteral("gif"),
                                 QStringLiteral("Also write the animation as an animated GIF."),
                                 QStringLiteral("FILE"));
    parser.addOption(gif);
    const QCommandLineOption mp4(QStringLiteral("mp4"),
                                 QStringLiteral("Also write the animation as an MP4 video "
                                                "(needs the program ffmpeg)."),
                                 QStringLiteral("FILE"));
    parser.addOption(mp4);
    // A figure of one file, or of the difference of two, without a batch file.
    const QCommandLineOption figure(
        QStringLiteral("figure"),
        QStringLiteral("Instead of a batch run: write the figure of FILE (with FILE2: of FILE - "
                       "FILE2) to OUT, as the explore window saves it; .png, .pdf or .svg."),
        QStringLiteral("OUT"));
    const QCommandLineOption cmap(QStringLiteral("cmap"),
                                  QStringLiteral("Figure: colour map (grayscale, legend, viridis, "
                                                 "cividis, magma, inferno, blue-white-red)."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption reversed(QStringLiteral("reversed"),
                                      QStringLiteral("Figure: the colour map reversed."));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Figure: a logarithmic colour scale."));
    const QCommandLineOption range(QStringLiteral("range"),
                                   QStringLiteral("Figure: the ends of the colour scale."),
                                   QStringLiteral("MIN:MAX"));
    const QCommandLineOption years(QStringLiteral("years"),
                                   QStringLiteral("Figure: the years shown, oldest first (BP)."),
                                   QStringLiteral("OLD:YOUNG"));
    // This option is read in two ways. For a figure or panels it is a TOP:BOTTOM range that goes
    // to setDepth; for --histories it is a single number that goes through TypedNumber.
    const QCommandLineOption depth(QStringLiteral("depth"),
                                   QStringLiteral("Figure: the depths shown, in mm."),
                                   QStringLiteral("TOP:BOTTOM"));
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("Figure: width and height in pixels (1800x1050), "
                                                 "or printed in mm, cm or inches (180x120mm, "
                                                 "3.5x2.5in) at the resolution of --dpi."),
                                  QStringLiteral("WxH"));
    const QCommandLineOption dpi(QStringLiteral("dpi"),
                                 QStringLiteral("Figure: resolution, 100 to 600 (300)."),
                                 QStringLiteral("N"));
    const QCommandLineOption title(
        QStringLiteral("title"),
        QStringLiteral("Figure: the title (the file's name and units; \"\": none)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption mean(QStringLiteral("mean"),
                                  QStringLiteral("Figure: a pixel shows the mean of its years, "
                                                 "not the last one."));
    const QCommandLineOption time(
        QStringLiteral("time"),
        QStringLiteral("Figure: years of a netCDF file that dates them shown as calendar years "
                       "(AD, BC) or as years BP (calendar when every file dates them)."),
        QStringLiteral("calendar|bp"));
    const QCommandLineOption select(
        QStringLiteral("select"),
        QStringLiteral("netCDF: the index (from 0) along each dimension of the variable that is "
                       "neither time nor depth (0 when not given)."),
        QStringLiteral("NAME=INDEX[,NAME=INDEX]"));
    // The list holds addresses because an initializer list of the options themselves would copy
    // them all.
    for (const QCommandLineOption* o : {&figure, &cmap, &reversed, &log, &range, &years, &depth,
                                        &size, &dpi, &title, &mean, &time, &select})
        parser.addOption(*o);
    // Runs compared, one panel each.
    const QCommandLineOption panels(
        QStringLiteral("panels"),
        QStringLiteral("Instead of a batch run: write the runs FILE... side by side to OUT, a "
                       "panel each on shared axes and one colour scale; .png, .pdf or .svg. "
                       "Takes every figure option."),
        QStringLiteral("OUT"));
    const QCommandLineOption columns(
        QStringLiteral("columns"),
        QStringLiteral("Panels: the columns of their grid (as many as suit the figure's shape)."),
        QStringLiteral("N"));
    const QCommandLineOption letters(QStringLiteral("letters"),
                                     QStringLiteral("Panels: mark them a, b, c..."));
    const QCommandLineOption label(
        QStringLiteral("label"),
        QStringLiteral("Panels: the colour bar's label, the quantity and its units (the units)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption eachScale(QStringLiteral("each-scale"),
                                       QStringLiteral("Panels: each its own colour scale."));
    const QCommandLineOption reference(
        QStringLiteral("reference"),
        QStringLiteral("Panels: show the other runs as their differences from FILE, on one "
                       "blue-white-red scale."),
        QStringLiteral("FILE"));
    for (const QCommandLineOption* o :
         {&panels, &columns, &letters, &label, &eachScale, &reference})
        parser.addOption(*o);
    // Lines of runs on one axes.
    const QCommandLineOption histories(
        QStringLiteral("histories"),
        QStringLiteral("Instead of a batch run: write the history of every run FILE... at the "
                       "depth of --depth MM, a line each, to OUT: a plot (.png, .pdf, .svg) or "
                       "the values as one table (.csv)."),
        QStringLiteral("OUT"));
    const QCommandLineOption profiles(
        QStringLiteral("profiles"),
        QStringLiteral("Instead of a batch run: write the profile of every run FILE... at the "
                       "year of --year Y (BP), a line each, to OUT: a plot (.png, .pdf, .svg) or "
                       "the values as one table (.csv)."),
        QStringLiteral("OUT"));
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("Profiles: the year BP."),
                                  QStringLiteral("Y"));
    for (const QCommandLineOption* o : {&histories, &profiles, &year})
        parser.addOption(*o);
    const QCommandLineOption netcdf(
        QStringLiteral("netcdf"),
        QStringLiteral("Instead of a batch run: write the whole data file FILE as netCDF-4 "
                       "(CF-1.8) to OUT."),
        QStringLiteral("OUT"));
    parser.addOption(netcdf);
    const QCommandLineOption longName(
        QStringLiteral("long-name"),
        QStringLiteral("netCDF: the name of the quantity, the variable's long_name (the file's "
                       "name)."),
        QStringLiteral("TEXT"));
    parser.addOption(longName);
    // process() ends the program by itself for --help, --version, an unknown option or a missing
    // value, so the code below meets only command lines that Qt could parse. Whether the options
    // suit each other is not its concern and is tested next.
    parser.process(line.arguments());
    // Only the netCDF form reads this text, so without --netcdf it would be dropped silently; it
    // is refused instead. The checks that follow do the same for options that the chosen form does
    // not read.
    if (parser.isSet(longName) && !parser.isSet(netcdf)) {
        std::fprintf(stderr, "vosterim-render: --long-name goes with --netcdf only\n");
        return 1;
    }
    {
        // One of the forms at a time.
        std::vector<const QCommandLineOption*> forms;
        // The forms are collected in the order of this list, not of the command line: with
        // --profiles a.csv --figure b.png the message names --figure first and --profiles second.
        // Of three forms given at once, the last in this order is not named.
        for (const QCommandLineOption* o : {&figure, &panels, &netcdf, &histories, &profiles})
            if (parser.isSet(*o))
                forms.push_back(o);
        if (forms.size() > 1) {
            std::fprintf(stderr, "vosterim-render: --%s and --%s do not go together\n",
                         qPrintable(forms[0]->names().front()),
                         qPrintable(forms[1]->names().front()));
            return 1;
        }
    }
    // At most one form is left at this point, so lines, figures and --netcdf exclude one another,
    // and when none of them holds the run is a batch run. The checks below rest on that.
    const bool lines = parser.isSet(histories) || parser.isSet(profiles);
    const bool figures = parser.isSet(figure) || parser.isSet(panels);
    // --depth is left out of this list because --histories takes it as well; it has a test of its
    // own further down.
    if (!figures)
        for (const QCommandLineOption* o : {&cmap, &reversed, &log, &range, &years, &mean})
            if (parser.isSet(*o)) {
                std::fprintf(stderr, "vosterim-render: --%s goes with --figure or --panels only\n",
                             qPrintable(o->names().front()));
                return 1;
            }
    // Plots of lines have a size, a resolution and a title too, so these three are refused only
    // for the netCDF export and the batch run.
    if (!figures && !lines)
        for (const QCommandLineOption* o : {&size, &dpi, &title})
            if (parser.isSet(*o)) {
                std::fprintf(stderr,
                             "vosterim-render: --%s goes with --figure, --panels, --histories or "
                             "--profiles only\n",
                             qPrintable(o->names().front()));
                return 1;
            }
    // --profiles is refused a depth because it fixes the year and runs along the depths, whereas
    // --histories fixes the depth and runs along the years.
    if (parser.isSet(depth) && !figures && !parser.isSet(histories)) {
        std::fprintf(stderr,
                     "vosterim-render: --depth goes with --figure, --panels or --histories only\n");
        return 1;
    }
    if (parser.isSet(year) && !parser.isSet(profiles)) {
        std::fprintf(stderr, "vosterim-render: --year goes with --profiles only\n");
        return 1;
    }
    // --figure is refused these as well, since only the panels form copies them into its
    // PanelsRender.
    if (!parser.isSet(panels))
        for (const QCommandLineOption* o : {&columns, &letters, &label, &eachScale, &reference})
            if (parser.isSet(*o)) {
                std::fprintf(stderr, "vosterim-render: --%s goes with --panels only\n",
                             qPrintable(o->names().front()));
                return 1;
            }
    // --quiet is not in this list, because all the forms honour it.
    if (parser.isSet(netcdf) || figures || lines)
        for (const QCommandLineOption* o : {&last, &pdf, &svg, &gif, &mp4})
            if (parser.isSet(*o)) {
                std::fprintf(stderr, "vosterim-render: --%s goes with a batch run only\n",
                             qPrintable(o->names().front()));
                return 1;
            }
    if (parser.isSet(netcdf)) {
        try {
            // --gif, --mp4 and --figure are named here although the checks above have already
            // refused them beside --netcdf. The positional arguments that come back must be
            // exactly one data file.
            const CommandLine::Parsed given = line.parse({gif, mp4, figure, netcdf, longName});
            if (given.positionals.size() != 1)
                throw AppError("--netcdf: one data file is needed");
            // The branch is entered only when --netcdf was given, so there is a value to look at.
            // It can still be empty, as after --netcdf "", and that is refused before a path is
            // made of it.
            if (given.value(netcdf)->empty())
                throw AppError("--netcdf: the file to write has an empty name");
            const std::string out = std::filesystem::absolute(*given.value(netcdf)).string();
            // An interruption is told here by the return value false, not by the Interrupted
            // exception that writingOne catches for the other single-file forms. Without
            // --long-name an empty text is passed.
            if (!RenderNetcdf(given.positionals[0], out,
                              given.value(longName).value_or(std::string()))) {
                std::fprintf(stderr, "vosterim-render: interrupted; nothing is written\n");
                // This is the shell's convention for a program ended by a signal: SIGINT, number
                // 2, gives 130 and SIGTERM, number 15, gives 143.
                return 128 + SignalCatcher::caughtSignal();
            }
            if (!parser.isSet(quiet))
                ReportWritten(false);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "vosterim-render: %s\n", error.what());
            return 1;
        }
        return 0;
    }
    // Qt's list is used only to count the arguments of the batch form. The names themselves are
    // taken from line.parse, here as in the other forms.
    const QStringList args = parser.positionalArguments();
    // Runs one of the forms that write one file: an error or a signal said as for all of them.
    const auto writingOne = [&](const std::function<void()>& write) {
        // The callers put their argument checks inside write, so that a bad value thrown as
        // AppError ends in one message and status 1. The report is reached only when write returns
        // normally. The handler for Interrupted stands first, so that an interruption keeps its
        // own message and status whether or not that type derives from std::exception.
        try {
            write();
            if (!parser.isSet(quiet))
                ReportWritten(false);
        } catch (const Interrupted&) {
            std::fprintf(stderr, "\nvosterim-render: interrupted; nothing unfinished is left\n");
            return 128 + SignalCatcher::caughtSignal();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "vosterim-render: %s\n", error.what());
            return 1;
        }
        return 0;
    };
    if (lines) {
        return writingOne([&] {
            const QCommandLineOption& form = parser.isSet(histories) ? histories : profiles;
            // The conditional above yields a reference to one of the two objects and not a copy,
            // so comparing addresses tells which form was asked for.
            const bool history = &form == &histories;
            const CommandLine::Parsed given =
                line.parse({gif, mp4, histories, profiles, depth, year, size, dpi, title, select});
            const std::string formName = "--" + form.names().front().toStdString();
            if (given.positionals.empty())
                throw AppError(formName + ": a data file is needed, or several");
            const std::string name = given.value(form).value_or(std::string());
            if (name.empty())
                throw AppError(formName + ": the file to write has an empty name");
            const std::string out = std::filesystem::absolute(name).string();
            // The suffix chooses: a table of the values, or a plot.
            const bool csv = out.size() > 4 &&
                             QString::fromStdString(out.substr(out.size() - 4))
                                     .compare(QStringLiteral(".csv"), Qt::CaseInsensitive) == 0;
            FigureOptions o;
            // A table has no picture format to settle, and the suffix is compared without regard
            // to case, so runs.CSV is a table too. The other options are still read and checked
            // for a table.
            if (!csv)
                o.setFormatOf(out, formName.c_str());
            // The resolution has to come before the size. A size of 180x120mm is about 2126 by
            // 1417 pixels at 300 dpi and twice that each way at 600.
            if (const auto v = given.value(dpi))
                o.setDpi(*v);
            if (const auto v = given.value(size))
                o.setSize(*v);
            if (const auto v = given.value(title))
                o.title = *v;
            if (const auto v = given.value(select))
                o.setSelect(*v);
            o.check();
            // One reference stands for whichever coordinate is fixed, the depth of a history or
            // the year of a profile, so that the same code reads it and words its errors. Qt does
            // not require either option, hence the test for a missing one.
            const QCommandLineOption& at = history ? depth : year;
            const std::optional<std::string> atText = given.value(at);
            if (!atText)
                throw AppError(formName + " needs --" + at.names().front().toStdString() +
                               (history ? " MM, the depth in mm" : " Y, the year BP"));
            // The limit below is written as not less than 1e15, because any comparison with NaN is
            // false and NaN is thereby refused too. Negative values pass: -50 is the year 2000. A
            // text with a comma, such as 0,5, is answered with a hint about the decimal point.
            const std::optional<double> value = TypedNumber(*atText);
            // A netCDF file's years and depths may fall between whole numbers or below 0 (years
            // after 1950, heights above a lake's surface).
            if (!value || !(std::abs(*value) < 1e15))
                throw AppError(
                    "--" + at.names().front().toStdString() + ": \"" + VisibleText(*atText, 60) +
                    "\" is not " + (history ? "a depth in mm" : "a year BP") +
                    (atText->find(',') != std::string::npos ? " (write 0.5, not 0,5)" : ""));
            RenderSeries(out, given.positionals,
                         history ? SeriesLine::Kind::History : SeriesLine::Kind::Profile, *value, o,
                         csv);
        });
    }
    // The options of a figure, of one run or of many.
    const auto figureOptions = [&](const CommandLine::Parsed& given, const QCommandLineOption& form,
                                   bool difference) {
        // Texts are taken from given and plain switches from Qt's parser. An option that was not
        // given leaves the default of FigureOptions in place, so the order of the steps matters
        // only where one value depends on another.
        FigureOptions o;
        const std::string name = given.value(form).value_or(std::string());
        if (name.empty())
            throw AppError("--" + form.names().front().toStdString() +
                           ": the file to write has an empty name");
        // Only the default changes: a map named with --cmap is used for a difference as well. The
        // panels form passes false for difference even when it has a --reference.
        if (!given.value(cmap) && difference)
            o.map = ColourMap::BlueWhiteRed; // a difference, as the window shows it
        const std::string option = "--" + form.names().front().toStdString();
        o.setFormatOf(std::filesystem::absolute(name).string(), option.c_str());
        if (const auto v = given.value(cmap))
            o.setMap(*v);
        if (const auto v = given.value(range))
            o.setRange(*v);
        if (const auto v = given.value(years))
            o.setYears(*v);
        if (const auto v = given.value(depth))
            o.setDepth(*v);
        // The resolution first: a printed size is made pixels at it.
        if (const auto v = given.value(dpi))
            o.setDpi(*v);
        if (const auto v = given.value(size))
            o.setSize(*v);
        if (const auto v = given.value(title))
            o.title = *v;
        if (const auto v = given.value(time))
            o.setTime(*v);
        if (const auto v = given.value(select))
            o.setSelect(*v);
        o.reversed = parser.isSet(reversed);
        o.logarithmic = parser.isSet(log);
        o.mean = parser.isSet(mean);
        // The check comes after the last field is set, so that it sees the options as the drawing
        // will use them, the three switches included.
        o.check();
        return o;
    };
    if (parser.isSet(figure) || parser.isSet(panels)) {
        return writingOne([&] {
            if (parser.isSet(figure)) {
                const CommandLine::Parsed given = line.parse(
                    {gif, mp4, figure, cmap, range, years, depth, size, dpi, title, time, select});
                // One file is drawn as it is and two as FILE - FILE2; the same count sets the
                // difference flag passed to figureOptions.
                if (given.positionals.empty() || given.positionals.size() > 2)
                    throw AppError("--figure: a data file is needed, and at most one to "
                                   "compare it with");
                // figureOptions throws when the name after --figure is missing or empty, so the
                // value dereferenced in the next call is there. The panels form relies on the same
                // order.
                const FigureOptions o = figureOptions(given, figure, given.positionals.size() == 2);
                RenderFigure(std::filesystem::absolute(*given.value(figure)).string(),
                             given.positionals, o);
            } else {
                const CommandLine::Parsed given =
                    line.parse({gif, mp4, panels, cmap, range, years, depth, size, dpi, title,
                                columns, label, reference, time, select});
                PanelsRender options;
                if (const auto v = given.value(reference)) {
                    // In PanelsRender an empty reference stands for none, and the count of files
                    // below reads it that way. An empty name that was typed must therefore be
                    // refused here, or it would pass as an option not given.
                    if (v->empty())
                        throw AppError("--reference: the file has an empty name");
                    options.reference = *v;
                }
                // The reference counts as a further run: one FILE with --reference makes two to
                // compare, while one FILE alone is refused.
                if (given.positionals.empty() ||
                    (given.positionals.size() == 1 && options.reference.empty()))
                    throw AppError("--panels: data files are needed, two or more (or one and "
                                   "--reference)");
                options.figure = figureOptions(given, panels, false);
                if (const auto v = given.value(columns)) {
                    // The number is read as 64 bits and limited to 1 to 100 before the cast, so
                    // the cast to int cannot lose anything. Without --columns the default of
                    // PanelsRender stays.
                    const std::optional<std::int64_t> n = TypedInteger(*v);
                    if (!n || *n < 1 || *n > 100)
                        throw AppError("--columns: \"" + VisibleText(*v, 60) +
                                       "\" is not a whole number from 1 to 100");
                    options.columns = static_cast<int>(*n);
                }
                options.letters = parser.isSet(letters);
                options.label = given.value(label).value_or(std::string());
                options.eachScale = parser.isSet(eachScale);
                RenderPanels(std::filesystem::absolute(*given.value(panels)).string(),
                             given.positionals, options);
            }
        });
    }
    // Only the batch run gets this far, because the other forms have returned by now.
    if (args.size() != 2) {
        std::fprintf(stderr,
                     "vosterim-render: a batch folder and an output folder are needed\n\n%s",
                     qPrintable(parser.helpText()));
        return 1;
    }

    try {
        namespace fs = std::filesystem;
        // In bytes, each from its own argument (two names that decode alike stay apart).
        const CommandLine::Parsed given = line.parse({gif, mp4});
        // Counted a second time because folders is indexed below and this list is made by
        // line.parse, not by Qt. The indexes 0 and 1 must exist in this one.
        if (given.positionals.size() != 2)
            throw AppError("A batch folder and an output folder are needed.");
        const std::vector<std::string>& folders = given.positionals;
        // Named from the working folder the program was started in; an empty name is none.
        const auto absolute = [](const std::string& name, const char* what) {
            // Refused before fs::absolute sees the name; what tells in the message which argument
            // was empty.
            if (name.empty())
                throw AppError(std::string("The ") + what + " has an empty name.");
            return fs::absolute(name).string();
        };
        // Both folders are made absolute before RenderBatch starts, so a change of the working
        // folder during the run would not shift them.
        const std::string output = absolute(folders[1], "output folder");
        const std::string batchFolder = absolute(folders[0], "batch folder");
        // Named from the working folder the program was started in.
        const auto videoFile = [&](const QCommandLineOption& option) {
            // An option not given becomes an empty string, while one given with an empty name
            // throws in absolute. The two cases thus stay apart, and an empty gifFile or mp4File
            // below means that the option was absent.
            const std::optional<std::string> name = given.value(option);
            return name ? absolute(*name, "file to write") : std::string();
        };
        const std::string gifFile = videoFile(gif);
        const std::string mp4File = videoFile(mp4);
        BatchRender options;
        options.batchFolder = batchFolder;
        options.output = output;
        options.gifFile = gifFile;
        options.mp4File = mp4File;
        options.last = parser.isSet(last);
        options.pdf = parser.isSet(pdf);
        options.svg = parser.isSet(svg);
        const BatchRenderResult result = RenderBatch(options);
        // An interruption can arrive in two ways, as this flag or as the Interrupted exception
        // caught below. Both list the files unless --quiet is set and return the same kind of
        // status; only the exception adds a message here.
        if (result.interrupted) {
            if (!parser.isSet(quiet))
                ReportWritten(!parser.isSet(last));
            return 128 + SignalCatcher::caughtSignal();
        }
        // The flag is true only when an animation was played and more than its final frame was
        // wanted: a run of static images gives false, and so does --last.
        if (!parser.isSet(quiet))
            ReportWritten(result.played && !parser.isSet(last));
    } catch (const Interrupted&) {
        std::fprintf(stderr, "\nvosterim-render: interrupted; the files listed are whole, and "
                             "nothing unfinished is left\n");
        if (!parser.isSet(quiet))
            ReportWritten(!parser.isSet(last));
        return 128 + SignalCatcher::caughtSignal();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vosterim-render: %s\n", error.what());
        return 1;
    }

    return 0;
}

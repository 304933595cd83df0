// A program's command line kept byte for byte (ui/CommandLine.h), from arguments of any bytes a
// C string can hold: Qt is handed only the arguments before the first "--" and takes some of
// them out, as QApplication takes its own options; then every argument after that "--" is a
// positional one with its bytes as given (unless an option just before it takes it as its
// value), every positional is a whole argument, every value the end of one, and where Qt's own
// parser reads the same arguments without an error, the two agree on what was given.
//
// Input: a byte whose bits take arguments 1 to 8 away where Qt is handed them, then the
// arguments after the program's name, cut at FF FE, each ending at its first NUL.
#include "ui/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <string>
#include <vector>

#include "FuzzPieces.h"

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "disagreement: %s\n", what);
        std::abort();
    }
}

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_commandline";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    application();
    std::vector<std::string> args = {"render"};
    for (std::string piece : splitPieces(data, size, 1)) {
        // What a C string holds of it.
        piece.resize(std::strlen(piece.c_str()));
        args.push_back(piece);
    }
    if (args.size() > 64)
        return 0;
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    CommandLine line(argc, argv.data());
    int firstEnd = argc; // the first "--"
    for (int i = 1; i < argc; ++i)
        if (args[static_cast<std::size_t>(i)] == "--") {
            firstEnd = i;
            break;
        }
    check(line.qtArgc() == firstEnd, "the arguments Qt is handed");

    // Qt takes its own options out of argv[0..argc) and lowers the count, ending argv there.
    std::vector<std::string> left = {args[0]};
    int& qtArgc = line.qtArgc();
    int kept = 1;
    for (int i = 1; i < qtArgc; ++i) {
        if (i <= 8 && (data[0] >> (i - 1) & 1))
            continue;
        argv[static_cast<std::size_t>(kept++)] = argv[static_cast<std::size_t>(i)];
        left.push_back(args[static_cast<std::size_t>(i)]);
    }
    if (kept < qtArgc) {
        argv[static_cast<std::size_t>(kept)] = nullptr;
        qtArgc = kept;
    }
    for (int i = firstEnd; i < argc; ++i)
        left.push_back(args[static_cast<std::size_t>(i)]);

    const QCommandLineOption gif({QStringLiteral("g"), QStringLiteral("gif")}, QString(),
                                 QStringLiteral("FILE"));
    const QCommandLineOption mp4(QStringLiteral("mp4"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption title({QStringLiteral("t"), QStringLiteral("title")}, QString(),
                                   QStringLiteral("TEXT"));
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")}, QString());
    const QCommandLineOption last(QStringLiteral("last"), QString());
    const std::vector<QCommandLineOption> valued = {gif, mp4, title};
    const CommandLine::Parsed given = line.parse(valued);

    // Every positional is a whole argument, in the order given; every value the end of one.
    std::size_t at = 1;
    for (const std::string& p : given.positionals) {
        while (at < left.size() && left[at] != p)
            ++at;
        check(at < left.size(), "a positional that is no argument, or out of order");
        ++at;
    }
    for (const auto& [name, value] : given.values) {
        bool found = false;
        for (std::size_t i = 1; i < left.size() && !found; ++i)
            found = endsWith(left[i], value);
        check(found, "a value that is no argument's end");
    }
    // After the first "--" every argument is a positional, as given, unless the argument
    // before that "--" is an option that may take it as its value.
    const std::size_t end = left.size() - static_cast<std::size_t>(argc - firstEnd);
    if (firstEnd < argc) {
        const std::string& before = left[end - 1];
        if (end - 1 == 0 || before.size() < 2 || before[0] != '-') {
            const std::size_t after = static_cast<std::size_t>(argc - firstEnd - 1);
            check(given.positionals.size() >= after, "positionals after \"--\" lost");
            for (std::size_t i = 0; i < after; ++i)
                check(given.positionals[given.positionals.size() - after + i] == left[end + 1 + i],
                      "a positional after \"--\" not as given");
        }
    }

    // The text Qt's parser is handed: each argument left, decoded.
    const QStringList texts = line.arguments();
    check(texts.size() == static_cast<qsizetype>(left.size()), "the arguments Qt's parser gets");
    for (std::size_t i = 0; i < left.size(); ++i)
        check(texts[static_cast<qsizetype>(i)] == QString::fromLocal8Bit(left[i]),
              "an argument decoded");
    QCommandLineParser parser;
    parser.addOptions({gif, mp4, title, quiet, last});
    parser.addPositionalArgument(QStringLiteral("FILE"), QString());
    if (!parser.parse(texts))
        return 0;
    const QStringList positionals = parser.positionalArguments();
    check(positionals.size() == static_cast<qsizetype>(given.positionals.size()),
          "positionals: Qt's parser counts otherwise");
    for (std::size_t i = 0; i < given.positionals.size(); ++i)
        check(positionals[static_cast<qsizetype>(i)] ==
                  QString::fromLocal8Bit(given.positionals[i]),
              "a positional that Qt's parser reads otherwise");
    for (const QCommandLineOption& option : valued) {
        const std::optional<std::string> value = given.value(option);
        check(parser.isSet(option) == value.has_value(), "an option given: Qt's parser differs");
        if (value)
            check(parser.value(option) == QString::fromLocal8Bit(*value),
                  "an option's value that Qt's parser reads otherwise");
    }
    return 0;
}

/*
 * Splits the command line at its first "--": the arguments before it stay in the caller's argv,
 * where Qt may take out its own, and the rest are copied. left() joins the two halves again, and
 * both arguments() (decoded) and parse() (in bytes) read that list, so they agree on what was
 * given. The list is put together anew on each call, so these two belong after the QApplication
 * has been made.
 */
#include "ui/CommandLine.h"

#include <cstring>

CommandLine::CommandLine(int argc, char** argv)
    : argv_(argv)
    , qtArgc_(argc)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0) {
            // The "--" itself goes into the copy, so that parse() still meets it: for "prog -style
            // x -- -a" Qt is told of 3 arguments and the copy holds "--" and "-a".
            qtArgc_ = i;
            afterQt_.assign(argv + i, argv + argc);
            break;
        }
}

std::vector<std::string> CommandLine::left() const
{
    std::vector<std::string> args(argv_, argv_ + qtArgc_);
    args.insert(args.end(), afterQt_.begin(), afterQt_.end());
    return args;
}

QStringList CommandLine::arguments() const
{
    QStringList decoded;
    for (const std::string& arg : left())
        decoded << QString::fromLocal8Bit(arg);
    return decoded;
}

CommandLine::Parsed CommandLine::parse(const std::vector<QCommandLineOption>& valued) const
{
    // The option that takes a value under `name` (without dashes), or null.
    const auto valuedNamed = [&](const std::string& name) -> const QCommandLineOption* {
        for (const QCommandLineOption& option : valued)
            for (const QString& n : option.names())
                if (n.toStdString() == name)
                    return &option;
        return nullptr;
    };
    const auto key = [](const QCommandLineOption& option) {
        return option.names().value(0).toStdString();
    };
    const std::vector<std::string> args = left();
    Parsed parsed;
    bool optionsEnd = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            parsed.positionals.push_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg.starts_with("--")) {
            const auto equals = arg.find('=');
            // For "--name=V" the "=" is at 6 and the name 4 long; without "=" the count is huge
            // and substr stops at the end.
            const QCommandLineOption* option = valuedNamed(arg.substr(2, equals - 2));
            if (!option)
                continue;
            if (equals != std::string::npos)
                parsed.values[key(*option)] = arg.substr(equals + 1);
            else if (i + 1 < args.size())
                parsed.values[key(*option)] = args[++i];
        } else {
            // Short options, one letter each, run together ("-qg NAME", "-gNAME", "-g=NAME").
            for (std::size_t at = 1; at < arg.size(); ++at) {
                const QCommandLineOption* option = valuedNamed(arg.substr(at, 1));
                if (!option) {
                    // The text after "=" belongs to a letter that takes no value here, so it is
                    // not read as more letters.
                    if (at + 1 < arg.size() && arg[at + 1] == '=')
                        break;
                    continue;
                }
                if (at + 1 < arg.size())
                    parsed.values[key(*option)] = arg.substr(arg[at + 1] == '=' ? at + 2 : at + 1);
                else if (i + 1 < args.size())
                    parsed.values[key(*option)] = args[++i];
                break;
            }
        }
    }
    return parsed;
}

std::optional<std::string> CommandLine::Parsed::value(const QCommandLineOption& option) const
{
    const auto found = values.find(option.names().value(0).toStdString());
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

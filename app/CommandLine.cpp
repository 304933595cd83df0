#include "app/CommandLine.h"

#include <cstring>

CommandLine::CommandLine(int argc, char** argv)
    : argv_(argv)
    , qtArgc_(argc)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0) {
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

std::vector<std::string> CommandLine::raw(const QStringList& positionals) const
{
    // The positionals come in the order given; each is the next argument that decodes to it,
    // so that two names differing only in bytes that do not decode keep their own bytes.
    const std::vector<std::string> args = left();
    std::vector<std::string> bytes;
    std::size_t next = 1;
    for (const QString& positional : positionals) {
        std::size_t i = next;
        while (i < args.size() && QString::fromLocal8Bit(args[i]) != positional)
            ++i;
        if (i < args.size()) {
            bytes.push_back(args[i]);
            next = i + 1;
        } else {
            bytes.push_back(positional.toStdString());
        }
    }
    return bytes;
}

std::string CommandLine::raw(const QString& value) const
{
    // Given apart ("--gif NAME") or joined ("--gif=NAME").
    for (const std::string& arg : left()) {
        if (QString::fromLocal8Bit(arg) == value)
            return arg;
        if (const auto equals = arg.find('='); arg.starts_with('-') && equals != std::string::npos)
            if (const std::string after = arg.substr(equals + 1); QString::fromLocal8Bit(after) == value)
                return after;
    }
    return value.toStdString();
}

#pragma once

#include <QCommandLineOption>
#include <QStringList>

#include <map>
#include <optional>
#include <string>
#include <vector>

/// A program's command line, kept byte for byte. A file name need not be valid in the locale's
/// encoding, and a QString cannot hold one that is not, so the names are taken from the bytes
/// given. Qt reads its own options (-platform, -style, ...) only from the arguments before the
/// first "--": a file named like one of them can follow "--", as on any command line.
class CommandLine {
public:
    CommandLine(int argc, char** argv);

    /// The count to hand to QApplication with argv: the arguments before the first "--". Qt
    /// takes its options out of argv and lowers the count; it must outlive the application.
    int& qtArgc() { return qtArgc_; }

    /// Once the application is made: the arguments Qt left, decoded for QCommandLineParser.
    QStringList arguments() const;

    /// The arguments Qt left, read as QCommandLineParser reads them (options with a value
    /// given apart, "--name VALUE", or joined, "--name=VALUE", "-nVALUE", "-n=VALUE"; every
    /// argument after "--" a positional one) but in bytes, each taken from its own argument:
    /// two names that decode to the same text stay apart. `valued`: the program's options that
    /// take a value.
    struct Parsed {
        std::vector<std::string> positionals;
        /// The last value given for each valued option, by the option's first name.
        std::map<std::string, std::string> values;
        /// The bytes given for `option`'s value, if it was given.
        std::optional<std::string> value(const QCommandLineOption& option) const;
    };
    Parsed parse(const std::vector<QCommandLineOption>& valued = {}) const;

private:
    /// The arguments Qt left, as given.
    std::vector<std::string> left() const;

    char** argv_;
    int qtArgc_;
    std::vector<std::string> afterQt_; ///< from the first "--" on, untouched by Qt
};

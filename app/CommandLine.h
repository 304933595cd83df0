#pragma once

#include <QStringList>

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

    /// The bytes given for each of `positionals` (as the parser returned them, in order).
    std::vector<std::string> raw(const QStringList& positionals) const;

    /// The bytes given for an option's value.
    std::string raw(const QString& value) const;

private:
    /// The arguments Qt left, as given.
    std::vector<std::string> left() const;

    char** argv_;
    int qtArgc_;
    std::vector<std::string> afterQt_; ///< from the first "--" on, untouched by Qt
};

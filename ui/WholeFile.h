#pragma once

#include <QByteArray>
#include <QSaveFile>

#include <string>

/// A file the program writes (an image, a drawing, an animation) that appears whole or not at
/// all: the bytes go to a temporary file beside the target and take its place at commit().
/// Through a link the file it names is written, keeping its permissions; a file that may not
/// be written is refused, as is anything but a file (a folder, a device, a pipe), which would
/// otherwise be replaced by one. Every failure throws AppError naming the file and its cause.
class WholeFile {
public:
    explicit WholeFile(const std::string& path);
    /// Without commit(), nothing is left.
    ~WholeFile();

    void write(const char* data, std::size_t size);
    void write(const QByteArray& bytes) { write(bytes.constData(), std::size_t(bytes.size())); }
    /// Puts the file in place of the target.
    void commit();

private:
    std::string path_;
    QSaveFile file_;
};

#include "ui/WholeFile.h"

#include "core/AppError.h"

#include <sys/stat.h>

WholeFile::WholeFile(const std::string& path)
    : path_(path)
    , file_(QString::fromStdString(path))
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw AppError(fileMessage("Unable to write to file", path) +
                       ": it is not a file (a folder, a device or a pipe); choose a file name");
    // Unbuffered: the pieces written are large, and a failed write (a full disk) is then told
    // where it happens, with its cause.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw AppError(fileMessage("Unable to write to file", path) + ": " +
                       file_.errorString().toStdString());
}

WholeFile::~WholeFile()
{
    if (file_.isOpen())
        file_.cancelWriting();
}

void WholeFile::write(const char* data, std::size_t size)
{
    // A write that stops short (a disk filling up) is tried again for the rest, which then
    // fails with its cause.
    while (size > 0) {
        const qint64 written = file_.write(data, static_cast<qint64>(size));
        if (written <= 0)
            throw AppError(fileMessage("Unable to write to file", path_) + ": " +
                           file_.errorString().toStdString());
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void WholeFile::commit()
{
    if (!file_.commit())
        throw AppError(fileMessage("Unable to write to file", path_) + ": " +
                       file_.errorString().toStdString());
}

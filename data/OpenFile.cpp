/*
 * Opens a path for reading and vets the open descriptor, not the path, so the file checked is the
 * very file handed back. A failure at any stage leaves `fd` at -1 and sets `fault`.
 */
#include "data/OpenFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISFIFO(mode))
        return "it is a pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a file";
    return "it is not a regular file";
}

} // namespace

OpenedFile OpenRegularFile(const std::string& path)
{
    OpenedFile result;
    // An empty path gets a fault but no reason text.
    if (path.empty()) {
        result.fault = OpenFault::NotFound;
        return result;
    }
    int fd;
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one forever.
    do {
        // O_NOCTTY keeps a terminal named by the path from becoming the controlling one before the
        // type check refuses it.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        result.reason = std::strerror(err);
        // ENOTDIR counts as not found: "a.txt/b", where a.txt is a regular file, names nothing.
        result.fault = (err == ENOENT || err == ENOTDIR) ? OpenFault::NotFound
                       : (err == EACCES || err == EPERM) ? OpenFault::AccessDenied
                                                         : OpenFault::Other;
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool known = ::fstat(fd, &st) == 0;
        ::close(fd);
        result.fault = known && S_ISDIR(st.st_mode) ? OpenFault::Folder : OpenFault::NotRegular;
        result.reason = known ? kindOf(st.st_mode) : std::strerror(errno);
        return result;
    }
    // Only O_NONBLOCK is cleared; the other status flags are written back as read.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        result.reason = std::strerror(errno);
        ::close(fd);
        result.fault = OpenFault::Other;
        return result;
    }
    result.fd = fd;
    return result;
}

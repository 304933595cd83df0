#include "data/WholeFile.h"

#include "core/AppError.h"

#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/// Whether the system follows the link `link` (lstat `linkStat`): in a folder that is sticky
/// and writable by all, only a link of the user's own or of the folder's owner. Elsewhere every
/// link. This is the rule of the kernel's protected symlinks, kept whether or not the machine
/// turns it on, so that a link planted in /tmp never makes us write a file of the user's.
bool systemFollows(const std::string& link, const struct stat& linkStat)
{
    struct stat folder {};
    if (::stat(folderOf(link).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == folder.st_uid;
}

/// What `path` names once its links are followed (a link may lead to a file not made yet).
/// Throws through `fail` when the links go round in a loop, cannot be read, or one lies in a
/// shared folder and belongs to another user.
template <class Fail>
std::string followLinks(std::string path, const Fail& fail)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (!systemFollows(path, st))
            fail(fileMessage("the symbolic link", path) +
                 " lies in a folder that every user may write to and belongs to another user; "
                 "the system would not follow it, and neither is it followed here");
        std::string to(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
        if (n < 0)
            fail(std::strerror(errno));
        to.resize(static_cast<std::size_t>(n));
        path = to.starts_with('/') ? to : folderOf(path) + "/" + to;
    }
    fail(std::strerror(ELOOP));
    return {};
}

} // namespace

WholeFile::WholeFile(const std::string& path, std::string words)
    : path_(path)
    , words_(std::move(words))
{
    target_ = followLinks(path, [this](const std::string& why) { fail(why); });
    struct stat st {};
    replacing_ = ::stat(target_.c_str(), &st) == 0;
    if (replacing_ && !S_ISREG(st.st_mode))
        fail("it is not a file (a folder, a device or a pipe); choose a file name");
    // Write-protected is write-protected, also for root.
    if (replacing_ && (::access(target_.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0))
        fail("it is write-protected");
    folder_ = folderOf(target_);
    // A name of our own in the target's folder, made only if no file has it: no one can have
    // put a link there. A new file gets the usual permissions (the umask applies); in place of
    // an existing one, the temporary is private until it has that file's owner and permissions.
    std::random_device seed;
    std::mt19937 random(seed());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = ".vosterim-";
        for (int i = 0; i < 8; ++i)
            temporary_ += kLetters[random() % (sizeof kLetters - 1)];
        fd_ = ::open((folder_ + "/" + temporary_).c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing_ ? 0600 : 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        const int error = errno;
        temporary_.clear();
        fail("no file can be made in its folder (" + std::string(std::strerror(error)) + ")");
    }
    if (!replacing_)
        return;
    // The file put in place keeps the owner of the one it replaces, or it is not put there:
    // a colleague's file in a shared folder must not become ours.
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(fd_, st.st_uid, st.st_gid) != 0)
        abandon("it belongs to another user or group, and a file put in its place would not; "
                "save it under another name");
    if (::fchmod(fd_, st.st_mode & 07777) != 0)
        abandon(std::strerror(errno));
}

void WholeFile::abandon(const std::string& why)
{
    ::close(fd_);
    fd_ = -1;
    ::unlink((folder_ + "/" + temporary_).c_str());
    temporary_.clear();
    fail(why);
}

WholeFile::~WholeFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !temporary_.empty())
        ::unlink((folder_ + "/" + temporary_).c_str());
}

void WholeFile::fail(const std::string& why) const
{
    throw AppError(fileMessage(words_, path_) + ": " + why);
}

void WholeFile::write(const char* data, std::size_t size)
{
    // A write that stops short (a disk filling up) goes on with the rest, which then fails
    // with its cause.
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(std::strerror(written < 0 ? errno : ENOSPC));
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void WholeFile::commit()
{
    // A network file system may tell a failed write only at the close.
    const int fd = fd_;
    fd_ = -1;
    // In place of a file, the data is on the disk before the name is: after a power cut the
    // old file or the new one is there, whole.
    if (replacing_ && ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail(std::strerror(error));
    }
    // The descriptor is gone after close() whatever it says; EINTR is no failure.
    if (::close(fd) != 0 && errno != EINTR)
        fail(std::strerror(errno));
    if (::rename((folder_ + "/" + temporary_).c_str(), target_.c_str()) != 0)
        fail(std::strerror(errno));
    committed_ = true;
}

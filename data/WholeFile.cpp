#include "data/WholeFile.h"

#include "core/AppError.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// A descriptor closed at the end of its scope.
class Fd {
public:
    explicit Fd(int fd = -1)
        : fd_(fd)
    {
    }
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

/// Whether the system follows the link `linkStat` found in the folder `folderStat`: in a folder
/// that is sticky and writable by all, only a link of the user's own or of the folder's owner;
/// elsewhere every link. This is the rule of the kernel's protected links, kept whether or not
/// the machine turns it on, so that a link planted in /tmp never leads a save astray.
bool systemFollows(const struct stat& folderStat, const struct stat& linkStat)
{
    const bool shared = (folderStat.st_mode & S_ISVTX) && (folderStat.st_mode & S_IWOTH);
    return !shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == folderStat.st_uid;
}

/// The parts of `path` between slashes, the empty ones left out, added in front of `parts`
/// (which holds the parts still to follow, the next one last).
void pushParts(std::vector<std::string>& parts, std::string_view path)
{
    std::vector<std::string> mine;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start)
            mine.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    parts.insert(parts.end(), mine.rbegin(), mine.rend());
}

} // namespace

WholeFile::WholeFile(const std::string& path, std::string words)
    : path_(path)
    , words_(std::move(words))
{
    if (path.empty())
        fail("the name is empty");
    // A name ending in a slash names a folder, never a file to write.
    if (path.back() == '/')
        fail("it is not a file (a folder, a device or a pipe); choose a file name");

    // Follows the name part by part from a folder held open: the folder where the file goes,
    // and its name there, are what the system would reach, and cannot change under us.
    Fd folder(::open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        fail(std::strerror(errno));
    std::vector<std::string> parts;
    pushParts(parts, path);
    std::string at = path.front() == '/' ? "" : "."; // the folder reached, for the messages
    int links = 0;
    std::string name;
    while (!parts.empty()) {
        std::string part = std::move(parts.back());
        parts.pop_back();
        const bool last = parts.empty();
        struct stat st {};
        if (::fstatat(folder.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && last) {
                name = part; // a new file
                break;
            }
            fail(std::strerror(errno));
        }
        if (S_ISLNK(st.st_mode)) {
            struct stat folderStat {};
            if (::fstat(folder.get(), &folderStat) != 0)
                fail(std::strerror(errno));
            if (!systemFollows(folderStat, st))
                fail(fileMessage("the symbolic link", at + "/" + part) +
                     " lies in a folder that every user may write to and belongs to another "
                     "user; the system would not follow it, and neither is it followed here");
            if (++links > 40)
                fail(std::strerror(ELOOP));
            std::string to(4096, '\0');
            const ssize_t n = ::readlinkat(folder.get(), part.c_str(), to.data(), to.size());
            if (n < 0)
                fail(std::strerror(errno));
            to.resize(static_cast<std::size_t>(n));
            if (to.empty())
                fail(std::strerror(ENOENT));
            if (to.front() == '/') {
                at.clear();
                folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (folder.get() < 0)
                    fail(std::strerror(errno));
            }
            // A link to a folder that ends in a slash still names a file here.
            pushParts(parts, to);
            if (parts.empty())
                fail("it is not a file (a folder, a device or a pipe); choose a file name");
            continue;
        }
        if (last) {
            name = part;
            break;
        }
        if (!S_ISDIR(st.st_mode))
            fail(std::strerror(ENOTDIR));
        Fd next(
            ::openat(folder.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0)
            fail(std::strerror(errno));
        folder.reset(next.release());
        at += "/" + part;
    }
    if (name.empty() || name == "." || name == "..")
        fail("it is not a file (a folder, a device or a pipe); choose a file name");
    name_ = name;

    struct stat st {};
    replacing_ = ::fstatat(folder.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing_ && !S_ISREG(st.st_mode))
        fail("it is not a file (a folder, a device or a pipe); choose a file name");
    // Write-protected is write-protected, also for root.
    if (replacing_ && (::faccessat(folder.get(), name_.c_str(), W_OK, AT_EACCESS) != 0 ||
                       (st.st_mode & 0222) == 0))
        fail("it is write-protected");
    owner_ = ::geteuid();
    group_ = ::getegid();

    // A name of our own in the target's folder, made only if no file has it: no one can have
    // put a link there. A new file gets the usual permissions (the umask applies); in place of
    // an existing one, the temporary is private until commit() gives it that file's owner and
    // permissions.
    std::random_device seed;
    std::mt19937 random(seed());
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = ".vosterim-";
        for (int i = 0; i < 8; ++i)
            temporary_ += kLetters[random() % (sizeof kLetters - 1)];
        fd_ =
            ::openat(folder.get(), temporary_.c_str(),
                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, replacing_ ? 0600 : 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        const int error = errno;
        temporary_.clear();
        fail("no file can be made in its folder (" + std::string(std::strerror(error)) + ")");
    }
    folderFd_ = folder.release();
    if (!replacing_)
        return;
    // The file put in place keeps the owner of the one it replaces, or it is not put there: a
    // colleague's file in a shared folder must not become ours. Tried now, on the temporary,
    // which then becomes ours again until it is complete (no one else may touch it meanwhile).
    mode_ = st.st_mode & 0777;
    if (st.st_uid != owner_ || st.st_gid != group_) {
        if (::fchown(fd_, st.st_uid, st.st_gid) == 0) {
            owner_ = st.st_uid;
            group_ = st.st_gid;
        } else if (st.st_uid == owner_) {
            // The user's own file in a group the user is not in: the new one is in the user's
            // group, which does not get the old group's rights.
            mode_ &= ~static_cast<mode_t>(070);
        } else {
            abandon("it belongs to another user, and a file put in its place would be yours; "
                    "save it under another name");
        }
        if (::fchown(fd_, ::geteuid(), ::getegid()) != 0)
            abandon(std::strerror(errno));
    }
}

void WholeFile::abandon(const std::string& why)
{
    ::close(fd_);
    fd_ = -1;
    ::unlinkat(folderFd_, temporary_.c_str(), 0);
    temporary_.clear();
    ::close(folderFd_);
    folderFd_ = -1;
    fail(why);
}

WholeFile::~WholeFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !temporary_.empty() && folderFd_ >= 0)
        ::unlinkat(folderFd_, temporary_.c_str(), 0);
    if (folderFd_ >= 0)
        ::close(folderFd_);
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
    const int fd = fd_;
    fd_ = -1;
    const auto failClosing = [&](int error) {
        ::close(fd);
        fail(std::strerror(error));
    };
    if (replacing_) {
        // The owner, group and permissions of the file it replaces, now that it is complete.
        if ((owner_ != ::geteuid() || group_ != ::getegid()) && ::fchown(fd, owner_, group_) != 0)
            failClosing(errno);
        if (::fchmod(fd, mode_) != 0)
            failClosing(errno);
        // The data is on the disk before the name is: after a power cut the old file or the
        // new one is there, whole.
        if (::fsync(fd) != 0)
            failClosing(errno);
    }
    // A network file system may tell a failed write only at the close; the descriptor is gone
    // after close() whatever it says, and EINTR is no failure.
    if (::close(fd) != 0 && errno != EINTR)
        fail(std::strerror(errno));
    if (::renameat(folderFd_, temporary_.c_str(), folderFd_, name_.c_str()) != 0)
        fail(std::strerror(errno));
    committed_ = true;
}

#include "colour/LegendInstall.h"

#include "colour/Legend.h"
#include "core/AppError.h"
#include "core/SharedState.h"
#include "data/OpenFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// A descriptor closed at the end of its scope, or earlier by closeChecked().
class Fd {
public:
    explicit Fd(int fd = -1)
        : fd_(fd)
    {
    }
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    /// Closes now; false when the close reports a write error.
    bool closeChecked()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

/// The file a path names once its symbolic links are followed (also a link whose file does
/// not exist yet); the path itself when it is no link.
fs::path followLinks(fs::path path)
{
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        const fs::path to = fs::read_symlink(path, ec);
        if (ec)
            break;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path;
}

/// Creates a new temporary file in `folder`, readable and writable as the umask allows for a
/// new file; -1 when none can be made.
int createTemporary(const fs::path& folder, std::string& name)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = (folder / (".vosterim-legend-" + std::to_string(random()))).string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

void InstallLegendFile(const std::string& source, const std::string& target,
                       const std::vector<std::string>& inputs)
{
    std::error_code ec;
    if (fs::equivalent(source, target, ec) && !ec) {
        // One file under two names: copying it onto itself would empty it. It is still read,
        // so that an error in it is told now.
        SharedState scratch;
        ReadLegendFileAt(scratch, source);
        return;
    }
    for (const std::string& input : inputs) {
        if (!input.empty() && fs::equivalent(input, target, ec) && !ec)
            throw AppError(fileMessage("Unable to create file", target) + ": it is " +
                           fileMessage("the input file", input) +
                           " of this run; the legend is not copied over it");
    }

    const OpenedFile opened = OpenRegularFile(source);
    Fd in(opened.fd);
    if (in.get() < 0)
        throw AppError(fileMessage("Unable to open file", source) +
                       (opened.reason.empty() ? "" : ": " + opened.reason));

    // A legend with an error is reported against itself, the file the user wrote, and the
    // legend in place stays as it was.
    {
        SharedState scratch;
        ReadLegendFileAt(scratch, source);
    }

    // A link is followed: the file it names is replaced, the link stays.
    const fs::path real = followLinks(fs::path(target));
    std::error_code linkError;
    if (fs::is_symlink(fs::symlink_status(real, linkError)))
        throw AppError(fileMessage("Unable to create file", target) +
                       ": its symbolic links lead round in a loop");
    const fs::path folder = real.has_parent_path() ? real.parent_path() : fs::path(".");
    struct stat existing {};
    const bool exists = ::stat(real.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        throw AppError(fileMessage("Unable to create file", target) + ": it is not a file");
    if (exists && ::access(real.c_str(), W_OK) != 0)
        throw AppError(fileMessage("Unable to create file", target) + ": " + std::strerror(errno));

    std::string temp;
    Fd out(createTemporary(folder, temp));
    if (out.get() < 0)
        throw AppError(fileMessage("Unable to create file", target) + ": " + std::strerror(errno));
    bool installed = false;
    struct RemoveTemp {
        const std::string& path;
        const bool& done;
        ~RemoveTemp()
        {
            if (!done)
                ::unlink(path.c_str());
        }
    } removeTemp{temp, installed};

    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw AppError(fileMessage("Unable to open file", source) + ": " +
                           std::strerror(errno));
        if (n == 0)
            break;
        if (!writeAll(out.get(), buffer.data(), static_cast<std::size_t>(n)))
            throw AppError(fileMessage("Unable to write to file", target) + ": " +
                           std::strerror(errno));
    }
    // The legend replaced keeps its permissions (not set-user or set-group bits, which would
    // now belong to whoever runs the program); a new one has those of any new file.
    if (exists)
        ::fchmod(out.get(), existing.st_mode & 0777);
    const bool synced = ::fsync(out.get()) == 0;
    const int syncError = errno;
    if (!out.closeChecked() || !synced)
        throw AppError(fileMessage("Unable to write to file", target) + ": " +
                       std::strerror(synced ? errno : syncError));
    if (::rename(temp.c_str(), real.c_str()) != 0)
        throw AppError(fileMessage("Unable to create file", target) + ": " + std::strerror(errno));
    installed = true;
}

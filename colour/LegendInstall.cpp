#include "colour/LegendInstall.h"

#include "core/AppError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// Closes a descriptor at the end of its scope.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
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

} // namespace

void InstallLegendFile(const std::string& source, const std::string& target)
{
    std::error_code ec;
    if (fs::equivalent(source, target, ec) && !ec)
        return; // one file under two names: copying it onto itself would empty it

    Fd in;
    in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw AppError(fileMessage("Unable to open file", source));

    const fs::path targetPath(target);
    const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
    std::string temp = (folder / (".vosterim-legend-XXXXXX")).string();
    Fd out;
    out.fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out.fd < 0)
        throw AppError(fileMessage("Unable to create file", target));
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
        const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw AppError(fileMessage("Unable to open file", source) + ": " +
                           std::strerror(errno));
        if (n == 0)
            break;
        if (!writeAll(out.fd, buffer.data(), static_cast<std::size_t>(n)))
            throw AppError(fileMessage("Unable to write to file", target));
    }
    // The copy takes the usual permissions of a new file, not the temporary file's private ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(out.fd, 0666 & ~mask);
    if (::fsync(out.fd) != 0 || ::close(out.fd) != 0) {
        out.fd = -1;
        throw AppError(fileMessage("Unable to write to file", target));
    }
    out.fd = -1;
    if (::rename(temp.c_str(), target.c_str()) != 0)
        throw AppError(fileMessage("Unable to create file", target) + ": " + std::strerror(errno));
    installed = true;
}

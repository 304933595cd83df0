#include "colour/LegendInstall.h"

#include "colour/Legend.h"
#include "core/AppError.h"
#include "core/ClassLegend.h"
#include "data/OpenFile.h"
#include "data/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

void InstallLegendFile(const std::string& source, const std::string& target,
                       const std::vector<std::string>& inputs)
{
    std::error_code ec;
    if (fs::equivalent(source, target, ec) && !ec) {
        // One file under two names: copying it onto itself would empty it. It is still read,
        // so that an error in it is told now.
        ClassLegend scratch;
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
    if (opened.fd < 0)
        throw AppError(fileMessage("Unable to open file", source) +
                       (opened.reason.empty() ? "" : ": " + opened.reason));
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeSource{opened.fd};

    // A legend with an error is reported against itself, the file the user wrote, and the
    // legend in place stays as it was.
    {
        ClassLegend scratch;
        ReadLegendFileAt(scratch, source);
    }

    // Written as every file the program writes: whole or not at all, through a link only where
    // the system would follow it, keeping the owner and permissions of the legend it replaces,
    // never over a write-protected one.
    WholeFile out(target, "Unable to create file");
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(opened.fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw AppError(fileMessage("Unable to open file", source) + ": " +
                           std::strerror(errno));
        if (n == 0)
            break;
        out.write(buffer.data(), static_cast<std::size_t>(n));
    }
    out.commit();
}

bool SameContent(const std::string& a, const std::string& b)
{
    const OpenedFile first = OpenRegularFile(a);
    const OpenedFile second = OpenRegularFile(b);
    const struct Closer {
        int fd1, fd2;
        ~Closer()
        {
            if (fd1 >= 0)
                ::close(fd1);
            if (fd2 >= 0)
                ::close(fd2);
        }
    } closing{first.fd, second.fd};
    if (first.fd < 0 || second.fd < 0)
        return false;
    std::vector<char> one(1 << 16), two(1 << 16);
    for (;;) {
        const ssize_t n = ::read(first.fd, one.data(), one.size());
        if (n < 0)
            return false;
        // The same count from the other, however the reads fall.
        ssize_t m = 0;
        while (m < n) {
            const ssize_t got = ::read(second.fd, two.data() + m, static_cast<std::size_t>(n - m));
            if (got <= 0)
                return false;
            m += got;
        }
        if (n == 0) {
            char extra;
            return ::read(second.fd, &extra, 1) == 0;
        }
        if (std::memcmp(one.data(), two.data(), static_cast<std::size_t>(n)) != 0)
            return false;
    }
}

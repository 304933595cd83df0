// The yardstick of the launch benchmark: a bare single-threaded program that reads a file and
// converts every blank-separated token with std::from_chars, nothing else. Prints the count
// and the sum of the numbers, so that no conversion can be left out.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_from_chars FILE\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<char> buffer(1 << 16);
    std::size_t kept = 0;
    long long count = 0;
    double sum = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data() + kept, buffer.size() - kept);
        if (n < 0)
            return 1;
        const std::size_t filled = kept + static_cast<std::size_t>(n);
        const char* p = buffer.data();
        const char* end = p + filled;
        // A token cut by the end of the buffer waits for the next read, unless the file ended.
        const char* stop = end;
        if (n > 0)
            while (stop > p && static_cast<unsigned char>(stop[-1]) > 32)
                --stop;
        while (p < stop) {
            while (p < stop && static_cast<unsigned char>(*p) <= 32)
                ++p;
            const char* q = p;
            while (q<stop&& static_cast<unsigned char>(*q)> 32)
                ++q;
            if (q > p) {
                double value;
                const auto [ptr, ec] = std::from_chars(p, q, value);
                if (ec == std::errc() && ptr == q) {
                    sum += value;
                    ++count;
                }
            }
            p = q;
        }
        kept = static_cast<std::size_t>(end - stop);
        std::memmove(buffer.data(), stop, kept);
        if (n == 0)
            break;
    }
    ::close(fd);
    std::printf("%lld numbers, sum %.6g\n", count, sum);
    return 0;
}

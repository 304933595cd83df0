#pragma once

#include <cstddef>
#include <string>

/// A file the program writes (an image, a drawing, an animation) that appears whole or not at
/// all: the bytes go to a temporary file in the target's folder, which takes the target's
/// place at commit(). Through a link the file it names is written, keeping its owner and
/// permissions (a file whose owner cannot be kept is refused); a link is followed only where
/// the system would follow it: in a folder that is sticky and writable by all (/tmp), only a
/// link of the user's own or of the folder's owner, never one another user planted there. A
/// write-protected file is refused, also for root, as is anything but a file (a folder, a
/// device, a pipe), which would otherwise be replaced by one. Names are bytes: a name need not
/// be UTF-8. Every failure throws AppError naming the file and its cause.
/// The one writer of every file the programs write.
class WholeFile {
public:
    /// `words` begin every message of a failure ("Unable to write to file").
    explicit WholeFile(const std::string& path, std::string words = "Unable to write to file");
    /// Without commit(), nothing is left.
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    void write(const char* data, std::size_t size);
    /// Any run of bytes with data() and size() (std::string, QByteArray).
    template <class Bytes>
    void write(const Bytes& bytes)
    {
        write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(bytes.size()));
    }
    /// Puts the file in place of the target.
    void commit();

    /// The folder the file is made in, and the temporary file's name there (short, ASCII), for
    /// a program that writes the file by its name instead (ffmpeg).
    const std::string& folder() const { return folder_; }
    const std::string& temporaryName() const { return temporary_; }

private:
    [[noreturn]] void fail(const std::string& why) const;
    /// Removes the temporary file and fails.
    [[noreturn]] void abandon(const std::string& why);

    std::string path_;   ///< as given, for the messages
    std::string words_;
    std::string target_; ///< the file written: the path, or what its links lead to
    std::string folder_;
    std::string temporary_;
    int fd_ = -1;
    bool replacing_ = false; ///< a file stands at the target
    bool committed_ = false;
};

#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

/// The one writer of every file the programs write (an image, a drawing, an animation, the
/// legend copy): the file appears whole or not at all. The bytes go to a temporary file of our
/// own beside the target, which takes the target's place at commit().
///
/// The name is followed one part at a time, every folder held open while the next part is
/// looked up, so that nothing can be swapped in between. A symbolic link (of a folder or of
/// the file) is followed only where the system would follow it: in a folder that is sticky and
/// writable by all (/tmp), only a link of the user's own or of the folder's owner, never one
/// another user planted there; this holds whether or not the machine turns that rule on.
/// Through a link the file it names is written.
///
/// A file that is replaced keeps its owner and permissions (set-user and set-group bits
/// aside): one whose owner cannot be kept is refused; when only its group cannot be (a file of
/// the user's own in a group the user is not in), the new file takes the user's group without
/// the group's permissions. A write-protected file is refused, also for root, as is anything
/// but a file (a folder, a device, a pipe), which would otherwise be replaced by one. The
/// temporary file stays the user's own, and private when it replaces a file, until commit().
/// Names are bytes: a name need not be UTF-8. Every failure throws AppError naming the file
/// and its cause.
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
    template <class Bytes> void write(const Bytes& bytes)
    {
        write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(bytes.size()));
    }
    /// Puts the file in place of the target.
    void commit();

    /// The open temporary file, for a program that writes it itself (ffmpeg, through
    /// /proc/self/fd/N in its own process): never by a name, which someone could replace.
    int descriptor() const { return fd_; }

private:
    [[noreturn]] void fail(const std::string& why) const;
    /// Removes the temporary file, lets go of the folder and fails (in the constructor).
    [[noreturn]] void abandon(const std::string& why);

    std::string path_; ///< as given, for the messages
    std::string words_;
    int folderFd_ = -1;     ///< the folder the target lies in, once its links are followed
    std::string name_;      ///< the target's name in that folder
    std::string temporary_; ///< the temporary file's name there
    int fd_ = -1;
    bool replacing_ = false; ///< a file stands at the target
    uid_t owner_ = 0;        ///< the owner and group the file put in place takes
    gid_t group_ = 0;
    mode_t mode_ = 0; ///< and its permissions (replacing only)
    bool committed_ = false;
};

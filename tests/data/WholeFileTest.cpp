#include "data/WholeFile.h"

#include "core/AppError.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// Every name under `folder` that starts with ".vosterim-", at any depth.
std::vector<std::string> leftovers(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".vosterim-"))
            found.push_back(entry.path().string());
    return found;
}

/// Writes `bytes` whole to `path`; the error's message, or empty.
std::string save(const std::string& path, const std::string& bytes)
{
    try {
        WholeFile file(path);
        file.write(bytes.data(), bytes.size());
        file.commit();
    } catch (const AppError& e) {
        return e.what();
    }
    return {};
}

mode_t modeOf(const fs::path& file)
{
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return st.st_mode & 07777;
}

/// Sets the working folder for its life.
class InFolder {
public:
    explicit InFolder(const fs::path& folder)
        : before_(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(before_); }

private:
    fs::path before_;
};

// The bytes land in the file the name leads to: through links with relative targets in other
// folders, chains of them, dangling ones, names without a folder and names in bytes. The links
// stay links, and nothing hidden is left.
TEST(WholeFile, BytesLandWhereTheNameLeads)
{
    const struct {
        const char* what;
        std::function<void(const fs::path& dir)> make;
        const char* name;    ///< given, relative to the working folder (the test's folder)
        const char* written; ///< where the bytes must be found
        const char* link;    ///< a link that must still be one, or nullptr
    } cases[] = {
        {"a new file", [](const fs::path&) {}, "new.png", "new.png", nullptr},
        {"a file in a folder", [](const fs::path& d) { fs::create_directory(d / "a"); },
         "a/new.png", "a/new.png", nullptr},
        {"a relative link to a file in another folder",
         [](const fs::path& d) {
             fs::create_directories(d / "a");
             fs::create_directories(d / "b");
             std::ofstream(d / "b/real.png") << "old";
             fs::create_symlink("../b/real.png", d / "a/link.png");
         },
         "a/link.png", "b/real.png", "a/link.png"},
        {"a dangling relative link into another folder",
         [](const fs::path& d) {
             fs::create_directories(d / "a");
             fs::create_directories(d / "b");
             fs::create_symlink("../b/none.png", d / "a/link.png");
         },
         "a/link.png", "b/none.png", "a/link.png"},
        {"a chain of relative links through two folders",
         [](const fs::path& d) {
             fs::create_directories(d / "a");
             fs::create_directories(d / "b/c");
             fs::create_symlink("../b/l2", d / "a/l1");
             fs::create_symlink("c/real.png", d / "b/l2");
         },
         "a/l1", "b/c/real.png", "b/l2"},
        {"a link reached through a linked folder",
         [](const fs::path& d) {
             fs::create_directories(d / "x/y/a");
             fs::create_directory_symlink("x/y/a", d / "linked");
             fs::create_symlink("../real.png", d / "x/y/a/link.png");
         },
         "linked/link.png", "x/y/real.png", "x/y/a/link.png"},
        {"a name not in UTF-8", [](const fs::path&) {}, "caf\xe9\xff.png", "caf\xe9\xff.png",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        c.make(folder.path());
        {
            const InFolder in(folder.path());
            EXPECT_EQ(save(c.name, "new bytes"), "");
        }
        EXPECT_EQ(contentOf(folder.path() / c.written), "new bytes");
        if (c.link) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder.path() / c.link)));
        }
        EXPECT_EQ(leftovers(folder.path()), std::vector<std::string>{});
    }
}

// What is not a file to write is refused, stays as it was, and nothing hidden is left.
TEST(WholeFile, RefusesWhatIsNotAFileAndLeavesItAlone)
{
    const struct {
        const char* what;
        std::function<std::string(const fs::path& dir)> make; ///< returns the name to write
        std::function<bool(const fs::path& dir)> unchanged;
    } cases[] = {
        {"a folder",
         [](const fs::path& d) {
             fs::create_directory(d / "f.png");
             return (d / "f.png").string();
         },
         [](const fs::path& d) { return fs::is_directory(fs::symlink_status(d / "f.png")); }},
        {"a pipe",
         [](const fs::path& d) {
             EXPECT_EQ(::mkfifo((d / "p.png").c_str(), 0644), 0);
             return (d / "p.png").string();
         },
         [](const fs::path& d) { return fs::is_fifo(fs::symlink_status(d / "p.png")); }},
        {"a link to a device",
         [](const fs::path& d) {
             fs::create_symlink("/dev/null", d / "n.png");
             return (d / "n.png").string();
         },
         [](const fs::path& d) { return fs::is_symlink(fs::symlink_status(d / "n.png")); }},
        {"a loop of links",
         [](const fs::path& d) {
             fs::create_symlink("b.png", d / "a.png");
             fs::create_symlink("a.png", d / "b.png");
             return (d / "a.png").string();
         },
         [](const fs::path& d) { return fs::is_symlink(fs::symlink_status(d / "a.png")); }},
        {"the root folder", [](const fs::path&) { return std::string("/"); },
         [](const fs::path&) { return fs::is_directory("/"); }},
        {"a write-protected file (also for root)",
         [](const fs::path& d) {
             std::ofstream(d / "kept.png") << "old";
             fs::permissions(d / "kept.png", fs::perms::owner_read);
             return (d / "kept.png").string();
         },
         [](const fs::path& d) { return contentOf(d / "kept.png") == "old"; }},
        {"a name ending in a slash",
         [](const fs::path& d) {
             std::ofstream(d / "file.png") << "old";
             return (d / "file.png").string() + "/";
         },
         [](const fs::path& d) { return contentOf(d / "file.png") == "old"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string name = c.make(folder.path());
        EXPECT_NE(save(name, "new bytes"), "");
        EXPECT_TRUE(c.unchanged(folder.path()));
        EXPECT_EQ(leftovers(folder.path()), std::vector<std::string>{});
    }
}

// A new file takes the mode any new file takes under the umask; a file written over keeps its
// own, whatever the umask.
TEST(WholeFile, ModesUnderTheUmask)
{
    const struct {
        mode_t umask;
        mode_t existing; ///< 0: no file yet
        mode_t expected;
    } cases[] = {
        {022, 0, 0644}, {077, 0, 0600}, {022, 0600, 0600}, {077, 0664, 0664}, {022, 0640, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.umask) + " " + std::to_string(c.existing));
        TempFolder folder;
        const fs::path file = folder.path() / "f.png";
        if (c.existing) {
            std::ofstream(file) << "old";
            ::chmod(file.c_str(), c.existing);
        }
        const mode_t before = ::umask(c.umask);
        const std::string error = save(file.string(), "new");
        ::umask(before);
        EXPECT_EQ(error, "");
        EXPECT_EQ(modeOf(file), c.expected);
    }
}

// Whatever fails after the temporary file is made (a write past a limit, a rename that cannot
// be done, no commit at all), the file that was there stays as it was and nothing is left.
TEST(WholeFile, AFailureLeavesTheOldFileAndNothingElse)
{
    const struct {
        const char* what;
        std::function<void(WholeFile& file, const fs::path& target)> act;
    } cases[] = {
        {"no commit", [](WholeFile& file, const fs::path&) { file.write("new", 3); }},
        {"an exception before the commit",
         [](WholeFile& file, const fs::path&) {
             file.write("new", 3);
             throw AppError("drawing failed");
         }},
        {"a write past the file size limit",
         [](WholeFile& file, const fs::path&) {
             ::signal(SIGXFSZ, SIG_IGN);
             struct rlimit before {};
             ::getrlimit(RLIMIT_FSIZE, &before);
             const struct rlimit limit {
                 1000, before.rlim_max
             };
             ::setrlimit(RLIMIT_FSIZE, &limit);
             const std::string big(5000, 'n');
             try {
                 file.write(big.data(), big.size());
             } catch (...) {
                 ::setrlimit(RLIMIT_FSIZE, &before);
                 throw;
             }
             ::setrlimit(RLIMIT_FSIZE, &before);
             file.commit();
         }},
        {"a rename that fails (a folder took the name meanwhile)",
         [](WholeFile& file, const fs::path& target) {
             file.write("new", 3);
             fs::remove(target);
             fs::create_directory(target);
             std::ofstream(target / "inside") << "x";
             file.commit();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const fs::path target = folder.path() / "f.png";
        std::ofstream(target) << "old";
        bool threw = false;
        try {
            WholeFile file(target.string());
            c.act(file, target);
        } catch (const AppError&) {
            threw = true;
        }
        if (std::string(c.what) != "no commit") {
            EXPECT_TRUE(threw);
        }
        if (fs::is_regular_file(target)) {
            EXPECT_EQ(contentOf(target), "old");
        }
        EXPECT_EQ(leftovers(folder.path()), std::vector<std::string>{});
    }
}

// Two threads writing files side by side into one folder, many times over: each file whole,
// nothing left.
TEST(WholeFile, TwoWritersInOneFolder)
{
    TempFolder folder;
    std::atomic<int> failures = 0;
    const auto writeMany = [&](const std::string& name, char fill) {
        for (int i = 0; i < 200; ++i)
            if (!save((folder.path() / name).string(), std::string(10000 + i, fill)).empty())
                ++failures;
    };
    std::thread other(writeMany, "a.png", 'a');
    writeMany("b.png", 'b');
    other.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(contentOf(folder.path() / "a.png"), std::string(10199, 'a'));
    EXPECT_EQ(contentOf(folder.path() / "b.png"), std::string(10199, 'b'));
    EXPECT_EQ(leftovers(folder.path()), std::vector<std::string>{});
}

// A link to a file on another file system (a small one, which fills up): the file there is
// written, beside itself; when it cannot be written whole, it stays as it was. Needs root to
// mount the file system (skipped otherwise).
TEST(WholeFile, ALinkToAnotherFileSystem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a file system";
    TempFolder folder;
    const fs::path mnt = folder.path() / "small";
    fs::create_directory(mnt);
    if (std::system(("mount -t tmpfs -o size=64k tmpfs '" + mnt.string() + "'").c_str()) != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    std::ofstream(mnt / "real.png") << "old";
    fs::create_symlink("small/real.png", folder.path() / "link.png");
    const std::string link = (folder.path() / "link.png").string();
    EXPECT_EQ(save(link, "new"), "");
    EXPECT_EQ(contentOf(mnt / "real.png"), "new");
    const std::string tooBig(200 * 1024, 'x');
    EXPECT_NE(save(link, tooBig).find("No space left"), std::string::npos);
    EXPECT_EQ(contentOf(mnt / "real.png"), "new");
    EXPECT_EQ(leftovers(folder.path()), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    std::system(("umount '" + mnt.string() + "'").c_str());
}

// A file the user may not write is refused; one the user may write is written, and stays one
// its owner may write: a group-writable file in a shared folder, saved by another member of
// the group, must not become the saver's with the owner locked out. Needs root to set up
// (skipped otherwise); the saving is done as the user nobody.
TEST(WholeFile, AnotherUsersFileStaysTheirs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of two users";
    TempFolder folder;
    const fs::path shared = folder.path() / "shared";
    fs::create_directory(shared);
    ::chmod(folder.path().c_str(), 0755);
    ::chown(shared.c_str(), 4242, 65534);
    ::chmod(shared.c_str(), 0775); // the group's folder
    const struct {
        const char* name;
        mode_t mode;
        bool written; ///< whether nobody saves it
    } cases[] = {{"readonly.png", 0644, false}, {"groupfile.png", 0664, false}};
    for (const auto& c : cases) {
        const fs::path file = shared / c.name;
        std::ofstream(file) << "old";
        ::chown(file.c_str(), 4242, 65534);
        ::chmod(file.c_str(), c.mode);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        int bad = 0;
        for (const auto& c : cases)
            bad += save((shared / c.name).string(), "new").empty() != c.written;
        ::_exit(bad);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contentOf(shared / "readonly.png"), "old");
    // Writable by the group, but a file put in its place would be nobody's: refused, so that
    // its owner keeps it.
    EXPECT_EQ(contentOf(shared / "groupfile.png"), "old");
    struct stat st {};
    ASSERT_EQ(::stat((shared / "groupfile.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u) << "the owner is locked out of their own file";
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(leftovers(folder.path()), std::vector<std::string>{});
}

/// Runs `work` as the user `uid` (root: in this process; another user: in a child process
/// that takes that user's ids) and returns what it returns, or "(could not run)".
std::string asUser(uid_t uid, const std::function<std::string()>& work)
{
    if (uid == ::geteuid())
        return work();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "(could not run)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        const std::string said = work();
        const ssize_t n = ::write(pipeFds[1], said.data(), said.size());
        ::_exit(n == static_cast<ssize_t>(said.size()) ? 0 : 3);
    }
    ::close(pipeFds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "(could not run)";
}

// In a folder every user may write to and that is sticky (/tmp), a link is followed only when
// it is the writer's own or the folder owner's, as the system's protected links have it: a
// link another user planted there ("anim.gif -> ~bob/thesis.txt") must not make bob's save
// replace his thesis. Elsewhere every link is followed. Tried as root and as nobody, each the
// owner of the file the link names. Needs root to give links their owners.
TEST(WholeFile, LinksInASharedFolderAsTheSystemFollowsThem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make links of other users";
    constexpr uid_t kNobody = 65534, kMallory = 4243, kRoot = 0;
    const struct {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner, linkOwner, writer;
        bool followed;
        bool linkedFolder = false; ///< the link names the folder, not the file
    } cases[] = {
        {"another user's link to a folder in /tmp, root writes", 01777, kRoot, kMallory, kRoot,
         false, true},
        {"another user's link to a folder in /tmp, nobody writes", 01777, kRoot, kMallory, kNobody,
         false, true},
        {"nobody's own link to a folder in /tmp", 01777, kRoot, kNobody, kNobody, true, true},
        {"another user's link in /tmp, root writes", 01777, kRoot, kMallory, kRoot, false},
        {"another user's link in /tmp, nobody writes", 01777, kRoot, kMallory, kNobody, false},
        {"nobody's link in /tmp, root writes", 01777, kRoot, kNobody, kRoot, false},
        {"nobody's own link in /tmp", 01777, kRoot, kNobody, kNobody, true},
        {"the folder owner's link", 01777, kMallory, kMallory, kNobody, true},
        {"root's link in root's shared folder", 01777, kRoot, kRoot, kNobody, true},
        {"another user's link in a folder that is not sticky", 0777, kRoot, kMallory, kNobody,
         true},
        {"another user's link in a sticky folder only its owner writes", 01755, kMallory, kMallory,
         kRoot, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        ::chmod(folder.path().c_str(), 0755);
        const fs::path home = folder.path() / "home", shared = folder.path() / "shared";
        fs::create_directory(home);
        ::chown(home.c_str(), c.writer, c.writer);
        const fs::path thesis = home / "thesis.txt";
        std::ofstream(thesis) << "thesis";
        ::chown(thesis.c_str(), c.writer, c.writer);
        fs::create_directory(shared);
        ::chown(shared.c_str(), c.folderOwner, c.folderOwner);
        ::chmod(shared.c_str(), c.folderMode);
        // "shared/anim.gif -> home/thesis.txt", or "shared/out -> home" and
        // "shared/out/thesis.txt".
        const fs::path link = shared / (c.linkedFolder ? "out" : "anim.gif");
        fs::create_symlink(c.linkedFolder ? home : thesis, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        const fs::path named = c.linkedFolder ? link / "thesis.txt" : link;
        const std::string error = asUser(c.writer, [&] { return save(named.string(), "new"); });
        if (c.followed) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(contentOf(thesis), "new");
        } else {
            EXPECT_NE(error.find("the symbolic link \"" + link.string() + "\""), std::string::npos)
                << error;
            EXPECT_EQ(contentOf(thesis), "thesis");
        }
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
        EXPECT_EQ(leftovers(folder.path()), std::vector<std::string>{});
    }
}

// While it is written, the temporary file is the writer's own (private when it replaces a
// file), so that no one else can remove it, link it elsewhere or write into it; only the
// complete file takes the owner, group and permissions of the file it replaces. Needs root to
// make a file of another user.
TEST(WholeFile, TheTemporaryIsOursUntilItIsComplete)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of other users";
    TempFolder folder;
    const fs::path theirs = folder.path() / "theirs.png";
    std::ofstream(theirs) << "old";
    ::chown(theirs.c_str(), 65534, 65534);
    ::chmod(theirs.c_str(), 0664);
    WholeFile file(theirs.string());
    struct stat st {};
    ASSERT_EQ(::fstat(file.descriptor(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    file.write(std::string("new"));
    file.commit();
    ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(contentOf(theirs), "new");
}

// A file of the user's own in a group the user is not in (after "sudo cp" and "chown me") is
// written: it stays the user's, in the user's group, without the old group's permissions.
// Tried as nobody; needs root to set up.
TEST(WholeFile, AnOwnFileInAnotherGroupIsWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of other users";
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0777);
    const fs::path mine = folder.path() / "mine.png";
    std::ofstream(mine) << "old";
    ::chown(mine.c_str(), 65534, 0);
    ::chmod(mine.c_str(), 0664);
    EXPECT_EQ(asUser(65534, [&] { return save(mine.string(), "new"); }), "");
    EXPECT_EQ(contentOf(mine), "new");
    struct stat st {};
    ASSERT_EQ(::stat(mine.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(leftovers(folder.path()), std::vector<std::string>{});
}

} // namespace

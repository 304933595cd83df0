#include "colour/LegendInstall.h"
#include "core/AppError.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

int openDescriptors()
{
    return static_cast<int>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

/// Names in the folder that are not `keep`: temporary files left behind.
std::vector<std::string> leftovers(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".vosterim", 0) == 0)
            names.push_back(e.path().filename().string());
    return names;
}

std::string installError(const std::string& source, const std::string& target,
                         const std::vector<std::string>& dataFiles = {})
{
    try {
        InstallLegendFile(source, target, dataFiles);
    } catch (const AppError& e) {
        return e.what();
    }
    return {};
}

class LegendInstall : public testing::Test {
protected:
    LegendInstall()
    {
        source = folder.write("classes.leg", "1\n1 0 10 255 x\n");
        descriptors = openDescriptors();
    }
    ~LegendInstall() override
    {
        EXPECT_EQ(openDescriptors(), descriptors) << "a descriptor was left open";
        EXPECT_TRUE(leftovers(folder.path()).empty());
    }
    TempFolder folder;
    std::string source;
    int descriptors = 0;
};

TEST_F(LegendInstall, ReplacedLegendKeepsItsModeAndTheUmaskIsLeftAlone)
{
    const std::string target = folder.write("site1.leg", "old");
    ::chmod(target.c_str(), 0640);
    const mode_t before = ::umask(0027);
    InstallLegendFile(source, target);
    const mode_t after = ::umask(before);
    EXPECT_EQ(after, 0027u);
    EXPECT_EQ(read(target), read(source));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A new legend takes the mode of any new file under the umask.
    const std::string fresh = (folder.path() / "site2.leg").string();
    const mode_t saved = ::umask(0022);
    InstallLegendFile(source, fresh);
    ::umask(saved);
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(LegendInstall, LinkIsFollowedAndStaysALink)
{
    fs::create_directory(folder.path() / "store");
    const std::string real = folder.write("store/site1.leg", "old");
    fs::create_symlink("store/site1.leg", folder.path() / "site1.leg");
    InstallLegendFile(source, (folder.path() / "site1.leg").string());
    EXPECT_TRUE(fs::is_symlink(folder.path() / "site1.leg"));
    EXPECT_EQ(read(real), read(source));
    EXPECT_TRUE(leftovers(folder.path() / "store").empty());
    // A link to a file not there yet: the file is made where the link points.
    fs::create_symlink("store/new.leg", folder.path() / "new.leg");
    InstallLegendFile(source, (folder.path() / "new.leg").string());
    EXPECT_TRUE(fs::is_symlink(folder.path() / "new.leg"));
    EXPECT_EQ(read(folder.path() / "store" / "new.leg"), read(source));
}

// The legend target is a data file of the run (its name ends in "leg", or data file 2 has
// that name): refused, nothing written.
TEST_F(LegendInstall, DataFilesOfTheRunAreNeverWritten)
{
    const std::string data1 = folder.write("run.leg", "3 (UNITS: %)\n1\n50\n1 2 3\n");
    fs::create_symlink("run.leg", folder.path() / "alias.leg");
    const struct {
        std::string target;
        std::vector<std::string> dataFiles;
        const char* which;
    } cases[] = {
        {data1, {data1, ""}, "data file 1"},
        {(folder.path() / "alias.leg").string(), {data1}, "a link to data file 1"},
        {(folder.path() / "." / "run.leg").string(), {"", data1}, "data file 2"},
    };
    for (const auto& c : cases) {
        const std::string error = installError(source, c.target, c.dataFiles);
        EXPECT_EQ(error.rfind("Unable to create file \"" + c.target + "\"", 0), 0u) << error;
        EXPECT_NE(error.find("it is the input file \"" + data1 + "\""), std::string::npos)
            << c.which << ": " << error;
        EXPECT_EQ(read(data1), "3 (UNITS: %)\n1\n50\n1 2 3\n");
    }
}

// The batch file and the climate file are inputs too; a link that leads round in a loop is
// not replaced by a file.
TEST_F(LegendInstall, OtherInputsAndLinkLoops)
{
    const std::string batch = folder.write("TDGraphBatch.txt", "1\na.asg\ndefine\nc.leg\ngraphs\n");
    fs::create_symlink("TDGraphBatch.txt", folder.path() / "a.leg");
    std::string error = installError(source, (folder.path() / "a.leg").string(), {batch});
    EXPECT_NE(error.find("it is the input file"), std::string::npos) << error;
    EXPECT_EQ(read(batch), "1\na.asg\ndefine\nc.leg\ngraphs\n");

    fs::create_symlink("loop.leg", folder.path() / "loop.leg");
    error = installError(source, (folder.path() / "loop.leg").string());
    EXPECT_NE(error.find("loop"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(folder.path() / "loop.leg"));
}

TEST_F(LegendInstall, SourcesThatAreNoFilesAreRefusedAtOnce)
{
    const std::string fifo = (folder.path() / "pipe.leg").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string target = folder.write("site1.leg", "old");
    for (const std::string& bad : {fifo, std::string("/dev/zero"), folder.path().string(),
                                   (folder.path() / "absent.leg").string()}) {
        const std::string error = installError(bad, target);
        EXPECT_EQ(error.rfind("Unable to open file \"" + bad + "\"", 0), 0u) << error;
        EXPECT_EQ(read(target), "old");
    }
}

// The copy is written as every saved file is: a write-protected legend is refused (also for
// root), a legend of another user keeps its owner and permissions, and a link another user
// planted in a shared folder (/tmp) is not followed to the file it names. The last two need
// root to make files of other users.
TEST_F(LegendInstall, WrittenAsEverySavedFile)
{
    const std::string locked = folder.write("locked.leg", "old");
    ::chmod(locked.c_str(), 0444);
    std::string error = installError(source, locked);
    EXPECT_EQ(error.rfind("Unable to create file \"" + locked + "\"", 0), 0u) << error;
    EXPECT_NE(error.find("write-protected"), std::string::npos) << error;
    EXPECT_EQ(read(locked), "old");

    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of other users";
    const std::string theirs = folder.write("theirs.leg", "old");
    ::chown(theirs.c_str(), 4242, 4242);
    ::chmod(theirs.c_str(), 0664);
    EXPECT_EQ(installError(source, theirs), "");
    EXPECT_EQ(read(theirs), read(source));
    struct stat st {};
    ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4242u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);

    // A batch folder in /tmp, where another user planted corg40.leg -> the user's thesis.
    const fs::path shared = folder.path() / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const std::string thesis = folder.write("thesis.txt", "thesis");
    fs::create_symlink(thesis, shared / "corg40.leg");
    ASSERT_EQ(::lchown((shared / "corg40.leg").c_str(), 4242, 4242), 0);
    error = installError(source, (shared / "corg40.leg").string());
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    EXPECT_EQ(read(thesis), "thesis");
    EXPECT_TRUE(leftovers(shared).empty());
}

// Root writes everywhere: these run as another user only.
TEST_F(LegendInstall, TargetTheUserMayNotWrite)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write every file";
    const std::string locked = folder.write("locked.leg", "old");
    ::chmod(locked.c_str(), 0444);
    std::string error = installError(source, locked);
    EXPECT_EQ(error.rfind("Unable to create file \"" + locked + "\"", 0), 0u) << error;
    EXPECT_EQ(read(locked), "old");

    fs::create_directory(folder.path() / "ro");
    ::chmod((folder.path() / "ro").c_str(), 0555);
    const std::string inReadOnly = (folder.path() / "ro" / "site1.leg").string();
    error = installError(source, inReadOnly);
    EXPECT_EQ(error.rfind("Unable to create file \"" + inReadOnly + "\"", 0), 0u) << error;
    ::chmod((folder.path() / "ro").c_str(), 0755);
}

} // namespace

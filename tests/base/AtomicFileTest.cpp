#include "base/AtomicFile.h"

#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TempDir.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

size_t entriesIn(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(AtomicFile, ReplacesTargetAndKeepsItsPermissions) {
    TempDir dir;
    const std::string target = dir.file("photo.jpg");
    writeFile(target, "old");
    chmod(target.c_str(), 0640);

    AtomicFile::writeFile(target, "new contents", LinkAtTarget::Replace);

    EXPECT_EQ(readFile(target), "new contents");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(AtomicFile, UncommittedWriteLeavesTargetUntouched) {
    TempDir dir;
    const std::string target = dir.file("photo.jpg");
    writeFile(target, "original bytes");
    {
        AtomicFile file(target, LinkAtTarget::Replace);
        file.write("half of a new ");
    }
    EXPECT_EQ(readFile(target), "original bytes");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(AtomicFile, UnwritableDirectoryIsAnErrorNamingThePath) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
    TempDir dir;
    const std::string target = dir.file("photo.jpg");
    writeFile(target, "original bytes");
    chmod(dir.path().c_str(), 0500);
    try {
        AtomicFile::writeFile(target, "new", LinkAtTarget::Replace);
        FAIL() << "expected an error";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find(target), std::string::npos);
    }
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(readFile(target), "original bytes");
}

TEST(AtomicFile, MissingDirectoryIsAnError) {
    TempDir dir;
    EXPECT_THROW(AtomicFile::writeFile(dir.file("no/such/dir/file"), "x", LinkAtTarget::Replace), std::system_error);
}

}  // namespace
}  // namespace kavel

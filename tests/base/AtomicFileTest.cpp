#include "base/AtomicFile.h"

#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TempDir.h"
#include "support/Unprivileged.h"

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

TEST(AtomicFile, LinkAtTheTargetIsFollowedOrReplacedAsTheCallerSays) {
    struct Case {
        std::string form;
        LinkAtTarget links;
    };
    const Case cases[] = {
        {"absolute", LinkAtTarget::Follow}, {"relative", LinkAtTarget::Follow}, {"chained", LinkAtTarget::Follow},
        {"absolute", LinkAtTarget::Replace}, {"relative", LinkAtTarget::Replace}, {"chained", LinkAtTarget::Replace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form + (c.links == LinkAtTarget::Follow ? ", followed" : ", replaced"));
        TempDir dir;
        fs::create_directory(dir.path() / "real");
        const std::string file = dir.file("real/kavel.ini");
        writeFile(file, "old");
        chmod(file.c_str(), 0640);
        const std::string link = dir.file("link.ini");
        if (c.form == "absolute") {
            fs::create_symlink(file, link);
        } else if (c.form == "relative") {
            fs::create_symlink("real/kavel.ini", link);
        } else {
            fs::create_symlink("kavel.ini", dir.file("real/middle.ini"));
            fs::create_symlink("real/middle.ini", link);
        }
        const fs::path linkText = fs::read_symlink(link);

        AtomicFile::writeFile(link, "new", c.links);

        if (c.links == LinkAtTarget::Follow) {
            ASSERT_TRUE(fs::is_symlink(link));
            EXPECT_EQ(fs::read_symlink(link), linkText);
            EXPECT_EQ(readFile(file), "new");
            struct stat st {};
            ASSERT_EQ(stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
        } else {
            EXPECT_FALSE(fs::is_symlink(link));
            EXPECT_EQ(readFile(link), "new");
            EXPECT_EQ(readFile(file), "old");
        }
        EXPECT_EQ(entriesIn(dir.path()), 2u);
        EXPECT_EQ(entriesIn(dir.path() / "real"), c.form == "chained" ? 2u : 1u);
    }
}

TEST(AtomicFile, TemporaryNameStaysShortForTheLongestName) {
    TempDir dir;
    const std::string target = dir.file(std::string(255, 'n'));
    AtomicFile::writeFile(target, "contents", LinkAtTarget::Replace);
    EXPECT_EQ(readFile(target), "contents");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(AtomicFile, UnwritableDirectoryIsAnErrorNamingThePath) {
    TempDir dir;
    const std::string target = dir.file("photo.jpg");
    writeFile(target, "original bytes");
    test::OpenToEveryone(dir.path());
    chmod(dir.path().c_str(), 0555);
    // 0: the error named the path; 1: it did not; 2: the write went through.
    const int outcome = test::RunUnprivileged([&] {
        try {
            AtomicFile::writeFile(target, "new", LinkAtTarget::Replace);
            return 2;
        } catch (const std::system_error& e) {
            return std::string(e.what()).find(target) != std::string::npos ? 0 : 1;
        }
    });
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(readFile(target), "original bytes");
}

TEST(AtomicFile, MissingDirectoryIsAnError) {
    TempDir dir;
    EXPECT_THROW(AtomicFile::writeFile(dir.file("no/such/dir/file"), "x", LinkAtTarget::Replace), std::system_error);
}

}  // namespace
}  // namespace kavel

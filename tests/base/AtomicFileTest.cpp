/*
 * Checks that new contents are written under another name beside the target and take the target's
 * name only at the commit. The tests watch three things: the bytes read back under the target's
 * name, its mode, and the number of entries in its directory, which shows a temporary file left
 * behind. AtomicFile::writeFile does the whole run in one call, while the tests of single steps go
 * through write, finish and commit. The tests about owners set the photo up as root and make the
 * write itself through RunUnprivileged, whose number tells how it ended.
 */
#include "base/AtomicFile.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/InPlacePhoto.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Counts the entries directly in dir, a symbolic link or a folder as one each. The iterator leaves
// out "." and "..", so a folder with just the target gives 1 and a forgotten temporary file makes
// it 2.
size_t entriesIn(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(AtomicFile, ReplacesTargetAndKeepsItsPermissions) {
    TempDir dir;
    const std::string target = dir.file("photo.jpg");
    writeFile(target, "old");
    // Set by hand so that the mode does not hang on the umask: with the common 022 a new file
    // would get 0644, and a mode that was lost would show.
    chmod(target.c_str(), 0640);

    AtomicFile::writeFile(target, "new contents", LinkAtTarget::Replace);

    EXPECT_EQ(readFile(target), "new contents");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask takes off the file type: a regular file's 0100640 becomes 0640, with the set-id and
    // sticky bits still compared.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(AtomicFile, UncommittedWriteLeavesTargetUntouched) {
    TempDir dir;
    const std::string target = dir.file("photo.jpg");
    writeFile(target, "original bytes");
    {
        // The inner block ends the object's life without a commit, so the checks below see what
        // its destructor leaves.
        AtomicFile file(target, LinkAtTarget::Replace);
        file.write("half of a new ");
    }
    EXPECT_EQ(readFile(target), "original bytes");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

// A file written on one thread and committed later, moved on meanwhile.
TEST(AtomicFile, AFinishedFileTakesItsNameOnlyAtItsCommit) {
    TempDir dir;
    const std::string target = dir.file("a_th.jpg");
    writeFile(target, "old");
    // Both rounds use one target. The first drops its file uncommitted, so the second must find
    // "old" again and just two entries; a temporary file left by the first would make three.
    for (const bool committed : {false, true}) {
        AtomicFile file(target, LinkAtTarget::Replace);
        file.write("new");
        file.finish();
        // From here held alone answers for the temporary file. At the end of a round held is
        // destroyed before file, and the moved-from file must then neither remove nor rename
        // anything.
        AtomicFile held(std::move(file));
        EXPECT_EQ(readFile(target), "old");
        // The target and the finished temporary file, which still has a name of its own.
        EXPECT_EQ(entriesIn(dir.path()), 2u);
        if (committed) held.commit();
    }
    EXPECT_EQ(readFile(target), "new");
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
            // A relative link is resolved from the folder that holds it, not from the working
            // directory. So this text starts at the scratch folder, while the chain's second link,
            // which lies in real, names just kavel.ini.
            fs::create_symlink("real/kavel.ini", link);
        } else {
            fs::create_symlink("kavel.ini", dir.file("real/middle.ini"));
            fs::create_symlink("real/middle.ini", link);
        }
        // Taken before the write, to tell a link that was kept from one that was made anew with
        // another text.
        const fs::path linkText = fs::read_symlink(link);

        AtomicFile::writeFile(link, "new", c.links);

        if (c.links == LinkAtTarget::Follow) {
            ASSERT_TRUE(fs::is_symlink(link));
            // read_symlink goes one step only. For the chained form it must still give
            // real/middle.ini, so a write that pointed the link straight at kavel.ini would fail
            // here.
            EXPECT_EQ(fs::read_symlink(link), linkText);
            EXPECT_EQ(readFile(file), "new");
            struct stat st {};
            ASSERT_EQ(stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
        } else {
            EXPECT_FALSE(fs::is_symlink(link));
            EXPECT_EQ(readFile(link), "new");
            // Replacing puts a regular file where the link was and leaves the file it pointed to
            // as it was.
            EXPECT_EQ(readFile(file), "old");
        }
        // The link's name and the folder real; in real lies kavel.ini, and for the chained form
        // middle.ini too.
        EXPECT_EQ(entriesIn(dir.path()), 2u);
        EXPECT_EQ(entriesIn(dir.path() / "real"), c.form == "chained" ? 2u : 1u);
    }
}

TEST(AtomicFile, TemporaryNameStaysShortForTheLongestName) {
    TempDir dir;
    // 255 bytes is the longest name that the usual Linux file systems take. A temporary name made
    // by adding to the target's name would be too long to open.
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
    // Read and search stay allowed but no entry can be made or renamed. Root is not held by these
    // bits, which is why the write goes through RunUnprivileged.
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
    // Gives the owner write permission back; without it an owner other than root could not remove
    // the photo from the folder.
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(readFile(target), "original bytes");
}

// Rewrites a photo in place as an unprivileged user would: 0 when the refusal
// named the photo and gave the reason, 1 for another error, 2 when the write
// went through.
int rewriteUnprivileged(const std::string& photo, const std::string& reason) {
    return test::RunUnprivileged([&] {
        // Stands before the try block, so that a photo that cannot be read does not pass for
        // outcome 1.
        InPlacePhoto read = InPlacePhoto::Read(photo);
        try {
            AtomicFile::writeFile(photo, "new", WriteTarget::Photo(read));
            return 2;
        } catch (const std::exception& e) {
            // The whole text is compared, not a part of it. For the reason "is write-protected" it
            // has to be the path, then " is write-protected; it was not changed".
            return std::string(e.what()) == photo + " " + reason + "; it was not changed" ? 0 : 1;
        }
    });
}

// Serves as a user id and as a group id.
constexpr uid_t kNobody = 65534;

TEST(AtomicFile, PhotoTheUserMayNotWriteIsRefusedThoughTheFolderIsWritable) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a photo of another user";
    TempDir dir;
    const std::string photo = dir.file("photo.jpg");
    writeFile(photo, "original bytes");
    test::OpenToEveryone(dir.path());
    chmod(dir.path().c_str(), 0777);  // a rename over the photo would succeed
    EXPECT_EQ(rewriteUnprivileged(photo, "is write-protected"), 0);
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(readFile(photo), "original bytes");
}

// A photo of the unprivileged user's in a folder of theirs, its group given.
std::string nobodysPhoto(const TempDir& dir, mode_t mode, gid_t group) {
    const std::string photo = dir.file("photo.jpg");
    writeFile(photo, "original bytes");
    test::OpenToEveryone(dir.path());
    chmod(photo.c_str(), mode);
    // ASSERT_EQ works only in functions without a result, so a failed chown is noted as a failure
    // here and the helper still returns the path.
    EXPECT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(chown(photo.c_str(), kNobody, group), 0);
    return photo;
}

TEST(AtomicFile, PhotoWhoseGroupTheUserCannotGiveIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the photo to another user";
    TempDir dir;
    // An owner without privileges can give a file only to groups they belong to, so a new file
    // could not get group 0. Mode 0664 lets the owner write, which keeps the refusal for write
    // protection out of the way.
    const std::string photo = nobodysPhoto(dir, 0664, 0);
    EXPECT_EQ(rewriteUnprivileged(photo, "would lose its owner or group"), 0);
    struct stat after {};
    ASSERT_EQ(stat(photo.c_str(), &after), 0);
    EXPECT_EQ(after.st_gid, 0u);
    EXPECT_EQ(readFile(photo), "original bytes");
}

TEST(AtomicFile, PhotoOfTheUsersOwnIsRewrittenWithItsModeOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the photo to another user";
    TempDir dir;
    // 0604 gives the group less than everyone else, which no common umask yields, so a match means
    // that the mode was carried over.
    const std::string photo = nobodysPhoto(dir, 0604, kNobody);
    // Outcome 2 means that no error was thrown, so the reason is never compared.
    EXPECT_EQ(rewriteUnprivileged(photo, ""), 2);
    struct stat after {};
    ASSERT_EQ(stat(photo.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kNobody);
    EXPECT_EQ(readFile(photo), "new");
}

// The save run writes its files on several threads at once; each new file
// gets the mode the process's umask allows, and the umask stays as it was.
TEST(AtomicFile, FilesMadeOnManyThreadsAtOnceTakeTheUmasksMode) {
    TempDir dir;
    // New files ask for 0666 at most here, and 0666 without the bits of 027 is the 0640 expected
    // below. The call returns the former mask, kept to be put back.
    const mode_t before = umask(027);
    {
        // The jthreads join when the vector goes at the end of the block, so all 1600 files, "0-0"
        // to "7-199", are committed before the mask and the modes are checked.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&dir, t] {
                for (int i = 0; i < 200; ++i) {
                    AtomicFile file(dir.file(std::to_string(t) + "-" + std::to_string(i)), LinkAtTarget::Replace);
                    file.write("x");
                    file.commit();
                }
            });
    }
    // The umask can be read only by setting it, so one call both restores the old mask and gives
    // the current one for the check.
    EXPECT_EQ(umask(before), 027u);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        struct stat status {};
        ASSERT_EQ(stat(entry.path().c_str(), &status), 0);
        ASSERT_EQ(status.st_mode & 07777, 0640u) << entry.path();
    }
}

TEST(AtomicFile, MissingDirectoryIsAnError) {
    TempDir dir;
    EXPECT_THROW(AtomicFile::writeFile(dir.file("no/such/dir/file"), "x", LinkAtTarget::Replace), std::system_error);
}

TEST(AtomicFile, SyncOfADirectoryThatIsNotThereIsAnErrorNamingIt) {
    TempDir dir;
    // A folder that exists must pass first; an error here escapes and fails the test, so the one
    // below is due to the missing folder.
    AtomicFile::SyncFileSystem(dir.path().string());
    const std::string missing = dir.file("gone");
    try {
        AtomicFile::SyncFileSystem(missing);
        // FAIL returns from the test and throws nothing, so the catch below does not see it.
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace kavel

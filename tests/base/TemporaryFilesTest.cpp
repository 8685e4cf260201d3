/*
 * Checks which entries of a directory RemoveStaleTemporaries deletes. An entry goes only if both
 * its name and its type fit: a regular file for the temp prefix, a real directory for the scratch
 * prefix, each followed by exactly six letters or digits. The second test ties this rule to the
 * names that AtomicFile and MakeScratchDirectory really use, so a change to either side alone
 * shows up here.
 */
#include "base/TemporaryFiles.h"

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "base/AtomicFile.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(TemporaryFiles, OnlyOurOwnLeftOversAreRemoved) {
    TempDir dir;
    TempDir elsewhere;
    writeFile(elsewhere.file("keep.jpg"), "someone else's");
    const auto file = [](const fs::path& path) { writeFile(path.string(), "x"); };
    const auto directory = [](const fs::path& path) { fs::create_directory(path); };
    const auto fileLink = [&](const fs::path& path) { fs::create_symlink(elsewhere.file("keep.jpg"), path); };
    const auto directoryLink = [&](const fs::path& path) { fs::create_directory_symlink(elsewhere.path(), path); };
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
        bool removed;
    };
    // Each row that stays breaks one part of the rule, such as the length, the case of the prefix,
    // the leading dot or the type, so a failure points at the part that was lost.
    const Case cases[] = {
        {".kavel-temp-Ab3xZ9", file, true},
        {".kavel-temp-000000", file, true},
        {".kavel-temp-Ab3xZ", file, false},    // too short
        {".kavel-temp-Ab3xZ90", file, false},  // too long
        {".kavel-temp-Ab3-Z9", file, false},   // not what mkstemp puts in
        {".Kavel-temp-Ab3xZ9", file, false},
        {".kavel-temp-Ab3xZ8", directory, false},
        {".kavel-temp-Ab3xZ7", fileLink, false},
        {".kavel-scratch-Qr7tY2", directory, true},
        {".kavel-scratch-Qr7tY3", file, false},
        {".kavel-scratch-Qr7tY4", directoryLink, false},
        {".kavel-scratch-Qr7tY", directory, false},
        {"kavel-temp-Ab3xZ9", file, false},
        {"photo.jpg", file, false},
    };
    for (const Case& c : cases) c.make(dir.path() / c.name);
    // With a file inside, this scratch directory can go only if its contents are deleted first.
    writeFile(dir.file(".kavel-scratch-Qr7tY2/photo.jpg"), "a copy");
    // A scratch directory holding what is not ours stays with it.
    fs::create_directory(dir.path() / ".kavel-scratch-Mn5bV1");
    writeFile(dir.file(".kavel-scratch-Mn5bV1/photo.jpg"), "a copy");
    fileLink(dir.path() / ".kavel-scratch-Mn5bV1/link.jpg");

    RemoveStaleTemporaries(dir.path().string());

    // symlink_status looks at the entry itself, so a link counts as present whatever becomes of
    // its target.
    for (const Case& c : cases) EXPECT_EQ(!fs::exists(fs::symlink_status(dir.path() / c.name)), c.removed) << c.name;
    // The copy goes even though the link beside it keeps the directory standing.
    EXPECT_FALSE(fs::exists(dir.file(".kavel-scratch-Mn5bV1/photo.jpg")));
    EXPECT_TRUE(fs::is_symlink(dir.file(".kavel-scratch-Mn5bV1/link.jpg")));
    // The links led to this file and its directory, so its bytes show that nothing was deleted or
    // written through them.
    EXPECT_EQ(readFile(elsewhere.file("keep.jpg")), "someone else's");
    EXPECT_TRUE(fs::exists(elsewhere.file("keep.jpg")));
}

TEST(TemporaryFiles, NamesAreOfTheFormThatIsCleanedUp) {
    TempDir dir;
    const std::string scratch = MakeScratchDirectory(dir.path().string());
    writeFile(scratch + "/photo.jpg", "a copy");
    {
        // The file is still being written when the clean-up runs, so its temporary stands there as
        // after a crash. The block then destroys the object before the directory is checked.
        AtomicFile unfinished(dir.file("photo.jpg"), LinkAtTarget::Replace);
        unfinished.write("half");
        RemoveStaleTemporaries(dir.path().string());
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace kavel

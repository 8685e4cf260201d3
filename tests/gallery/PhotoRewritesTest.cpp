// The four ways the program rewrites a photo of the user in place (turn,
// comment store, date shift, save run without output directory) under the
// same rules: only the file the scan read, only while it may be changed, and
// with its mode, owner and group.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gallery/SaveRun.h"
#include "imaging/Rotation.h"
#include "model/CommentEdit.h"
#include "model/DateCorrection.h"
#include "model/DirectoryScan.h"
#include "model/Session.h"
#include "support/ExifSamples.h"
#include "support/PhotoFiles.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;

// One row of the parameter table. The function is a plain pointer, so the lambdas that fill it
// must capture nothing. The name ends up in the test's name and must therefore be unique and made
// of letters and digits.
struct RewritePath {
    const char* name;
    // Rewrites p.jpg of the scanned list; the error it ended with, or "".
    std::string (*rewrite)(Session& session, test::RecordingUserInterface& ui);
};

// Turns an exception into its text so that all paths can be compared alike. An empty result stands
// for success.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// A failing original is a question of the run, which goes on after No.
std::string saveInPlace(Session& session, test::RecordingUserInterface& ui) {
    // Without an output directory the run writes into the scanned folder. The limit of 200 is
    // below the photo's width of 400, so the photo really has to be scaled.
    session.Preferences->CreateDir = false;
    session.Settings.OrigWidth = {true, "200"};
    // Yes goes to the question before originals are overwritten, No to the question whether to
    // abort after a failure.
    ui.Answers = {DialogAnswer::Yes, DialogAnswer::No};
    // The return value says nothing about the photo here: after No the run goes on and can still
    // succeed. The recorded questions tell instead.
    ActionSaveExecute(session);
    for (const auto& question : ui.Questions)
        if (question.Caption == "Failure") return question.Text;
    return "";
}

const RewritePath rewritePaths[] = {
    {"Turn",
     [](Session& session, test::RecordingUserInterface&) {
         // A turn to the right exchanges the sides, so even a photo of one colour would not keep
         // its bytes.
         return errorOf([&] { RotateEntry(session.List, *session.Preferences, "p.jpg", RotateDirection::Right); });
     }},
    {"CommentStore",
     [](Session& session, test::RecordingUserInterface&) {
         return errorOf(
             [&] { FinishCommentEdit(*session.List.Find("p.jpg"), *session.Preferences, {true, "new", true}); });
     }},
    {"DateShift",
     [](Session& session, test::RecordingUserInterface&) {
         return errorOf([&] { ApplyDateCorrection(session.List, CorrectTimeResult::All, false, 1.0); });
     }},
    {"SaveInPlace", saveInPlace},
    // The programme converts a copy, which then takes the photo's place.
    {"SaveInPlaceByProgramme",
     [](Session& session, test::RecordingUserInterface& ui) {
         // Method 2 hands the scaling to the external programme. Both values must stand before
         // saveInPlace starts the run.
         session.Preferences->ResampleCommand = KAVEL_TEST_PROGRAMME;
         session.Preferences->OriginalQuality = 2;
         return saveInPlace(session, ui);
     }},
};

void PrintTo(const RewritePath& path, std::ostream* out) { *out << path.name; }

class PhotoRewrites : public testing::TestWithParam<RewritePath> {
protected:
    // The photo carries Exif (0xE1 is the APP1 marker). 400 and 304 are both multiples of 16, 25
    // and 19 blocks, so no partial blocks lie at its edges.
    PhotoRewrites() {
        session.Settings.Directory = photos.path().string();
        test::writePhoto(photo(), 400, 304, {{0xE1, test::MakeCameraExif().payload}});
    }

    std::string photo() const { return photos.file("p.jpg"); }

    // A failed ASSERT leaves only this function, not the calling test. The questions are cleared
    // so that saveInPlace finds those of the rewrite alone.
    void scan() {
        ASSERT_EQ(Generate(session), GenerateOutcome::Scanned);
        ui.Questions.clear();
    }

    std::string rewrite() { return GetParam().rewrite(session, ui); }

    static struct stat statusOf(const std::string& path) {
        // The word struct is needed because the function stat hides the type of the same name.
        // stat follows links, so the status is that of the file a link leads to.
        struct stat status {};
        EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
        return status;
    }

    // The error names the file and says why it was refused.
    static void expectRefusal(const std::string& error, const std::string& file, const std::string& reason) {
        EXPECT_NE(error.find(file + " " + reason + "; it was not changed"), std::string::npos) << error;
    }

    // The session is built from home and ui, so both must be declared before it; they also outlive
    // it. Files in elsewhere lie beyond the scanned folder.
    TempDir home;
    TempDir photos;
    TempDir elsewhere;
    test::RecordingUserInterface ui;
    Session session{ui, std::make_unique<TPreferences>(home.file("k.ini"))};
};

TEST_P(PhotoRewrites, ALinkSwappedInAfterTheScanIsNeverWrittenThrough) {
    scan();
    const std::string outside = elsewhere.file("outside.jpg");
    // Same size and same Exif as the scanned photo, so these cannot tell the two files apart.
    test::writePhoto(outside, 400, 304, {{0xE1, test::MakeCameraExif().payload}});
    const std::string outsideBytes = readFile(outside);
    fs::remove(photo());
    fs::create_symlink(outside, photo());

    expectRefusal(rewrite(), photo(), "is no longer the file that was read");

    EXPECT_EQ(readFile(outside), outsideBytes);
    // read_symlink throws for anything but a link, hence ASSERT.
    ASSERT_TRUE(fs::is_symlink(photo()));
    EXPECT_EQ(fs::read_symlink(photo()), outside);
}

TEST_P(PhotoRewrites, ALinkOfTheScanThatLeadsElsewhereSinceIsNotWrittenThrough) {
    const std::string first = elsewhere.file("first.jpg");
    const std::string second = elsewhere.file("second.jpg");
    fs::rename(photo(), first);
    // The second file has the same bytes as the first, so a comparison of contents would not
    // notice the change of target.
    fs::copy_file(first, second);
    fs::create_symlink(first, photo());
    scan();
    const std::string secondBytes = readFile(second);
    fs::remove(photo());
    fs::create_symlink(second, photo());

    // Here the link belonged to the scan, and the error names the file it leads to now, not the
    // link.
    expectRefusal(rewrite(), second, "is no longer the file that was read");

    EXPECT_EQ(readFile(second), secondBytes);
}

TEST_P(PhotoRewrites, AWriteProtectedPhotoIsRefusedAndKeepsBytesModeAndOwner) {
    // Root may write to a file of mode 0444, so under root a refusal can only come from looking at
    // the mode.
    chmod(photo().c_str(), 0444);
    scan();
    const std::string bytes = readFile(photo());
    const struct stat before = statusOf(photo());

    expectRefusal(rewrite(), photo(), "is write-protected");

    EXPECT_EQ(readFile(photo()), bytes);
    const struct stat after = statusOf(photo());
    // An equal inode shows that the file was not replaced by a copy with the same bytes.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
}

TEST_P(PhotoRewrites, APhotoWithAnotherHardLinkIsRefusedUnderBothNames) {
    const std::string second = elsewhere.file("second.jpg");
    // Replacing one name by a new file would part the two names, and the second would keep the old
    // picture. The equal inodes at the end show they still belong together.
    ASSERT_EQ(link(photo().c_str(), second.c_str()), 0);
    scan();
    const std::string bytes = readFile(photo());

    expectRefusal(rewrite(), photo(), "has other hard links");

    EXPECT_EQ(readFile(photo()), bytes);
    EXPECT_EQ(readFile(second), bytes);
    EXPECT_EQ(statusOf(photo()).st_ino, statusOf(second).st_ino);
}

TEST_P(PhotoRewrites, AWritablePhotoIsRewrittenWithItsModeOwnerAndGroup) {
    // Root can hand the photo to anyone; a user only to themselves.
    const uid_t owner = geteuid() == 0 ? 4321 : geteuid();
    const gid_t group = geteuid() == 0 ? 1234 : getegid();
    ASSERT_EQ(chown(photo().c_str(), owner, group), 0);
    // 0640 differs from the 0644 that a new file gets under the common umask of 022, so the mode
    // has to be carried over.
    chmod(photo().c_str(), 0640);
    scan();
    const std::string bytes = readFile(photo());

    EXPECT_EQ(rewrite(), "");

    // Without this a path that did nothing at all would pass.
    EXPECT_NE(readFile(photo()), bytes);
    const struct stat after = statusOf(photo());
    // The mask drops the file type and keeps the permission bits.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, owner);
    EXPECT_EQ(after.st_gid, group);
}

INSTANTIATE_TEST_SUITE_P(Paths, PhotoRewrites, testing::ValuesIn(rewritePaths),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavel

#include "app/BatchRun.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "model/Session.h"
#include "support/ForcedThreads.h"
#include "support/PhotoFiles.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

using test::TempDir;

// Members are built in the order declared: the session takes ui and the path in home, so both must
// stand before it, and they outlive it on destruction.
class BatchRunTest : public testing::Test {
protected:
    BatchRunTest() {
        test::writePhoto(photos.file("a.jpg"));
        session.Settings.Directory = photos.path().string();
    }

    // The returned action holds this and adds to saves, so it must not outlive the test.
    SaveAction countingSave(bool result) {
        return [this, result](Session&) {
            saves++;
            return result;
        };
    }

    test::RecordingUserInterface ui;
    TempDir home;
    TempDir photos;
    Session session{ui, std::make_unique<TPreferences>(home.file("Kavel.ini"))};
    int saves = 0;
};

TEST_F(BatchRunTest, ScanThenSave) {
    EXPECT_TRUE(BatchRun(session, true, countingSave(true)));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(session.List.Count(), 1);
    EXPECT_EQ(ui.CloseRequests, 0);
}

// A scan that the save run follows at once makes the scaled originals along
// with the previews when it runs on several threads; otherwise it leaves
// them to the save run.
TEST_F(BatchRunTest, TheScanMakesTheOriginalsOnlyWhenTheSaveFollowsOnSeveralThreads) {
    // Asks for scaled originals; KeptOriginal below shows whether the scan made one.
    session.Settings.OrigWidth = {true, "20"};
    struct Case {
        int threads;
        bool save;
        bool kept;
    };
    // Only four threads with a save following should keep the original; each of the other cases
    // changes one of these two conditions.
    for (const Case c : {Case{4, true, true}, Case{4, false, false}, Case{1, true, false}}) {
        SCOPED_TRACE(std::to_string(c.threads) + (c.save ? " threads, saving" : " threads, not saving"));
        // Lives for one round of the loop, so the forced count ends with its case.
        const test::ForcedThreads threads(c.threads);
        session.List.Clear();
        session.List.Clear();  // the second drops what the first kept for a takeover
        EXPECT_TRUE(BatchRun(session, c.save, countingSave(true)));
        ASSERT_EQ(session.List.Count(), 1);
        EXPECT_EQ(session.List.Items(0).KeptOriginal() != nullptr, c.kept);
        // The flag is raised for the run alone and must be down again afterwards.
        EXPECT_FALSE(session.Process.SaveFollowsScan);
    }
}

TEST_F(BatchRunTest, NoSaveOrNoSaveActionEndsAfterTheScan) {
    EXPECT_TRUE(BatchRun(session, false, countingSave(true)));
    EXPECT_EQ(saves, 0);
    // The list is emptied so that the second run scans afresh; an empty save action then still
    // counts as success.
    session.List.Clear();
    EXPECT_TRUE(BatchRun(session, true, {}));
}

TEST_F(BatchRunTest, AFailedSaveFailsTheRun) {
    EXPECT_FALSE(BatchRun(session, true, countingSave(false)));

    session.List.Clear();
    session.Flags.QuitWhenDone = true;
    // An exception from the save must not leave BatchRun: it becomes a false result, no error is
    // shown, and the window is still asked to close.
    EXPECT_FALSE(BatchRun(session, true, [](Session&) -> bool { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(ui.CloseRequests, 1);
    EXPECT_TRUE(ui.Errors.empty());
}

TEST_F(BatchRunTest, AnAbandonedDirectoryIsNotSaved) {
    test::writeFile(photos.file("b.jpg"), "broken");
    // The broken file makes the scan ask a question; this Yes abandons the directory, so the save
    // is never reached.
    ui.Answers = {DialogAnswer::Yes};
    EXPECT_FALSE(BatchRun(session, true, countingSave(true)));
    EXPECT_TRUE(session.Flags.RunAborted);
    EXPECT_EQ(saves, 0);
}

TEST_F(BatchRunTest, AMissingDirectoryIsNotShownAndTheSaveStillRuns) {
    session.Settings.Directory = photos.file("missing");
    session.Flags.QuitWhenDone = true;
    // The result is false because of the scan, although the save itself runs and succeeds.
    EXPECT_FALSE(BatchRun(session, true, countingSave(true)));
    EXPECT_TRUE(ui.Errors.empty());
    EXPECT_EQ(ui.CloseRequests, 1);
    EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace kavel

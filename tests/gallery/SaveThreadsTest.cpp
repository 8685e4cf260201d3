/*
 * Saves one mixed photo folder on a single thread and then on several, and compares the records of
 * the runs. A Scenario supplies the settings, the scripted answers, a hook that acts in the middle
 * of the run and, where needed, a check of the single-threaded outcome. saveWith writes the
 * photos, scans them, applies the scenario, saves and gathers a SaveRecord; the parameterised test
 * passes these records to expectSameRun. The hooks steer by the status text, which ties a
 * deletion, a rewrite or an abort to a particular entry instead of to elapsed time.
 */
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/LogMessage.h"
#include "gallery/SaveRun.h"
#include "model/DirectoryScan.h"
#include "model/Session.h"
#include "support/ForcedThreads.h"
#include "support/JpegFixture.h"
#include "support/MixedPhotoFolder.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"
#include "support/TestLog.h"

// A save run on many threads must leave exactly what a run on one leaves:
// the same files byte for byte, nothing more after an abort or a failure,
// the same calls on the front end in the same order, the same log.

namespace kavel {
namespace {

using test::readFile;
using test::TempDir;

// Two runs count as equal when all five fields match. The keys of Files are paths relative to the
// photo folder with forward slashes, such as "gallery/a-large.jpg", so sources and results sit in
// one map.
struct SaveRecord {
    bool Saved = false;
    std::map<std::string, std::string> Files;  // the whole photo folder after the run
    std::vector<std::string> Calls;
    // Stays empty when the scenario is not logged, which makes the comparison of the logs
    // trivially true there.
    std::vector<std::string> Log;
    std::vector<std::string> Entries;  // what the run changed in the entries
};

// Declared ahead because the hook in Scenario takes the fixture by reference, while the fixture in
// turn needs Scenario as its parameter type.
class SaveThreadsTest;

struct Scenario {
    const char* Name;
    bool Logged;
    // Loaded just before the save, so these answers meet the questions of the save and not those
    // of the scan.
    std::vector<DialogAnswer> Answers;
    // The settings of the run, applied after the scan.
    std::function<void(Session&)> Prepare;
    // Runs at each ProcessEvents of the save run with the status shown then.
    std::function<void(SaveThreadsTest&, Session&, const std::string& status)> DuringRun;
    // What the run on one thread shows, so the scenario reaches its case.
    std::function<void(const SaveRecord&)> Check = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Scenario. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.Name; }

class SaveThreadsTest : public testing::TestWithParam<Scenario> {
public:
    // Public because the hooks are lambdas and free functions outside the class and cannot reach
    // the protected members.
    std::string photo(const std::string& name) const { return photos.file(name); }

protected:
    // Covers a save that leaves by an exception before saveWith closes the log. The body runs
    // before the members are destroyed, so the log is closed by the time the directory holding it
    // goes away.
    ~SaveThreadsTest() override { CloseActiveLog(); }

    // With saveFollows, the scan runs as in a batch run that saves at once,
    // which makes the scaled originals along with the previews.
    SaveRecord saveWith(int threads, bool saveFollows = false) {
        // The named object stays in scope until the method returns and so spans both the scan and
        // the save; an unnamed temporary would end on this line.
        const test::ForcedThreads forced(threads);
        // The runs of one test share this folder, and scenarios delete a source, rewrite one or
        // save over the originals, so the photos are written again before each run.
        test::writeMixedPhotoFolder(photos.path().string());

        const Scenario& scenario = GetParam();
        test::RecordingUserInterface ui;
        Session session{ui, std::make_unique<TPreferences>(home.file("Kavel" + std::to_string(threads) + ".ini"))};
        session.Settings.Directory = photos.path().string();
        TPreferences& p = *session.Preferences;
        p.SlideshowTemplate = KAVEL_SOURCE_DIR "/data/help/slideshow_example.html";
        p.Slideshow = true;
        session.Settings.OrigWidth = {true, "600"};
        ui.Answers = {DialogAnswer::No};  // go on past the skipped thumbnail
        // Set around the scan alone: the save below runs with the flag off in both variants, so a
        // difference can come only from what the scan prepared.
        session.Process.SaveFollowsScan = saveFollows;
        Generate(session);
        session.Process.SaveFollowsScan = false;
        // Drops the calls made by the scan, which may differ with saveFollows; the record is to
        // hold those of the save.
        ui.Calls.clear();

        if (scenario.Prepare) scenario.Prepare(session);
        // Opened after the scan and the preparation, so the log covers the save and nothing before
        // it.
        if (scenario.Logged) test::OpenTestLog(logPath, 4);
        ui.Answers.assign(scenario.Answers.begin(), scenario.Answers.end());
        // Installed after the scan, so hooks cannot fire during it. The emptiness test is needed
        // because back() on an empty vector is undefined. The status list is not cleared above, so
        // a hook may first see a status from the scan and has to match on the wording.
        ui.OnProcessEvents = [&] {
            if (scenario.DuringRun && !ui.Statuses.empty()) scenario.DuringRun(*this, session, ui.Statuses.back());
        };
        SaveRecord record;
        record.Saved = ActionSaveExecute(session);
        // Must come before the log is read below. It also runs when the scenario opened no log.
        CloseActiveLog();

        record.Calls = ui.Calls;
        if (scenario.Logged) record.Log = test::CrLfLines(readFile(logPath));
        // All runs of a test use the same log path, so the file goes before the next run. For a
        // scenario without a log, remove just returns false.
        std::filesystem::remove(logPath);
        record.Files = test::filesBelow(photos.path().string());
        // Packs the changeable values of an entry into one text, for example "x.jpg size=7
        // dims=40x30 slide=2", so a mismatch shows at once which entry and value differ.
        for (int i = 0; i < session.List.Count(); ++i) {
            const TThumb& entry = session.List.Items(i);
            record.Entries.push_back(entry.Filename() + " size=" + std::to_string(entry.Size) +
                                     " dims=" + std::to_string(entry.DimensionX) + "x" +
                                     std::to_string(entry.DimensionY) + " slide=" + std::to_string(entry.SlideNumber));
        }
        return record;
    }

    // Kept apart from the photo folder so that the settings file and the log do not turn up among
    // the compared files.
    TempDir home;
    TempDir photos;
    // Has to be declared after home, since members are initialised in the order of their
    // declaration.
    const std::string logPath = home.file("save.log");
};

std::vector<std::string> namesOf(const std::map<std::string, std::string>& files) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    return names;
}

// Compares the names first and then the bytes of the files both runs have, so a missing file is
// reported once. The bytes go through EXPECT_TRUE because EXPECT_EQ would print whole JPEGs on a
// mismatch.
void expectSameRun(const SaveRecord& single, const SaveRecord& pooled) {
    EXPECT_EQ(pooled.Saved, single.Saved);
    EXPECT_EQ(namesOf(pooled.Files), namesOf(single.Files));
    for (const auto& [name, bytes] : single.Files) {
        const auto found = pooled.Files.find(name);
        if (found != pooled.Files.end()) {
            EXPECT_TRUE(found->second == bytes) << name << " differs";
        }
    }
    EXPECT_EQ(pooled.Calls, single.Calls);
    EXPECT_EQ(pooled.Log, single.Log);
    EXPECT_EQ(pooled.Entries, single.Entries);
}

TEST_P(SaveThreadsTest, ManyThreadsSaveExactlyAsOne) {
    const SaveRecord single = saveWith(1);
    ASSERT_GT(single.Files.size(), 13u);  // something was written
    // Checked on the single-threaded record alone; the comparisons below carry the result over to
    // the other runs.
    if (GetParam().Check) GetParam().Check(single);
    for (const int threads : {2, 6}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        expectSameRun(single, saveWith(threads));
    }
    SCOPED_TRACE("6 threads, the scan making the originals");
    expectSameRun(single, saveWith(6, true));
}

// Only lets the test reach what it means to reach; nothing depends on it.
void giveWorkersTimeToRenderAhead() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

// The number is written as in the status, with leading zeros, and the slash ends it, so "001"
// matches "Saving file 001/" but not "Saving file 0010/". The same status can be seen at several
// event calls, so whatever a hook does must bear repetition.
bool savingEntry(const std::string& status, const std::string& number) {
    return status.starts_with("Saving file " + number + "/");
}

bool asked(const SaveRecord& record, const std::string& caption) {
    for (const std::string& call : record.Calls)
        if (call.starts_with("ask: " + caption + ": ")) return true;
    return false;
}

// 0xE2 is the APP2 marker, where JPEG files carry ICC profiles, split over several segments if
// they are long. The payloads keep their order in the file.
std::vector<std::string> app2Payloads(const std::string& jpeg) {
    std::vector<std::string> payloads;
    for (const test::SegmentAt& segment : test::listSegments(jpeg))
        if (segment.marker == 0xE2) payloads.push_back(segment.payload);
    return payloads;
}

// The text may stand anywhere in a line, so a prefix before the message does no harm.
bool logged(const SaveRecord& record, const std::string& start) {
    for (const std::string& line : record.Log)
        if (line.find(start) != std::string::npos) return true;
    return false;
}

// A directory stands at the name of one of the gallery's files.
std::function<void(Session&)> directoryInTheWay(const std::string& name) {
    // The name is captured by value because the returned function outlives this call. The gallery
    // directory is created along with the obstacle, before the save starts.
    return [name](Session& session) {
        std::filesystem::create_directories(session.Settings.Directory + "/gallery/" + name);
    };
}

void removeProgressiveSource(SaveThreadsTest& test, Session&, const std::string& status) {
    if (!savingEntry(status, "001")) return;
    giveWorkersTimeToRenderAhead();
    std::filesystem::remove(test.photo("c-progressive.jpg"));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SaveThreadsTest,
    testing::Values(
        Scenario{"Logged", true, {}, nullptr, nullptr,
                 [](const SaveRecord& record) {
                     EXPECT_TRUE(record.Saved);
                     EXPECT_EQ(record.Files.count("gallery/a-large.jpg"), 1u);
                     EXPECT_EQ(record.Files.count("gallery/index.html"), 1u);
                     // The expected payloads come from the source photo itself, and both the saved
                     // original and the thumbnail have to repeat the two segments unchanged.
                     const std::vector<std::string> profile = app2Payloads(record.Files.at("m-profile.jpg"));
                     EXPECT_EQ(profile.size(), 2u);
                     EXPECT_TRUE(app2Payloads(record.Files.at("gallery/m-profile.jpg")) == profile);
                     EXPECT_TRUE(app2Payloads(record.Files.at("gallery/m-profile_th.jpg")) == profile);
                 }},
        Scenario{"DoubleSizeThumbnailsOnAFixedCanvas", true, {},
                 [](Session& session) {
                     session.Preferences->DoubleSizeThumbs = true;
                     session.Preferences->ThumbFixSize = true;
                     // Called after the fixed-size preference has changed, as in the other
                     // fixed-canvas scenario.
                     session.Settings.UpdateFixSizeOffers();
                 },
                 nullptr,
                 [](const SaveRecord& record) {
                     EXPECT_EQ(record.Files.count("gallery/a-large_2x_th.jpg"), 1u);
                     EXPECT_EQ(record.Files.count("gallery/b-small_2x_th.jpg"), 0u);
                 }},
        Scenario{"AbortWithDoubleSizeThumbnails", true, {},
                 [](Session& session) { session.Preferences->DoubleSizeThumbs = true; },
                 [](SaveThreadsTest&, Session& session, const std::string& status) {
                     if (!savingEntry(status, "002")) return;
                     giveWorkersTimeToRenderAhead();
                     session.Process.AbortRequested = true;
                 },
                 [](const SaveRecord& record) {
                     EXPECT_EQ(record.Files.count("gallery/a-large_2x_th.jpg"), 1u);
                     // The third entry may have been rendered ahead during the pause, yet an abort
                     // at the second must leave nothing of it in the gallery.
                     EXPECT_EQ(record.Files.count("gallery/c-progressive_2x_th.jpg"), 0u);
                 }},
        Scenario{"PoorScalingOnAFixedCanvas", true, {},
                 [](Session& session) {
                     session.Preferences->OriginalQuality = 0;
                     session.Preferences->ImgFixSize = true;
                     // Joins the width of 600 set in saveWith, which stays in force, so the canvas
                     // has both its sides.
                     session.Settings.OrigHeight = {true, "500"};
                     session.Settings.UpdateFixSizeOffers();
                 },
                 nullptr},
        Scenario{"OriginalsRewrittenInPlace", true, {},
                 [](Session& session) {
                     // No separate gallery directory is used here, so the results land among the
                     // sources.
                     session.Preferences->CreateDir = false;
                     session.Flags.NoCreateOutputDir = true;
                 },
                 nullptr},
        // The source vanishes after its original was made ahead: the
        // "Failure" question comes at its entry, and No goes on.
        Scenario{"FailureAskedAtItsEntry", false, {}, nullptr, removeProgressiveSource,
                 [](const SaveRecord& record) {
                     EXPECT_TRUE(asked(record, "Failure"));
                     EXPECT_EQ(record.Files.count("gallery/k-small.jpg"), 1u);
                 }},
        Scenario{"FailureAbandonsTheRun", false, {DialogAnswer::Yes}, nullptr, removeProgressiveSource,
                 [](const SaveRecord& record) {
                     EXPECT_FALSE(record.Saved);
                     EXPECT_TRUE(asked(record, "Failure"));
                     EXPECT_EQ(record.Files.count("gallery/d-progressive-444.jpg"), 0u);
                 }},
        Scenario{"AbortAtTheThirdEntry", true, {}, nullptr,
                 [](SaveThreadsTest&, Session& session, const std::string& status) {
                     if (!savingEntry(status, "003")) return;
                     giveWorkersTimeToRenderAhead();
                     session.Process.AbortRequested = true;
                 },
                 [](const SaveRecord& record) {
                     EXPECT_FALSE(record.Saved);
                     // An abort raised while the third entry is being saved lets that entry
                     // finish; the fourth leaves neither copy nor thumbnail.
                     EXPECT_EQ(record.Files.count("gallery/c-progressive.jpg"), 1u);
                     EXPECT_EQ(record.Files.count("gallery/d-progressive-444.jpg"), 0u);
                     EXPECT_EQ(record.Files.count("gallery/d-progressive-444_th.jpg"), 0u);
                 }},
        Scenario{"DoubleSizeThumbnailsWrittenAhead", true, {},
                 [](Session& session) { session.Preferences->DoubleSizeThumbs = true; }, nullptr,
                 [](const SaveRecord& record) {
                     EXPECT_TRUE(record.Saved);
                     EXPECT_EQ(record.Files.count("gallery/c-progressive_2x_th.jpg"), 1u);
                 }},
        // The copy written ahead cannot take its name at its turn: the
        // "Failure" question comes at its entry, and No goes on.
        Scenario{"DirectoryInTheWayOfACopy", true, {}, directoryInTheWay("c-progressive.jpg"), nullptr,
                 [](const SaveRecord& record) {
                     EXPECT_TRUE(record.Saved);
                     EXPECT_TRUE(asked(record, "Failure"));
                     // A failed copy costs its entry the copy but not the thumbnail, and the run
                     // goes on and still reports success.
                     EXPECT_EQ(record.Files.count("gallery/c-progressive_th.jpg"), 1u);
                     EXPECT_EQ(record.Files.count("gallery/k-small.jpg"), 1u);
                 }},
        Scenario{"DirectoryInTheWayOfAThumbnail", true, {}, directoryInTheWay("c-progressive_th.jpg"), nullptr,
                 [](const SaveRecord& record) {
                     // A thumbnail that cannot be written ends the run, unlike a failed copy: the
                     // result is false, the copy of the same entry is absent and later entries are
                     // not written.
                     EXPECT_FALSE(record.Saved);
                     EXPECT_TRUE(logged(record, "Could not write the thumbnail of c-progressive.jpg: "));
                     EXPECT_EQ(record.Files.count("gallery/b-small.jpg"), 1u);
                     EXPECT_EQ(record.Files.count("gallery/c-progressive.jpg"), 0u);
                     EXPECT_EQ(record.Files.count("gallery/d-progressive-444_th.jpg"), 0u);
                 }},
        // The original is written from the source as it is at its turn.
        Scenario{"SourceRewrittenAfterItWasRenderedAhead", true, {}, nullptr,
                 [](SaveThreadsTest& test, Session&, const std::string& status) {
                     if (!savingEntry(status, "002")) return;
                     giveWorkersTimeToRenderAhead();
                     // The picture changes at the second entry, well before its own turn. A run
                     // that kept the version rendered ahead would differ from the single-threaded
                     // one in the bytes of this file.
                     test::writeFile(test.photo("j-comment.jpg"), test::encodeJpeg(test::photoLike(640, 480, 1)));
                 }}),
    [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kavel

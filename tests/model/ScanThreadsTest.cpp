/*
 * Scans the same mixed folder with one thread and then with two and five, and compares what the
 * scans leave behind. Each scenario sets the user's answers, whether a log is written and what
 * happens to the session or the files while the scan runs. scanWith() turns one run into a
 * ScanRecord of plain values, and expectSameScan() compares two of them field by field. The run on
 * one thread is the reference.
 */
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/LogMessage.h"
#include "imaging/JPEGImage.h"
#include "model/DirectoryScan.h"
#include "model/Session.h"
#include "support/ForcedThreads.h"
#include "support/JpegFixture.h"
#include "support/MixedPhotoFolder.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"
#include "support/TestLog.h"

// A scan on many threads must look exactly like a scan on one: the same
// entries with the same previews, the same calls on the front end in the same
// order, the same log, the same takeovers.

namespace kavel {
namespace {

using test::readFile;
using test::TempDir;

// Copies row by row, so nothing is assumed about how the rows lie to each other in memory.
std::string pixelsOf(TJPEGImage& image) {
    const Picture& picture = image.Pixels();
    std::string bytes;
    for (int y = 0; y < picture.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(picture.row(y)), picture.rowBytes());
    return bytes;
}

// Everything a scan leaves in an entry that a later step reads.
std::string describe(TThumb& entry) {
    // Size, dimensions and dates are written out as text so that a failed comparison shows which
    // value differs. The preview's pixels go in as a hash, which keeps the line short.
    return entry.Filename() + (entry.Active() ? " active" : " inactive") + " comment=" + entry.Comment() +
           " size=" + std::to_string(entry.Size) + " source=" + std::to_string(entry.SourceWidth) + "x" +
           std::to_string(entry.SourceHeight) + " dims=" + std::to_string(entry.DimensionX) + "x" +
           std::to_string(entry.DimensionY) + " tile=" + std::to_string(entry.FittedWidth()) + "x" +
           std::to_string(entry.FittedHeight()) + " top=" + std::to_string(entry.Top) +
           " shot=" + std::to_string(entry.ShotDate()) +
           " preview=" + std::to_string(std::hash<std::string>{}(pixelsOf(entry.Thumb()))) +
           " kept original=" + (entry.KeptOriginal() ? "yes" : "no");
}

struct ScanRecord {
    GenerateOutcome Outcome = GenerateOutcome::Scanned;
    std::vector<std::string> Entries;
    std::vector<std::string> Calls;
    std::vector<std::string> Log;
    std::vector<std::string> Changes;  // OnThumbChange notifications, by name
    std::vector<bool> TakenOver;       // per entry of a second scan
};

// Declared ahead because the callback in Scenario takes the fixture, while the fixture in turn is
// parameterized with Scenario.
class ScanThreadsTest;

struct Scenario {
    const char* Name;
    bool Logged;
    std::vector<DialogAnswer> Answers;
    // Runs at each ProcessEvents with the name of the file in the status.
    std::function<void(ScanThreadsTest&, Session&, const std::string& status)> DuringScan;
    bool ScanTwice = false;
};

// GoogleTest finds this function by its name and prints the scenario's name with a failure, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.Name; }

class ScanThreadsTest : public testing::TestWithParam<Scenario> {
public:
    std::string photo(const std::string& name) const { return photos.file(name); }

protected:
    // Closes the log also when a test leaves scanWith() early through an exception. It runs before
    // the members are destroyed, so the directory with the log file still exists.
    ~ScanThreadsTest() override { CloseActiveLog(); }

    // Does one complete run with the given number of threads. The thread setting, user interface
    // and session are local, so nothing of them reaches the next run; only the two directories are
    // shared.
    ScanRecord scanWith(int threads) {
        const test::ForcedThreads forced(threads);
        // Written for every run, since the callback of the run before may have rewritten or
        // removed a photo.
        test::writeMixedPhotoFolder(photos.path().string());

        const Scenario& scenario = GetParam();
        test::RecordingUserInterface ui;
        Session session{ui, std::make_unique<TPreferences>(home.file("Kavel" + std::to_string(threads) + ".ini"))};
        session.Settings.Directory = photos.path().string();
        ScanRecord record;
        session.List.OnThumbChange = [&](TThumb& entry) { record.Changes.push_back(entry.Filename()); };
        // Addresses of the entries after the first scan. An entry counts as taken over if the
        // second scan shows the very same object under that name; a name not seen before yields
        // null and so counts as new.
        std::map<std::string, const TThumb*> first;
        if (scenario.ScanTwice) {
            Generate(session);
            for (int i = 0; i < session.List.Count(); ++i)
                first[session.List.Items(i).Filename()] = &session.List.Items(i);
            // Gives the second scan one rewritten photo among those left alone.
            test::writeFile(photo("j-comment.jpg"), test::encodeJpeg(test::photoLike(480, 640)));
            // Only the notifications are reset here. The recorded calls go on and cover both
            // scans, whereas the log and the prepared answers start with the second.
            record.Changes.clear();
        }

        if (scenario.Logged) test::OpenTestLog(logPath, 4);
        ui.Answers.assign(scenario.Answers.begin(), scenario.Answers.end());
        // The latest status names the file whose turn it is, which lets a scenario act at a fixed
        // point of the scan whatever the number of threads. Before the first status there is
        // nothing to read, hence the check.
        ui.OnProcessEvents = [&] {
            if (scenario.DuringScan && !ui.Statuses.empty()) scenario.DuringScan(*this, session, ui.Statuses.back());
        };
        record.Outcome = Generate(session);
        CloseActiveLog();

        for (int i = 0; i < session.List.Count(); ++i) {
            TThumb& entry = session.List.Items(i);
            record.Entries.push_back(describe(entry));
            if (scenario.ScanTwice) record.TakenOver.push_back(first[entry.Filename()] == &entry);
        }
        record.Calls = ui.Calls;
        if (scenario.Logged) record.Log = test::CrLfLines(readFile(logPath));
        // The path is the same for every run, so the log must be gone before the next one. Without
        // a log file this does nothing.
        std::filesystem::remove(logPath);
        return record;
    }

    TempDir home;
    TempDir photos;
    // Built from home, so it must stay declared below it: members are initialized in the order of
    // their declaration.
    const std::string logPath = home.file("scan.log");
};

void expectSameScan(const ScanRecord& single, const ScanRecord& pooled) {
    EXPECT_EQ(pooled.Outcome, single.Outcome);
    EXPECT_EQ(pooled.Entries, single.Entries);
    EXPECT_EQ(pooled.Calls, single.Calls);
    EXPECT_EQ(pooled.Log, single.Log);
    EXPECT_EQ(pooled.Changes, single.Changes);
    EXPECT_EQ(pooled.TakenOver, single.TakenOver);
}

TEST_P(ScanThreadsTest, ManyThreadsScanExactlyAsOne) {
    const ScanRecord single = scanWith(1);
    // Two empty scans would be equal as well and prove nothing.
    ASSERT_FALSE(single.Entries.empty());
    for (const int threads : {2, 5}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        expectSameScan(single, scanWith(threads));
    }
}

// Only lets the test reach what it means to reach; nothing depends on it.
void giveWorkersTimeToReadAhead() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

bool statusNames(const std::string& status, const std::string& name) {
    // The space behind the name keeps a longer name that starts the same way from matching.
    return status.starts_with("Processing file " + name + " ");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ScanThreadsTest,
    testing::Values(
        Scenario{"Logged", true, {}, nullptr},
        Scenario{"AskedAndGoingOn", false, {}, nullptr},
        // No to the skipped thumbnail's question, Yes to giving up the folder.
        Scenario{"AbandonedAtTheUnloadableFile", false, {DialogAnswer::No, DialogAnswer::Yes}, nullptr},
        Scenario{"AbortAtTheThirdFile", true, {},
                 [](ScanThreadsTest&, Session& session, const std::string& status) {
                     if (statusNames(status, "c-progressive.jpg")) session.Process.AbortRequested = true;
                 }},
        // The entry must show the file as it is at its turn, also when the
        // workers have read it before.
        Scenario{"FileRewrittenAfterItWasReadAhead", true, {},
                 [](ScanThreadsTest& test, Session&, const std::string& status) {
                     if (!statusNames(status, "e-cut.jpg")) return;
                     giveWorkersTimeToReadAhead();
                     test::writeFile(test.photo("k-small.jpg"), test::encodeJpeg(test::photoLike(200, 100)));
                 }},
        Scenario{"FileRemovedAfterItWasReadAhead", true, {},
                 [](ScanThreadsTest& test, Session&, const std::string& status) {
                     if (!statusNames(status, "e-cut.jpg")) return;
                     giveWorkersTimeToReadAhead();
                     std::filesystem::remove(test.photo("j-comment.jpg"));
                 }},
        Scenario{"SecondScanTakesOverTheUnchangedFiles", true, {}, nullptr, true}),
    [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kavel

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/KeptMemory.h"
#include "base/MemoryBudget.h"
#include "base/MemoryLimits.h"
#include "gallery/SaveRun.h"
#include "model/DirectoryScan.h"
#include "model/Session.h"
#include "support/ForcedThreads.h"
#include "support/JpegFixture.h"
#include "support/MixedPhotoFolder.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"

// A scan that knows what the save run will ask makes the scaled originals of
// progressive files without upsampling from the decoding of their previews.
// The run writes exactly the files it would have written without them, and
// goes its own way whenever its request or the file is not the one the scan
// had.

namespace kavel {
namespace {

using test::encodeJpeg;
using test::JpegOptions;
using test::photoLike;
using test::TempDir;
using test::writeFile;

const std::vector<std::pair<int, int>> k444 = {{1, 1}, {1, 1}, {1, 1}};

std::string progressive(int width, int height, int components, const std::vector<std::pair<int, int>>& sampling) {
    JpegOptions options;
    options.progressive = true;
    options.sampling = sampling;
    return encodeJpeg(photoLike(width, height, components), options);
}

void writeFolder(const TempDir& photos) {
    std::filesystem::remove_all(photos.path() / "gallery");
    writeFile(photos.file("a-444.jpg"), progressive(700, 500, 3, k444));
    writeFile(photos.file("b-420.jpg"), progressive(700, 500, 3, {}));
    writeFile(photos.file("c-baseline.jpg"), encodeJpeg(photoLike(700, 500)));
    writeFile(photos.file("d-grey.jpg"), progressive(500, 700, 1, {}));
    writeFile(photos.file("e-small-444.jpg"), progressive(200, 150, 3, k444));
}

// The files that qualify and need making smaller for 400 wide.
const std::vector<std::string> kKept = {"a-444.jpg", "d-grey.jpg"};

using Step = std::function<void(Session&, const TempDir& photos)>;

struct Change {
    const char* name;
    Step beforeScan;
    Step beforeSave;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

void nothing(Session&, const TempDir&) {}

void poorScaling(Session& session, const TempDir&) { session.Preferences->OriginalQuality = 0; }

void fixedCanvas(Session& session, const TempDir&) {
    session.Preferences->ImgFixSize = true;
    session.Settings.OrigHeight = {true, "350"};
    session.Settings.UpdateFixSizeOffers();
}

const Change kChanges[] = {
    {"nothing", nothing, nothing},
    {"poor scaling", poorScaling, nothing},
    {"a fixed canvas", fixedCanvas, nothing},
    {"another quality", nothing, [](Session& session, const TempDir&) { session.Preferences->JPEGQuality = 60; }},
    {"another limit", nothing, [](Session& session, const TempDir&) { session.Settings.OrigWidth = {true, "300"}; }},
    {"another method", nothing, poorScaling},
    {"another filter", nothing,
     [](Session& session, const TempDir&) { session.Preferences->OriginalAlgorithm = "Mitchell"; }},
    {"a fixed canvas after the scan", nothing, fixedCanvas},
    {"the photo rewritten", nothing,
     [](Session&, const TempDir& photos) { writeFile(photos.file("a-444.jpg"), progressive(640, 480, 3, k444)); }},
};

struct SavedRun {
    std::vector<std::string> KeptAfterScan;
    std::map<std::string, std::string> Written;
    bool AnyKeptAfterSave = false;
};

class KeptOriginals : public testing::TestWithParam<std::tuple<Change, int>> {
protected:
    // The scan expects the run's request unless told it writes no originals.
    SavedRun run(bool scanExpectsOriginals) {
        const auto& [change, threads] = GetParam();
        const test::ForcedThreads forced(threads);
        writeFolder(photos);
        test::RecordingUserInterface ui;
        Session session{ui, std::make_unique<TPreferences>(home.file(scanExpectsOriginals ? "kept.ini" : "plain.ini"))};
        session.Settings.Directory = photos.path().string();
        session.Settings.OrigWidth = {true, "400"};
        session.Settings.MenuOnlyThumbs = !scanExpectsOriginals;
        session.Preferences->Slideshow = false;
        change.beforeScan(session, photos);
        EXPECT_EQ(Generate(session), GenerateOutcome::Scanned);
        SavedRun result;
        for (int i = 0; i < session.List.Count(); ++i)
            if (session.List.Items(i).KeptOriginal()) result.KeptAfterScan.push_back(session.List.Items(i).Filename());

        session.Settings.MenuOnlyThumbs = false;
        change.beforeSave(session, photos);
        EXPECT_TRUE(ActionSaveExecute(session));
        for (int i = 0; i < session.List.Count(); ++i)
            result.AnyKeptAfterSave = result.AnyKeptAfterSave || session.List.Items(i).KeptOriginal();
        for (const auto& [name, bytes] : test::filesBelow((photos.path() / "gallery").string()))
            if (name.ends_with(".jpg")) result.Written[name] = bytes;
        return result;
    }

    TempDir home;
    TempDir photos;
};

TEST_P(KeptOriginals, RunWritesWhatItWouldWriteWithoutThem) {
    const std::size_t keptBefore = KeptMemory::Held();
    const SavedRun plain = run(false);
    EXPECT_TRUE(plain.KeptAfterScan.empty());
    const SavedRun kept = run(true);
    EXPECT_EQ(kept.KeptAfterScan, kKept);
    // A copy serves once; one that does not serve goes with the run too.
    EXPECT_FALSE(kept.AnyKeptAfterSave);
    EXPECT_EQ(KeptMemory::Held(), keptBefore);

    ASSERT_EQ(kept.Written.size(), 10u);
    for (const auto& [name, bytes] : plain.Written) {
        SCOPED_TRACE(name);
        ASSERT_EQ(kept.Written.count(name), 1u);
        EXPECT_TRUE(kept.Written.at(name) == bytes) << "differs";
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptOriginals, testing::Combine(testing::ValuesIn(kChanges), testing::Values(1, 4)));

TEST(KeptOriginalsOfEntries, GoWhenTheEntryLoadsAgain) {
    TempDir home;
    TempDir photos;
    writeFolder(photos);
    test::RecordingUserInterface ui;
    Session session{ui, std::make_unique<TPreferences>(home.file("k.ini"))};
    session.Settings.Directory = photos.path().string();
    session.Settings.OrigWidth = {true, "400"};
    const std::size_t keptBefore = KeptMemory::Held();
    ASSERT_EQ(Generate(session), GenerateOutcome::Scanned);
    TThumb& entry = session.List.Items(0);
    ASSERT_EQ(entry.Filename(), "a-444.jpg");
    ASSERT_NE(entry.KeptOriginal(), nullptr);
    EXPECT_GT(KeptMemory::Held(), keptBefore);

    entry.Reload();
    EXPECT_EQ(entry.KeptOriginal(), nullptr);
    session.List.Remove(session.List.Items(3));  // d-grey.jpg
    EXPECT_EQ(KeptMemory::Held(), keptBefore);
}

TEST(KeptMemory, NothingMoreIsKeptBeyondTheCap) {
    const std::size_t room = KeptMemory::Cap() - KeptMemory::Held();
    KeptMemory::Reservation most = KeptMemory::Reserve(room - 10);
    ASSERT_TRUE(most.Granted());
    EXPECT_FALSE(KeptMemory::Full());
    EXPECT_FALSE(KeptMemory::Reserve(11).Granted());
    {
        const KeptMemory::Reservation last = KeptMemory::Reserve(10);
        EXPECT_TRUE(last.Granted());
        EXPECT_TRUE(KeptMemory::Full());
    }
    EXPECT_FALSE(KeptMemory::Full());
    most = KeptMemory::Reservation();
    EXPECT_EQ(KeptMemory::Held(), KeptMemory::Cap() - room);
}

// Copies are made before their size is known. Once one no longer fits, the
// next ones of that size would be made only to be dropped, until room is made.
TEST(KeptMemory, ARefusalLeavesItFullUntilTheRefusedSizeFitsAgain) {
    const std::size_t room = KeptMemory::Cap() - KeptMemory::Held();
    KeptMemory::Reservation most = KeptMemory::Reserve(room - 50);
    ASSERT_TRUE(most.Granted());
    EXPECT_FALSE(KeptMemory::Full());
    EXPECT_FALSE(KeptMemory::Reserve(60).Granted());
    EXPECT_TRUE(KeptMemory::Full());
    most = KeptMemory::Reservation();
    EXPECT_FALSE(KeptMemory::Full());
}

// The copies kept stay beside the jobs' own budget: a machine with little
// memory keeps few of them, a large one no more than a small run needs.
TEST(KeptMemory, CapIsASmallShareOfTheRunsBudget) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    const std::vector<std::pair<std::uint64_t, std::size_t>> physicalAndCap = {
        {1024 * kMiB, 16 * kMiB}, {2048 * kMiB, 32 * kMiB}, {32768 * kMiB, 64 * kMiB}};
    for (const auto& [physical, cap] : physicalAndCap) {
        MemoryLimits limits;
        limits.Physical = physical;
        EXPECT_EQ(KeptMemory::CapFor(MemoryBudget::For(limits, 4)), cap) << physical / kMiB << " MiB";
    }
}

}  // namespace
}  // namespace kavel

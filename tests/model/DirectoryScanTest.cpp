#include "model/DirectoryScan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/LogMessage.h"
#include "model/Session.h"
#include "support/ExifSamples.h"
#include "support/JpegFixture.h"
#include "support/LocaleEnvironment.h"
#include "support/PhotoFiles.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"
#include "support/TestLog.h"

namespace kavel {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;
using test::writePhoto;

const char* const kConfirmGeneration =
    "You already have thumbnails in the list.\r\nGenerating a new list will discard any changes that you have "
    "made,\r\n\r\nDo you really want to generate a new list?";
const char* const kSkippedQuestionTail =
    "\r\n\r\nDo you want to change your preferences?\r\n\r\nPress [Yes] to change your preferences.\r\nPress [No] "
    "to proceed.\r\nPress [Cancel] to abort the whole operation.";

class GenerateTest : public testing::Test {
protected:
    GenerateTest() { session.Settings.Directory = directory; }
    ~GenerateTest() override { CloseActiveLog(); }

    void openLog(int threshold) { test::OpenTestLog(logPath, threshold); }

    std::vector<std::string> logLines() const { return test::CrLfLines(readFile(logPath)); }

    void photo(const std::string& name, int width = 40, int height = 30) { writePhoto(photos.file(name), width, height); }

    std::vector<std::string> entryNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < session.List.Count(); ++i) names.push_back(session.List.Items(i).Filename());
        return names;
    }

    std::vector<std::string> captions() const {
        std::vector<std::string> result;
        for (const auto& question : ui.Questions) result.push_back(question.Caption);
        return result;
    }

    test::RecordingUserInterface ui;
    TempDir home;
    TempDir photos;
    const std::string directory = photos.path().string();
    const std::string logPath = home.file("scan.log");
    Session session{ui, std::make_unique<TPreferences>(home.file("Kavel.ini"))};
    TPreferences& preferences = *session.Preferences;
};

TEST_F(GenerateTest, TheLastStatusCountsThePhotosThatWouldPublishTheirLocation) {
    for (const char* name : {"a.jpg", "b.jpg"})
        writeFile(photos.file(name), test::CameraJpeg(test::MakeCameraExif(), "", 16, 16));
    photo("plain.jpg");
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed);
        preferences.RemoveLocation = removed;
        ASSERT_EQ(Generate(session), GenerateOutcome::Scanned);
        EXPECT_EQ(ui.Statuses.back(),
                  removed ? "Files processed: 3" : "Files processed: 3 | 2 of the active photos carry a location (GPS).");
    }
}

TEST_F(GenerateTest, LoadsTheJpegFilesInNameOrderAndReportsProgress) {
    photo("b.jpeg");
    photo("a.JPG");
    photo("C.jpg");
    writeFile(photos.file("c.png"), "not an image file");
    std::filesystem::create_directory(photos.file("folder.jpg"));

    EXPECT_EQ(Generate(session), GenerateOutcome::Scanned);

    EXPECT_EQ(entryNames(), (std::vector<std::string>{"a.JPG", "b.jpeg", "C.jpg"}));
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(ui.ProgressTexts, (std::vector<std::string>{"", "0 %", "33 %", "67 %", ""}));
    EXPECT_EQ(ui.Titles, (std::vector<std::string>{"0 % | Kavel", "33 % | Kavel", "67 % | Kavel", "Kavel"}));
    EXPECT_EQ(ui.Statuses, (std::vector<std::string>{"Processing file a.JPG (1 of 3)",
                                                     "Processing file b.jpeg (2 of 3)",
                                                     "Processing file C.jpg (3 of 3)", "Files processed: 3"}));
    EXPECT_EQ(ui.BusyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(session.List.CurrentEntry(), &session.List.Items(0));
    EXPECT_EQ(session.List.Items(0).DirName(), directory + "/");
    EXPECT_EQ(preferences.LastDir, directory);
    EXPECT_FALSE(session.Process.ThumbsSaved);
}

TEST_F(GenerateTest, LogHoldsTheScanAtEachLevel) {
    photo("a.jpg");
    photo("a_th.jpg");
    photo("b.jpg");
    openLog(4);
    Generate(session);
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "Generating thumbnail list from directory " + directory,
                              "[Hint   ] Skipped file: a_th.jpg",
                              "[Warning] Some files were skipped because they already seem to be thumbnail images "
                              "(the prefix or suffix matches the file name): a_th.jpg, ...",
                              "  Processing a.jpg",
                              "  Processing b.jpg",
                          }));
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"a.jpg", "b.jpg"}));

    openLog(0);
    Generate(session);
    EXPECT_EQ(logLines(), std::vector<std::string>{"Generating thumbnail list from directory " + directory});
    EXPECT_TRUE(ui.Questions.empty());
}

TEST_F(GenerateTest, SkipRuleComparesTheMarkWithTheStemIgnoringCase) {
    struct Case {
        bool useSuffix;
        std::string suffix;
        std::vector<std::string> files;
        std::vector<std::string> loaded;
    };
    const std::vector<Case> cases = {
        {true, "_th", {"beach_TH.jpg", "beach.jpg", "th.jpg"}, {"beach.jpg", "th.jpg"}},
        {false, "th_", {"Thumb.jpg", "th_beach.jpg", "TH_x.jpg"}, {"Thumb.jpg"}},
        {true, "_th", {"a_th.b.jpg", "a.b_th.jpg"}, {"a_th.b.jpg"}},
        {true, "ÄB", {"xäb.jpg", "äbx.jpg"}, {"äbx.jpg"}},
        // An empty or blank mark counts as the default one, so not every file is a thumbnail.
        {true, "", {"p_th.jpg", "p.jpg"}, {"p.jpg"}},
        {false, " ", {"th_p.jpg", "p.jpg"}, {"p.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        for (const auto& entry : std::filesystem::directory_iterator(photos.path())) std::filesystem::remove(entry);
        for (const std::string& name : c.files) photo(name, 8, 8);
        preferences.UseSuffix = c.useSuffix;
        preferences.Suffix = c.suffix;
        session.List.Clear();
        openLog(2);
        Generate(session);
        EXPECT_EQ(entryNames(), c.loaded);
    }
}

TEST_F(GenerateTest, SkippedFilesQuestionWithoutALog) {
    photo("a.jpg");
    photo("a_th.jpg");
    const std::string message =
        "Some files were skipped because they already seem to be thumbnail images (the prefix or suffix matches "
        "the file name):\r\n a_th.jpg, ...";

    struct Case {
        DialogAnswer answer;
        std::vector<std::string> loaded;
        int preferencesOpened;
        GenerateOutcome outcome;
    };
    const Case cases[] = {
        {DialogAnswer::No, {"a.jpg"}, 0, GenerateOutcome::Scanned},
        {DialogAnswer::Cancel, {}, 0, GenerateOutcome::Declined},
        {DialogAnswer::Yes, {}, 1, GenerateOutcome::Declined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        session.List.Clear();
        ui.Questions.clear();
        ui.PreferencesOpened = 0;
        ui.Answers = {c.answer};
        EXPECT_EQ(Generate(session), c.outcome);
        ASSERT_EQ(ui.Questions.size(), 1u);
        const auto& question = ui.Questions[0];
        EXPECT_EQ(question.Text, message + kSkippedQuestionTail);
        EXPECT_EQ(question.Caption, "Files Skipped");
        EXPECT_EQ(question.Buttons, DialogButtons::YesNoCancel);
        EXPECT_EQ(question.Icon, DialogIcon::Information);
        EXPECT_EQ(question.Default, DialogAnswer::No);
        EXPECT_EQ(entryNames(), c.loaded);
        EXPECT_EQ(ui.PreferencesOpened, c.preferencesOpened);
        EXPECT_EQ(ui.Statuses.back(), "Files processed: " + std::to_string(c.loaded.size()));
    }
}

TEST_F(GenerateTest, SkippedNamesStopGrowingAtEightyCharacters) {
    photo("keep.jpg");
    for (int i = 0; i < 30; ++i) photo("p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "_th.jpg", 8, 8);
    openLog(2);
    Generate(session);
    // Each name and its ", " take 12 characters; the seventh name crosses 80.
    std::string names;
    for (int i = 0; i < 7; ++i) names += "p0" + std::to_string(i) + "_th.jpg, ";
    EXPECT_EQ(logLines().at(1),
              "[Warning] Some files were skipped because they already seem to be thumbnail images (the prefix or "
              "suffix matches the file name): " +
                  names + "...");
}

TEST_F(GenerateTest, NothingToLoadIsAWarning) {
    const std::string message = "No matching files found for the specified extension.";
    const std::string hint = "Did you choose a prefix/suffix that occurs in the filenames? If so check the preferences.";

    EXPECT_EQ(Generate(session), GenerateOutcome::Scanned);
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0].Text, message + "\r\n" + hint);
    EXPECT_EQ(ui.Questions[0].Caption, "No files found");
    EXPECT_EQ(ui.Questions[0].Buttons, DialogButtons::OK);
    EXPECT_EQ(ui.Questions[0].Icon, DialogIcon::Warning);
    EXPECT_EQ(ui.Statuses, std::vector<std::string>{"Files processed: 0"});

    // Only thumbnails: the nothing-found warning, not the skipped-files one.
    photo("a_th.jpg");
    ui.Questions.clear();
    Generate(session);
    EXPECT_EQ(captions(), std::vector<std::string>{"No files found"});
    EXPECT_EQ(session.List.Count(), 0);

    openLog(2);
    ui.Questions.clear();
    Generate(session);
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(logLines().back(), "[Error  ] " + message);
}

TEST_F(GenerateTest, MissingDirectoryFails) {
    session.Settings.Directory = directory + "/missing";
    const std::string message = "Directory does not exist! (" + directory + "/missing)";
    openLog(2);
    try {
        Generate(session);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), message);
    }
    EXPECT_EQ(logLines(), std::vector<std::string>{"[Error  ] " + message});
    EXPECT_TRUE(ui.BusyChanges.empty());
    EXPECT_TRUE(ui.Statuses.empty());
    EXPECT_NE(preferences.LastDir, session.Settings.Directory);
}

TEST_F(GenerateTest, ANewListIsConfirmedUnlessLogged) {
    photo("a.jpg");
    Generate(session);
    TThumb* entry = &session.List.Items(0);

    ui.Answers = {DialogAnswer::No};
    EXPECT_EQ(Generate(session), GenerateOutcome::Declined);
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0].Text, kConfirmGeneration);
    EXPECT_EQ(ui.Questions[0].Caption, "Confirm generation");
    EXPECT_EQ(ui.Questions[0].Icon, DialogIcon::Question);
    EXPECT_EQ(ui.Questions[0].Default, DialogAnswer::Yes);
    EXPECT_EQ(&session.List.Items(0), entry);
    EXPECT_EQ(ui.BusyChanges.size(), 2u);

    openLog(2);
    EXPECT_EQ(Generate(session), GenerateOutcome::Scanned);
    EXPECT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(logLines().at(0),
              "[Warning] You already have thumbnails in the list.Generating a new list will discard any changes that "
              "you have made,Do you really want to generate a new list?");
}

TEST_F(GenerateTest, UnchangedEntriesAreTakenOverChangedOnesReloaded) {
    photo("a.jpg");
    photo("b.jpg");
    photo("c.jpg");
    openLog(2);
    Generate(session);
    TThumb* a = &session.List.Items(0);
    TThumb* b = &session.List.Items(1);
    TThumb* c = &session.List.Items(2);
    a->SetActive(false);
    a->SetComment("kept");
    session.List.SetHideInactive(true);
    session.List.Arrange();

    test::setFileTimes(photos.file("b.jpg"), test::localSeconds(2015, 3, 3, 3, 3, 4), 0);
    Generate(session);
    EXPECT_EQ(&session.List.Items(0), a);
    EXPECT_NE(&session.List.Items(1), b);
    EXPECT_EQ(&session.List.Items(2), c);
    EXPECT_FALSE(a->Active());
    EXPECT_EQ(a->Comment(), "kept");
    EXPECT_TRUE(a->Visible);
    EXPECT_FALSE(session.List.HideInactive());
    EXPECT_EQ(a->Top, 5);

    // Other thumbnail limits reload every entry, and the active state comes from the name again.
    session.Settings.ThumbWidth.Value = "20";
    Generate(session);
    EXPECT_NE(&session.List.Items(0), a);
    EXPECT_TRUE(session.List.Items(0).Active());
    EXPECT_EQ(session.List.Items(0).Comment(), "");
    EXPECT_EQ(session.List.Items(0).FittedWidth(), 20);
}

TEST_F(GenerateTest, ThumbnailLimitsGoIntoThePreferencesAndTheList) {
    photo("a.jpg", 300, 200);
    preferences.ThumbFixSize = true;
    preferences.ImgFixSize = true;
    preferences.ThumbFixSizeActive = true;
    session.Settings.ThumbWidth = {true, "abc"};
    session.Settings.ThumbHeight = {false, "90"};
    session.Process.ThumbsSaved = true;
    openLog(2);
    Generate(session);

    EXPECT_EQ(session.List.MaxWidth(), 160);
    EXPECT_EQ(session.List.MaxHeight(), 0);
    EXPECT_EQ(session.List.Items(0).FittedWidth(), 160);
    EXPECT_TRUE(preferences.ThumbConstrWidthFlag);
    EXPECT_FALSE(preferences.ThumbConstrHeightFlag);
    // Read back from the fields at the end: the height is a number, the width is not.
    EXPECT_EQ(preferences.ThumbConstrHeight, 90);
    EXPECT_EQ(preferences.ThumbConstrWidth, 160);
    EXPECT_EQ(session.Process.GeneratedMaxWidth, 160);
    EXPECT_EQ(session.Process.GeneratedMaxHeight, -1);
    EXPECT_TRUE(preferences.ThumbFixSize);
    EXPECT_TRUE(preferences.ImgFixSize);
    EXPECT_FALSE(preferences.ThumbFixSizeActive);
    EXPECT_FALSE(session.Process.ThumbsSaved);
}

TEST_F(GenerateTest, AbortStopsAfterTheCurrentFile) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) photo(name);
    ui.OnProcessEvents = [&] {
        if (!ui.Statuses.empty() && ui.Statuses.back().starts_with("Processing file b.jpg"))
            session.Process.AbortRequested = true;
    };
    EXPECT_EQ(Generate(session), GenerateOutcome::Aborted);
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(ui.Statuses.back(), "Files processed: 2 (ABORTED)");
    EXPECT_FALSE(session.Process.AbortRequested);
    EXPECT_FALSE(session.Flags.RunAborted);
    EXPECT_EQ(ui.Titles.back(), "Kavel");
    EXPECT_EQ(ui.BusyChanges, (std::vector<bool>{true, false}));
}

// Opens the writing end of a FIFO whenever a reader has waited too long for
// one, so that a scan that blocks on the FIFO still ends, and remembers that
// it had to.
class FifoWatch {
public:
    explicit FifoWatch(std::string fifo) : fifo_(std::move(fifo)), thread_([this] { watch(); }) {}
    ~FifoWatch() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool readerWaited() const { return readerWaited_; }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; })) {
            const int fd = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) continue;  // nobody is waiting
            readerWaited_ = true;
            close(fd);
        }
    }

    std::string fifo_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> readerWaited_ = false;
    std::thread thread_;
};

class BadInputTest : public GenerateTest {
protected:
    BadInputTest() {
        photo("a.jpg", 64, 48);
        const std::string good = readFile(photos.file("a.jpg"));
        writeFile(photos.file("b-empty.jpg"), "");
        writeFile(photos.file("c-cut.jpg"), good.substr(0, 120));
        test::JpegOptions progressive;
        progressive.progressive = true;
        writeFile(photos.file("c-scans.jpg"),
                  test::withEmptyScans(test::encodeJpeg(test::photoLike(64, 48), progressive), 20000));
        writeFile(photos.file("d-text.jpg"), "plain text, not a JPEG");
        std::filesystem::create_symlink(photos.file("nowhere.jpg"), photos.file("e-dangling.jpg"));
        EXPECT_EQ(mkfifo(photos.file("f-fifo.jpg").c_str(), 0600), 0);
        photo("f-vanishes.jpg");
        std::filesystem::create_symlink("/dev/zero", photos.file("f-zero.jpg"));
        photo("g.jpg");
        ui.OnProcessEvents = [this] {
            if (!ui.Statuses.empty() && ui.Statuses.back().starts_with("Processing file f-vanishes.jpg"))
                std::filesystem::remove(photos.file("f-vanishes.jpg"));
        };
    }

    ~BadInputTest() override { EXPECT_FALSE(watch.readerWaited()) << "the scan waited for a writer of a FIFO"; }

    const std::vector<std::string> failing = {"b-empty.jpg",    "c-cut.jpg",  "c-scans.jpg",    "d-text.jpg",
                                              "e-dangling.jpg", "f-fifo.jpg", "f-vanishes.jpg", "f-zero.jpg"};
    FifoWatch watch{photos.file("f-fifo.jpg")};
};

TEST_F(BadInputTest, EachBadFileIsLoggedAndTheScanGoesOn) {
    openLog(2);
    EXPECT_EQ(Generate(session), GenerateOutcome::Scanned);
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"a.jpg", "g.jpg"}));
    std::vector<std::string> expected{"Generating thumbnail list from directory " + directory};
    for (const std::string& name : failing) expected.push_back("[Error  ] File " + name + " could not be loaded.");
    EXPECT_EQ(logLines(), expected);
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_FALSE(session.Flags.RunAborted);
    for (int i = 0; i < session.List.Count(); ++i) EXPECT_EQ(session.List.Items(i).SourceImage(), nullptr);
}

TEST_F(BadInputTest, AHintAfterEachErrorSaysWhy) {
    openLog(3);
    EXPECT_EQ(Generate(session), GenerateOutcome::Scanned);
    const std::vector<std::string> lines = logLines();
    const struct {
        const char* name;
        const char* reason;  // what the hint line must say
    } reasons[] = {
        {"b-empty.jpg", "JPEG error #"},
        {"c-cut.jpg", "JPEG error #"},
        {"d-text.jpg", "JPEG error #53 (Not a JPEG file: starts with 0x70 0x6c)"},
        {"e-dangling.jpg", "No such file or directory"},
        {"f-fifo.jpg", "not a regular file"},
        {"f-vanishes.jpg", "No such file or directory"},
        {"f-zero.jpg", "not a regular file"},
    };
    for (const auto& r : reasons) {
        const auto error = std::find(lines.begin(), lines.end(), std::string("[Error  ] File ") + r.name +
                                                                     " could not be loaded.");
        ASSERT_NE(error, lines.end()) << r.name;
        ASSERT_NE(error + 1, lines.end()) << r.name;
        EXPECT_TRUE(error[1].starts_with("[Hint   ] ")) << error[1];
        EXPECT_NE(error[1].find(r.reason), std::string::npos) << error[1];
    }
}

TEST_F(BadInputTest, WithoutALogEachIsAskedAndYesAbandonsTheDirectory) {
    EXPECT_EQ(Generate(session), GenerateOutcome::Scanned);
    ASSERT_EQ(ui.Questions.size(), failing.size());
    for (std::size_t i = 0; i < failing.size(); ++i) {
        EXPECT_EQ(ui.Questions[i].Text, "File " + failing[i] +
                                            " could not be loaded.\r\n\r\nDo you want to abort processing the "
                                            "current directory?");
        EXPECT_EQ(ui.Questions[i].Caption, "Error adding file");
        EXPECT_EQ(ui.Questions[i].Icon, DialogIcon::Warning);
        EXPECT_EQ(ui.Questions[i].Default, DialogAnswer::No);
    }

    session.List.Clear();
    photo("f-vanishes.jpg");
    ui.Questions.clear();
    ui.Answers = {DialogAnswer::No, DialogAnswer::Yes};
    EXPECT_EQ(Generate(session), GenerateOutcome::Aborted);
    EXPECT_EQ(ui.Questions.size(), 2u);
    EXPECT_EQ(entryNames(), std::vector<std::string>{"a.jpg"});
    EXPECT_TRUE(session.Flags.RunAborted);
    EXPECT_EQ(ui.Statuses.back(), "Files processed: 1 (ABORTED)");
}

TEST_F(GenerateTest, NamesDifferingInCaseOnlyAreBothListed) {
    photo("Beach.jpg");
    photo("beach.jpg");
    photo("apfel.jpg");
    photo("Zebra.jpg");
    openLog(2);
    Generate(session);
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"apfel.jpg", "Beach.jpg", "beach.jpg", "Zebra.jpg"}));
}

// Name order follows the user's locale, in the scan and in a sort by name.
struct LocaleOrderCase {
    const char* locale;
    std::vector<std::string> order;
};

void PrintTo(const LocaleOrderCase& c, std::ostream* out) { *out << c.locale; }

class LocaleOrderTest : public GenerateTest, public testing::WithParamInterface<LocaleOrderCase> {};

TEST_P(LocaleOrderTest, ScanAndSortByNameFollowTheUsersLocale) {
    const LocaleOrderCase& c = GetParam();
    if (!test::LocaleAvailable(c.locale)) GTEST_SKIP() << c.locale << " is not generated here (scripts/setup makes it)";
    for (const char* name : {"zoe.jpg", "Émile.jpg", "eva.jpg", "Zeta.jpg"}) photo(name);
    const test::UserLocale locale(c.locale);
    openLog(2);
    EXPECT_EQ(Generate(session), GenerateOutcome::Scanned);
    EXPECT_EQ(entryNames(), c.order);

    session.List.Sort(SortComparison(SortKey::Name, SortDirection::Descending));
    EXPECT_EQ(entryNames(), std::vector<std::string>(c.order.rbegin(), c.order.rend()));
    session.List.Sort(SortComparison(SortKey::Name, SortDirection::Ascending));
    EXPECT_EQ(entryNames(), c.order);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleOrderTest,
    testing::Values(LocaleOrderCase{"C", {"eva.jpg", "Zeta.jpg", "zoe.jpg", "Émile.jpg"}},
                    LocaleOrderCase{"de_DE.UTF-8", {"Émile.jpg", "eva.jpg", "Zeta.jpg", "zoe.jpg"}}),
    [](const auto& info) { return std::string(info.param.locale).substr(0, 2); });

}  // namespace
}  // namespace kavel

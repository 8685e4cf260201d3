/*
 * Calls StartUp() inside the test process and checks what a command line does to a session: the
 * returned result, the settings and flags, and the preferences. The fixture builds the session on
 * a recording user interface and a preferences file in a scratch folder, so messages can be
 * counted and nothing of the user's is touched. A test may first change the stored preferences,
 * then calls start(), then reads the outcome. The two large tables build a new session for every
 * row. The active log is shared by the whole process, which is why the fixture closes it at the
 * end.
 */
#include "app/StartUp.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "base/LogMessage.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

using test::readFile;
using test::RecordingUserInterface;
using test::TempDir;
using test::writeFile;

class StartUpTest : public ::testing::Test {
protected:
    StartUpTest() : session(ui, std::make_unique<TPreferences>(dir.file("kavel.ini"))) {}
    // This body runs before the members are destroyed, so a log in the scratch folder is closed
    // while the folder still exists, and the next test begins without one.
    ~StartUpTest() override { CloseActiveLog(); }

    StartUpResult start(std::vector<std::string> arguments) {
        // The program's name takes the first place, as in the arguments of a real start.
        arguments.insert(arguments.begin(), "kavel");
        return StartUp(session, arguments);
    }
    // Asks the session anew each time, because --ini-file puts another store in place of the
    // first; a reference kept from before start() would speak of the old one.
    TPreferences& prefs() { return *session.Preferences; }

    // The order matters: the session is built from the folder and the user interface, and as the
    // last member it is destroyed before them.
    TempDir dir;
    RecordingUserInterface ui;
    Session session;
};

TEST_F(StartUpTest, NoArgumentsIsInteractiveAndKeepsThePreferencesWritable) {
    prefs().LastDir = "/photos/last";
    const StartUpResult result = start({});
    EXPECT_FALSE(result.BatchStart);
    EXPECT_FALSE(result.CommandLineError);
    EXPECT_FALSE(result.ShowBatchHint);
    EXPECT_FALSE(prefs().CommandLineOverride);
    // With no directory argument the last one used is offered.
    EXPECT_EQ(session.Settings.Directory, "/photos/last");
    EXPECT_TRUE(ui.Errors.empty());
}

TEST_F(StartUpTest, OutputDirectoryWithoutDirectoryIsInteractiveWithTheHint) {
    // Switched off beforehand, so that finding it on afterwards proves that -o does it.
    prefs().CreateDir = false;
    const StartUpResult result = start({"-o", "web"});
    EXPECT_FALSE(result.BatchStart);
    EXPECT_TRUE(result.ShowBatchHint);
    EXPECT_TRUE(prefs().CommandLineOverride);
    EXPECT_EQ(prefs().DirectoryName, "web");
    EXPECT_TRUE(prefs().CreateDir);
}

TEST_F(StartUpTest, QuitNeedsADirectory) {
    start({"-q"});
    EXPECT_FALSE(session.Flags.QuitWhenDone);
    EXPECT_FALSE(prefs().CommandLineOverride);  // -q alone changes no setting
}

TEST_F(StartUpTest, AbsolutePathsAreArgumentsNotOptions) {
    const std::string other = dir.file("other.ini");
    // The first argument that is no option becomes the directory, and "/second" has no effect. -x
    // stands before --ini-file and still holds, because it lands in the result and not in the
    // replaced store.
    const StartUpResult result = start({"-x", "--ini-file", other, "-q", "/home/me/photos", "/second"});
    EXPECT_TRUE(result.BatchStart);
    EXPECT_FALSE(result.BatchSave);
    EXPECT_TRUE(session.Flags.QuitWhenDone);
    EXPECT_EQ(prefs().IniFileName, other);
    EXPECT_EQ(session.Settings.Directory, "/home/me/photos");
    EXPECT_TRUE(prefs().CommandLineOverride);
}

TEST_F(StartUpTest, OptionsBeforeIniFileActOnTheDiscardedStore) {
    const std::string other = dir.file("other.ini");
    {
        // The inner block ends this object's life before start() opens the same file, so the value
        // is on disk by then.
        TPreferences otherPrefs(other);
        otherPrefs.DirectoryName = "from-other";
    }
    // "lost" goes into the first store, which --ini-file then replaces; the directory name must
    // therefore come from the other file.
    start({"-o", "lost", "--ini-file", other, "DIR"});
    EXPECT_EQ(prefs().DirectoryName, "from-other");
    // The discarded store was not written back.
    EXPECT_EQ(readFile(dir.file("kavel.ini")).find("lost"), std::string::npos);
}

TEST_F(StartUpTest, SavePreferencesAnywhereClearsTheOverride) {
    // The setting that follows would by itself mark the preferences as overridden, so the override
    // may not be decided where --save-preferences is read.
    const StartUpResult result = start({"--save-preferences", "--jpeg-quality", "70", "DIR"});
    EXPECT_TRUE(result.BatchStart);
    EXPECT_FALSE(prefs().CommandLineOverride);
    EXPECT_FALSE(result.ShowBatchHint);
    EXPECT_EQ(prefs().JPEGQuality, 70);
}

// Starts a fresh session with the arguments followed by a directory.
StartUpResult startWithDirectory(Session& session, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "kavel");
    arguments.push_back("DIR");
    return StartUp(session, arguments);
}

struct SettingCase {
    std::vector<std::string> arguments;
    // Called with the row's own session once StartUp() has returned.
    std::function<void(const Session&)> check;
};

TEST_F(StartUpTest, OptionEffectsOnSettings) {
    const SettingCase cases[] = {
        {{"--thumb-max-width", "0"}, [](const Session& s) { EXPECT_FALSE(s.Settings.ThumbWidth.Enabled); }},
        {{"--thumb-max-height", "120"},
         [](const Session& s) {
             EXPECT_TRUE(s.Settings.ThumbHeight.Enabled);
             EXPECT_EQ(s.Settings.ThumbHeight.Value, "120");
         }},
        {{"--orig-max-width=-5"},
         [](const Session& s) {
             // A negative number switches the limit on but is not taken as its value. The "=" ties
             // "-5" to the option; a separate word starting with a hyphen can be read as an
             // option, as "-p" followed by "-x" is in the error table.
             EXPECT_TRUE(s.Settings.OrigWidth.Enabled);
             EXPECT_EQ(s.Settings.OrigWidth.Value, "800");
         }},
        {{"--thumb-quality", "3", "--orig-quality", "2"},
         [](const Session& s) {
             // 3 is not stored as given and ends up as 1, while 2 is kept.
             EXPECT_EQ(s.Preferences->ThumbsQuality, 1);
             EXPECT_EQ(s.Preferences->OriginalQuality, 2);
         }},
        {{"--thumb-algorithm", "lanczos3", "--orig-algorithm", "gauss"},
         [](const Session& s) {
             // Names are matched without regard to case and stored in their proper spelling; the
             // unknown "gauss" leaves Lanczos3 in place.
             EXPECT_EQ(s.Preferences->ThumbsAlgorithm, "Lanczos3");
             EXPECT_EQ(s.Preferences->OriginalAlgorithm, "Lanczos3");
         }},
        {{"--thumb-algorithm", "b-SPLINE"}, [](const Session& s) { EXPECT_EQ(s.Preferences->ThumbsAlgorithm, "B-Spline"); }},
        {{"-pthumb_", "-s", "_small"},
         [](const Session& s) {
             // Prefix and suffix share one text field, and UseSuffix tells which of them it is.
             // The later option therefore wins, and "thumb_" is gone.
             EXPECT_TRUE(s.Preferences->UseSuffix);
             EXPECT_EQ(s.Preferences->Suffix, "_small");
         }},
        {{"--prefix=th_"},
         [](const Session& s) {
             EXPECT_FALSE(s.Preferences->UseSuffix);
             EXPECT_EQ(s.Preferences->Suffix, "th_");
         }},
        {{"--no-index", "--slideshow", "--no-convert-lowercase"},
         [](const Session& s) {
             EXPECT_FALSE(s.Preferences->CreateIndex);
             EXPECT_TRUE(s.Preferences->Slideshow);
             EXPECT_TRUE(s.Settings.MenuSlideshow);
             EXPECT_FALSE(s.Preferences->LowerCaseSaving);
         }},
        {{"--no-thumbs", "--no-originals", "--create-empty", "--no-create-output-dir"},
         [](const Session& s) {
             // The options and the settings are crosswise: leaving out thumbnails means only
             // originals, and leaving out originals means only thumbnails. Both can be set
             // together.
             EXPECT_TRUE(s.Settings.MenuOnlyOriginals);
             EXPECT_TRUE(s.Settings.MenuOnlyThumbs);
             EXPECT_TRUE(s.Flags.CreateEmpty);
             EXPECT_TRUE(s.Flags.NoCreateOutputDir);
         }},
        {{"--no-thumbs", "--thumbs"}, [](const Session& s) { EXPECT_FALSE(s.Settings.MenuOnlyOriginals); }},
        {{"--double-size-thumbs"}, [](const Session& s) { EXPECT_TRUE(s.Preferences->DoubleSizeThumbs); }},
        {{"--upright"}, [](const Session& s) { EXPECT_TRUE(s.Preferences->HonourOrientation); }},
        {{"--upright", "--no-upright"}, [](const Session& s) { EXPECT_FALSE(s.Preferences->HonourOrientation); }},
        {{"-h", "responsive", "--no-double-size-thumbs"},
         [](const Session& s) { EXPECT_FALSE(s.Preferences->DoubleSizeThumbs); }},
        {{"--incremental"}, [](const Session& s) { EXPECT_TRUE(s.Preferences->IncrementalSave); }},
        {{"--incremental", "--no-incremental"}, [](const Session& s) { EXPECT_FALSE(s.Preferences->IncrementalSave); }},
        {{"--thumb-max-height", "80", "--thumb-fixed-size-colour", "#FF8000"},
         [](const Session& s) {
             EXPECT_TRUE(s.Settings.ThumbFixSize);
             EXPECT_TRUE(s.Settings.ThumbFixSizeOffered);
             // The number has red in its lowest byte: FF, 80, 00 for red, green and blue become
             // 0x0080FF. The preferences keep the text as it was typed.
             EXPECT_EQ(s.Settings.ThumbFixSizeColour, 0x0080FFu);
             EXPECT_EQ(s.Preferences->ThumbFixSizeColour, "#FF8000");
         }},
        {{"--orig-fixed-size"},
         [](const Session& s) {
             EXPECT_TRUE(s.Settings.ImgFixSize);
             EXPECT_FALSE(s.Settings.ImgFixSizeOffered);  // the height limit is off
         }},
    };
    for (const SettingCase& c : cases) {
        // A folder, user interface and session for each row keep one row's options from colouring
        // the next.
        TempDir scratch;
        RecordingUserInterface caseUi;
        Session caseSession(caseUi, std::make_unique<TPreferences>(scratch.file("k.ini")));
        const StartUpResult result = startWithDirectory(caseSession, c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_TRUE(result.BatchStart);
        EXPECT_TRUE(caseUi.Errors.empty());
        c.check(caseSession);
    }
}

TEST_F(StartUpTest, StoredThumbnailFixedSizeIsIgnoredUnderOverride) {
    // A directory alone is enough to bring about the override, under which the stored switch is
    // cleared in the preferences too and not just passed over.
    prefs().ThumbFixSize = true;
    start({"DIR"});
    EXPECT_FALSE(session.Settings.ThumbFixSize);
    EXPECT_FALSE(prefs().ThumbFixSize);
}

TEST_F(StartUpTest, StoredThumbnailFixedSizeHoldsWithoutOverride) {
    prefs().ThumbFixSize = true;
    start({});
    EXPECT_TRUE(session.Settings.ThumbFixSize);
}

TEST_F(StartUpTest, MinimisedOnlyAtABatchStart) {
    // Both starts use the same session; only the added directory makes the difference.
    EXPECT_FALSE(start({"--minimized"}).Minimise);
    EXPECT_TRUE(start({"--minimized", "DIR"}).Minimise);
}

struct ErrorCase {
    std::vector<std::string> arguments;
    std::string message;
};

TEST_F(StartUpTest, CommandLineErrorsAreShownAndStartNoBatch) {
    // A message is the reason, a line end, and the option without its hyphens. Long names are
    // case-sensitive, so "--Quit" is unknown. "-p" does not swallow "-x" as its value, and for
    // "--quit=yes" the text reported is just "=".
    const ErrorCase cases[] = {
        {{"--thumb-max-width", "abc"}, "'abc' is not a valid integer value\r\noption: thumb-max-width"},
        {{"--jpeg-quality", "7x"}, "'7x' is not a valid integer value\r\noption: jpeg-quality"},
        {{"--Quit"}, "Invalid long command line option encountered!\r\noption: Quit"},
        {{"-z"}, "Invalid command line option encountered!\r\noption: z"},
        {{"-p", "-x"}, "Required argument missing!\r\noption: p"},
        {{"--quit=yes"}, "This long parameter expects no arguments!\r\noption: ="},
    };
    for (const ErrorCase& c : cases) {
        TempDir scratch;
        RecordingUserInterface caseUi;
        Session caseSession(caseUi, std::make_unique<TPreferences>(scratch.file("k.ini")));
        const StartUpResult result = startWithDirectory(caseSession, c.arguments);
        SCOPED_TRACE(c.message);
        EXPECT_TRUE(result.CommandLineError);
        EXPECT_FALSE(result.BatchStart);
        // Stops here if the count is wrong, since the next line reads the first element.
        ASSERT_EQ(caseUi.Errors.size(), 1u);
        EXPECT_EQ(caseUi.Errors[0], c.message);
    }
}

TEST_F(StartUpTest, UnconvertibleColourIsReportedAndTheBatchStillRuns) {
    const StartUpResult result = start({"--thumb-fixed-size-colour", "zzzzzz", "DIR"});
    // Unlike a bad number, a bad colour is reported without ending the start; the colour becomes
    // 0.
    EXPECT_TRUE(result.BatchStart);
    ASSERT_EQ(ui.Errors.size(), 1u);
    EXPECT_EQ(session.Settings.ThumbFixSizeColour, 0u);
}

TEST_F(StartUpTest, LogFileWithoutDirectoryIsEmptiedAndClosed) {
    const std::string log = dir.file("run.log");
    // Old contents are needed to show that --logfile empties the file even when no run follows.
    writeFile(log, "old lines\r\n");
    start({"--logfile", log});
    EXPECT_EQ(ActiveLog(), nullptr);
    EXPECT_EQ(readFile(log), "");
}

TEST_F(StartUpTest, OnlyTheFirstLogFileIsUsedAndTheWarningIsBelowTheThreshold) {
    const std::string first = dir.file("first.log");
    const std::string second = dir.file("second.log");
    start({"--logfile", first, "--logfile+", second, "--loglevel", "4", "DIR"});
    ASSERT_NE(ActiveLog(), nullptr);
    EXPECT_EQ(ActiveLog()->Level, 4);
    EXPECT_FALSE(std::filesystem::exists(second));
    // The second log file is refused, and the first one holds no line about it.
    EXPECT_EQ(readFile(first), "");
}

TEST_F(StartUpTest, LogLevelBeforeLogFileStillApplies) {
    // The level comes before there is a log to apply it to, so it has to be remembered until the
    // file is opened.
    start({"--loglevel", "0", "--logfile+", dir.file("run.log"), "DIR"});
    ASSERT_NE(ActiveLog(), nullptr);
    EXPECT_EQ(ActiveLog()->Level, 0);
}

TEST_F(StartUpTest, LogLevelOutOfRangeIsIgnored) {
    start({"--loglevel", "7", "--logfile", dir.file("run.log"), "DIR"});
    ASSERT_NE(ActiveLog(), nullptr);
    // 7 is dropped and the log keeps the level 2 it has without the option.
    EXPECT_EQ(ActiveLog()->Level, 2);
}

TEST_F(StartUpTest, UnopenableLogIsDroppedSilently) {
    const StartUpResult result = start({"--logfile", dir.file("missing/dir/run.log"), "DIR"});
    EXPECT_TRUE(result.BatchStart);
    EXPECT_EQ(ActiveLog(), nullptr);
    // The failure is not reported through the user interface, and the batch start goes ahead
    // without a log.
    EXPECT_TRUE(ui.Errors.empty());
}

TEST_F(StartUpTest, HtmlProfileOptionSwitchesAndWritesAtOnce) {
    start({"-h", "table", "DIR"});
    EXPECT_EQ(prefs().ProfileName, "table");
    // Guards the index below; both values come from the table profile, which the option has
    // already loaded.
    ASSERT_EQ(prefs().HTMLMid.size(), 2u);
    EXPECT_EQ(prefs().HTMLMid[0], "</tr>");
}

// --help and --version end the reading: nothing after them is looked at,
// no run follows, and the store is not written back at the end.
TEST_F(StartUpTest, HelpAndVersionEndTheReadingWithoutARun) {
    struct Row {
        std::vector<std::string> arguments;
        bool help;
        bool version;
    };
    // "abc" and "--bogus" would be errors if they were read, so their silence proves that reading
    // has stopped. With both options given, the first one counts.
    const std::vector<Row> rows = {
        {{"--help"}, true, false},
        {{"--version"}, false, true},
        {{"--version", "--thumb-max-width", "abc", "DIR"}, false, true},
        {{"--help", "--version"}, true, false},
        {{"-q", "--version", "--bogus", "DIR"}, false, true},
    };
    for (const Row& row : rows) {
        const StartUpResult result = start(row.arguments);
        const std::string arguments = testing::PrintToString(row.arguments);
        EXPECT_EQ(result.HelpRequested, row.help) << arguments;
        EXPECT_EQ(result.VersionRequested, row.version) << arguments;
        EXPECT_FALSE(result.BatchStart) << arguments;
        EXPECT_FALSE(result.CommandLineError) << arguments;
        EXPECT_TRUE(ui.Errors.empty()) << arguments;
        EXPECT_TRUE(prefs().CommandLineOverride) << arguments;
        // All rows share one session, so without this reset the first row's override would satisfy
        // the check in the later ones.
        prefs().CommandLineOverride = false;
    }
}

}  // namespace
}  // namespace kavel

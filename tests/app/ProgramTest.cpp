/*
 * Runs the built program as a child process and judges it by what a user could observe: exit
 * status, the two output streams, the log, the preferences file and the files in the gallery
 * folder. The tests prepare photographs and settings in scratch folders, call run() with a piece
 * of shell text, and then read the files left behind. Each run overwrites out.txt and err.txt in
 * the scratch HOME, so errors() speaks of the latest run and must be asked before the next one.
 * Log lines are compared after untimedLines() has cut off their timestamps.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "app/CommandLineOptions.h"
#include "i18n/VersionText.h"
#include "support/PhotoFiles.h"
#include "support/TempDir.h"
#include "support/TestLog.h"

namespace kavel {
namespace {

using test::readFile;
using test::TempDir;

// Runs the real program with HOME (and the other variables that locate the
// preferences file) pointing into a scratch folder and without a display, or
// with an X display that names no server.
class ProgramTest : public ::testing::Test {
protected:
    // The arguments are pasted into a shell command as they are, so callers put paths into single
    // quotes themselves. The result is the exit status, or -1 if there was no normal exit.
    int run(const std::string& arguments, const std::string& deadDisplay = "") {
        const std::string displayVariables =
            deadDisplay.empty() ? "QT_QPA_PLATFORM=offscreen" : "DISPLAY=" + deadDisplay;
        // env first removes the variables named with -u and then applies the assignments, so
        // DISPLAY can be cleared and set in the same command. The developer's own display,
        // platform choice and settings thus have no influence. Input from /dev/null keeps a
        // question from waiting for an answer.
        const std::string command = "env -u APPDATA -u USERPROFILE -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "
                                    "HOME='" +
                                    home.path().string() + "' " + displayVariables + " '" + program + "' " +
                                    arguments + " </dev/null >'" + home.file("out.txt") + "' 2>'" +
                                    home.file("err.txt") + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string errors() { return readFile(home.file("err.txt")); }

    // The lines of one section of an INI text, each with its line end.
    static std::string section(const std::string& ini, const std::string& name) {
        const std::string header = "[" + name + "]\r\n";
        const auto begin = ini.find(header);
        if (begin == std::string::npos) return {};
        const auto end = ini.find("\r\n\r\n", begin);
        // The end found is that of the last entry's text, and adding 2 keeps its line end. For
        // "[A]\r\nx=1\r\n\r\n" the header has 5 characters and the end is 8, so 8 + 2 - 0 - 5 = 5
        // characters remain: "x=1\r\n". If no blank line follows, the unsigned sum wraps to a huge
        // count and substr returns the rest of the text.
        return ini.substr(begin + header.size(), end + 2 - begin - header.size());
    }

    TempDir home;
    // A member rather than a constant, so that a test can start the program by another path.
    std::string program = KAVEL_PROGRAM;
};

TEST_F(ProgramTest, SavePreferencesStoresTheOptionInTheNamedFile) {
    const std::string ini = home.file("k.ini");
    // The status reflects the failed interactive start; the options have been read and stored all
    // the same.
    EXPECT_EQ(run("--ini-file '" + ini + "' --jpeg-quality 70 --save-preferences"), 1);  // no display
    const std::string text = readFile(ini);
    EXPECT_NE(section(text, "GENERAL").find("JPEGQuality=70\r\n"), std::string::npos);
    for (const char* profile : {"profile_table", "profile_slideshowlinked", "profile_responsive", "profile_default"})
        EXPECT_FALSE(section(text, profile).empty()) << profile;
    // The default store was created and rewritten before --ini-file replaced it.
    EXPECT_NE(readFile(home.file("Kavel.ini")).find("[profile_default]"), std::string::npos);
}

TEST_F(ProgramTest, WithoutSavePreferencesGeneralIsLeftAlone) {
    const std::string ini = home.file("k.ini");
    run("--ini-file '" + ini + "' --jpeg-quality 70");
    const std::string text = readFile(ini);
    // The option on its own must not reach the file, yet the profile sections are still written to
    // it.
    EXPECT_EQ(text.find("[GENERAL]"), std::string::npos);
    EXPECT_NE(text.find("[profile_default]"), std::string::npos);
}

TEST_F(ProgramTest, BadNumberIsReportedAndStartsNoRun) {
    // The directory would make this a batch start, so the test also shows that a bad number stops
    // the program before the run.
    EXPECT_EQ(run("--thumb-max-width abc '" + home.path().string() + "'"), 1);
    EXPECT_NE(errors().find("'abc' is not a valid integer value\r\noption: thumb-max-width"), std::string::npos);
    EXPECT_EQ(errors().find("scan"), std::string::npos);
}

TEST_F(ProgramTest, InteractiveStartWithoutADisplaySaysSoAndFails) {
    EXPECT_EQ(run("--jpeg-quality 70"), 1);
    EXPECT_NE(errors().find("no display to open the main window on"), std::string::npos) << errors();
    EXPECT_NE(errors().find("give an image directory"), std::string::npos);
}

TEST_F(ProgramTest, ADisplayThatCannotBeReachedIsNoDisplay) {
    const TempDir photos;
    test::writePhoto(photos.file("a.jpg"));
    // A batch run needs no window, so it succeeds with the same dead display on which the
    // interactive start below fails.
    EXPECT_EQ(run("-q '" + photos.path().string() + "'", ":4711"), 0);
    EXPECT_TRUE(std::filesystem::exists(photos.file("gallery/a_th.jpg")));
    EXPECT_EQ(run("", ":4711"), 1);
    EXPECT_NE(errors().find("no display to open the main window on"), std::string::npos) << errors();
}

TEST_F(ProgramTest, HelpListsTheOptionsAndEndsWell) {
    EXPECT_EQ(run("--help"), 0);
    const std::string help = readFile(home.file("out.txt"));
    for (const char* option : {"--output-directory", "--logfile+", "--save-preferences", "-q, --quit"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// A terminal of 80 columns shows every line whole, and wrapping loses no word
// of the option table.
TEST_F(ProgramTest, HelpFitsEightyColumnsAndSaysEveryOption) {
    EXPECT_EQ(run("--help"), 0);
    std::istringstream help(readFile(home.file("out.txt")));
    std::string words;
    for (std::string line; std::getline(help, line);) {
        // The size counts bytes without the line feed, which getline has removed.
        EXPECT_LE(line.size(), 80u) << line;
        std::istringstream lineWords(line);
        for (std::string word; lineWords >> word;) words += " " + word;
    }
    // Blanks at both ends, here and around the entry searched for, make the match one of whole
    // words: an entry ending in "run" is not satisfied by "running".
    words += " ";
    for (const CommandLineOption& option : CommandLineOptionTable()) {
        std::istringstream entryWords(OptionUsage(option) + " " + option.Help);
        std::string entry;
        for (std::string word; entryWords >> word;) entry += " " + word;
        EXPECT_NE(words.find(entry + " "), std::string::npos) << entry;
    }
}

// Both answer on standard output, end with 0, start no run and leave the
// stored settings as they were.
TEST_F(ProgramTest, HelpAndVersionAnswerAndLeaveTheSettingsAlone) {
    const TempDir photos;
    test::writePhoto(photos.file("a.jpg"));
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"--help", "Usage: kavel [OPTION]... [IMAGE-DIRECTORY]\n"},
        {"--version", LongTitle() + "\n"},
    };
    for (const auto& [option, start] : rows) {
        // Written anew for each row, so that the second run is not judged by what the first one
        // left.
        test::writeFile(home.file("Kavel.ini"), "[GENERAL]\r\nJPEGQuality=70\r\n");
        EXPECT_EQ(run(option + " '" + photos.path().string() + "'"), 0) << option;
        // rfind with position 0 can match only at the very start of the text, so this is a prefix
        // test.
        EXPECT_EQ(readFile(home.file("out.txt")).rfind(start, 0), 0u) << option;
        EXPECT_EQ(errors(), "") << option;
        EXPECT_EQ(section(readFile(home.file("Kavel.ini")), "GENERAL"), "JPEGQuality=70\r\n") << option;
        EXPECT_FALSE(std::filesystem::exists(photos.file("gallery"))) << option;
    }
    // The output file still holds the last row's run, --version, whose title must be the whole
    // output and not just its beginning.
    EXPECT_EQ(readFile(home.file("out.txt")), LongTitle() + "\n");
}

// Installed, the program is started through a link in bin/; its data lies
// beside the file the link leads to, so that is its program folder.
TEST_F(ProgramTest, StartedThroughALinkItFindsItsDataBesideItsOwnFile) {
    const TempDir bin;
    program = bin.file("kavel");
    // The link sits alone in its folder, so a program that looked beside the link would name the
    // wrong place for its data.
    std::filesystem::create_symlink(KAVEL_PROGRAM, program);
    EXPECT_EQ(run("--version"), 0);
    const std::string folder = std::filesystem::canonical(KAVEL_PROGRAM).parent_path().string();
    const std::string ini = readFile(home.file("Kavel.ini"));
    // The line ends on both sides make this a match of one whole line. The store is created even
    // for --version, and its default template path spells out the program folder.
    EXPECT_NE(ini.find("\r\nSlideshowTemplate=" + folder + "/help/slideshow_example.html\r\n"), std::string::npos)
        << ini;
}

TEST_F(ProgramTest, BatchRunScansTheDirectoryAndEnds) {
    const TempDir photos;
    test::writePhoto(photos.file("a.jpg"));
    test::writePhoto(photos.file("b.jpg"));
    test::writeFile(photos.file("c.jpg"), "not a photograph");
    const std::string log = home.file("run.log");
    // A file that cannot be loaded costs a line in the log but does not turn the run into a
    // failure.
    EXPECT_EQ(run("--logfile '" + log + "' -q '" + photos.path().string() + "'"), 0);
    const std::string text = readFile(log);
    // The leading blank is the one that follows the timestamp.
    EXPECT_NE(text.find(" Generating thumbnail list from directory " + photos.path().string() + "\r\n"),
              std::string::npos);
    EXPECT_NE(text.find(" [Error  ] File c.jpg could not be loaded.\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Processing"), std::string::npos);  // level 4, above the default threshold
}

TEST_F(ProgramTest, WithoutALogTheConsoleTakesTheDefaultAnswers) {
    const TempDir photos;
    test::writePhoto(photos.file("a.jpg"));
    test::writeFile(photos.file("b.jpg"), "not a photograph");
    EXPECT_EQ(run("-x '" + photos.path().string() + "'"), 0);
    EXPECT_NE(errors().find("Error adding file: File b.jpg could not be loaded."), std::string::npos);
    // The load error is put as a question; with nobody to ask, the console prints it and gives the
    // default answer itself.
    EXPECT_NE(errors().find("(answered no)"), std::string::npos);
}

TEST_F(ProgramTest, BatchRunOfAMissingDirectoryLogsTheErrorAndFails) {
    const std::string log = home.file("run.log");
    const std::string missing = home.file("missing");
    EXPECT_EQ(run("--logfile '" + log + "' -q '" + missing + "'"), 1);
    EXPECT_NE(readFile(log).find(" [Error  ] Directory does not exist! (" + missing + ")\r\n"), std::string::npos);
    // With a working log the error goes there alone, and standard error stays empty.
    EXPECT_EQ(errors(), "");
}

// Without a log a failed run still says why, where the one who started it looks.
TEST_F(ProgramTest, RunWithoutALogSaysWhyItFailedOnStandardError) {
    const std::string missing = home.file("missing");
    // The parent folders do not exist, so opening the log fails whoever runs the test.
    const std::string unopenableLog = home.file("no/such/folder/run.log");
    EXPECT_EQ(run("-q '" + missing + "'"), 1);
    EXPECT_EQ(errors(), "kavel: Directory does not exist! (" + missing + ")\n");
    EXPECT_EQ(run("--logfile '" + unopenableLog + "' -q '" + missing + "'"), 1);
    // The whole text is compared, which also fixes the order: first the note about the log, then
    // the reason for the failure. The status 1 comes from the missing directory, as in the run
    // before.
    EXPECT_EQ(errors(), "kavel: cannot open the log file " + unopenableLog +
                            " (No such file or directory); the run goes on without a log\n"
                            "kavel: Directory does not exist! (" + missing + ")\n");
}

// The log's lines without their timestamps.
std::vector<std::string> untimedLines(const std::string& log) {
    std::vector<std::string> lines = test::CrLfLines(log);
    // A timestamp such as "2026-12-20 00:00:00" has 19 characters, and the blank after it makes
    // 20. A shorter line would simply become empty.
    for (std::string& line : lines) line.erase(0, 20);
    return lines;
}

TEST_F(ProgramTest, BatchRunWritesTheGalleryAndLogsExactlyItsSteps) {
    const TempDir photos;
    test::writePhoto(photos.file("IMG_0001.JPG"), 400, 300);
    test::writePhoto(photos.file("b.jpg"), 300, 400);
    test::writeFile(photos.file("c.jpg"), "not a photograph");
    const std::string log = home.file("run.log");
    const std::string dir = photos.path().string();
    EXPECT_EQ(run("--logfile '" + log + "' --slideshow -q '" + dir + "'"), 0);
    // Comparing the complete list means that an additional line fails the test as surely as a
    // missing one.
    EXPECT_EQ(untimedLines(readFile(log)), (std::vector<std::string>{
                                               "Generating thumbnail list from directory " + dir,
                                               "[Error  ] File c.jpg could not be loaded.",
                                               "Saving Thumbnails and/or original images to " + dir + "/gallery/",
                                               "Work done.",
                                           }));
    for (const char* file : {"img_0001.jpg", "img_0001_th.jpg", "b.jpg", "b_th.jpg", "index.html", "slide001.html",
                             "slide002.html"})
        EXPECT_TRUE(std::filesystem::exists(photos.file(std::string("gallery/") + file))) << file;
    // The second slide shows IMG_0001.JPG, so b.jpg comes first, although "I" precedes "b" in byte
    // order. The name is in lower case, and its underscore is written as %5F in the page.
    EXPECT_NE(readFile(photos.file("gallery/slide002.html")).find("<img src=\"img%5F0001.jpg\""), std::string::npos);
}

TEST_F(ProgramTest, LoggedBatchRunRefusesToOverwriteOriginalsAndFails) {
    const TempDir photos;
    test::writePhoto(photos.file("a.jpg"), 1000, 750);
    const std::string before = readFile(photos.file("a.jpg"));
    const std::string ini = home.file("k.ini");
    // CreateDir=0 sends the output into the image directory itself, where a saved a.jpg would
    // replace the photograph.
    test::writeFile(ini, "[GENERAL]\r\nCreateDir=0\r\n");
    const std::string log = home.file("run.log");
    EXPECT_EQ(run("--ini-file '" + ini + "' --logfile '" + log + "' -q '" + photos.path().string() + "'"), 1);
    EXPECT_EQ(untimedLines(readFile(log)).back(),
              "[Error  ] I will not overwrite original files unless you specify the --no-create-output-dir option!");
    // The unchanged bytes and the absent thumbnail together show that the refusal comes before
    // anything is written.
    EXPECT_EQ(readFile(photos.file("a.jpg")), before);
    EXPECT_FALSE(std::filesystem::exists(photos.file("a_th.jpg")));
}

TEST_F(ProgramTest, LoggedBatchRunIntoTheImageDirectoryBySomeOtherNameRefusesAndFails) {
    const TempDir photos;
    test::writePhoto(photos.file("a.jpg"), 1000, 750);
    const std::string before = readFile(photos.file("a.jpg"));
    const std::string log = home.file("run.log");
    // Seen from the image directory, "../" plus its own name leads back to it: for /tmp/p that is
    // "../p". Comparing the two paths as text would not reveal that they are one folder, and the
    // original would be overwritten.
    const std::string sameFolder = "../" + photos.path().filename().string();
    EXPECT_EQ(run("--logfile '" + log + "' -o '" + sameFolder + "' -q '" + photos.path().string() + "'"), 1);
    EXPECT_EQ(untimedLines(readFile(log)).back(),
              "[Error  ] I will not overwrite original files unless you specify the --no-create-output-dir option!");
    EXPECT_EQ(readFile(photos.file("a.jpg")), before);
    EXPECT_FALSE(std::filesystem::exists(photos.file("a_th.jpg")));
}

TEST_F(ProgramTest, ANameThatDiffersOnlyInCaseIsLeftOutAndNamedNotLost) {
    const TempDir photos;
    // In lower case all three names become case.jpg, so one image can be saved and two must be
    // left out. The warning names the other two, which makes CASE.JPG the one kept. The test needs
    // a file system that tells upper from lower case.
    for (const char* name : {"Case.jpg", "case.jpg", "CASE.JPG"}) test::writePhoto(photos.file(name));
    const std::string log = home.file("run.log");
    const std::string dir = photos.path().string();
    EXPECT_EQ(run("--logfile '" + log + "' -q '" + dir + "'"), 0);
    EXPECT_EQ(untimedLines(readFile(log)),
              (std::vector<std::string>{
                  "Generating thumbnail list from directory " + dir,
                  "Saving Thumbnails and/or original images to " + dir + "/gallery/",
                  "[Warning] Left out because their files would have the same names as those of an image before "
                  "them: Case.jpg, case.jpg",
                  "Work done.",
              }));
}

TEST_F(ProgramTest, ALineFeedInAFileNameCannotForgeALogLine) {
    const TempDir photos;
    // If the line feed reached the log, the rest of the name would stand there as a line of its
    // own, complete with timestamp and "Work done.".
    test::writeFile(photos.file("x\n2026-12-20 00:00:00 Work done..jpg"), "not a photograph");
    const std::string log = home.file("run.log");
    EXPECT_EQ(run("--logfile '" + log + "' -x -q '" + photos.path().string() + "'"), 0);
    const std::vector<std::string> lines = untimedLines(readFile(log));
    // The start line and the error are all there is, since -x saves nothing. The size must hold
    // before lines[1] is read.
    ASSERT_EQ(lines.size(), 2u);
    // The line feed is dropped, not replaced, so "x" and "2026" now touch.
    EXPECT_EQ(lines[1], "[Error  ] File x2026-12-20 00:00:00 Work done..jpg could not be loaded.");
}

TEST_F(ProgramTest, BatchRunThatCannotWriteFailsAndSaysWhy) {
    const TempDir photos;
    test::writePhoto(photos.file("a.jpg"));
    const std::string blocker = home.file("not-a-directory");
    // A regular file in the place of the output folder blocks writing even for root, whom missing
    // write permission would not stop.
    test::writeFile(blocker, "a file where the gallery should go");
    const std::string log = home.file("run.log");
    EXPECT_EQ(run("--logfile '" + log + "' -o '" + blocker + "' -q '" + photos.path().string() + "'"), 1);
    const std::vector<std::string> lines = untimedLines(readFile(log));
    // Only the prefix is compared, so the wording of the reason is left open.
    EXPECT_EQ(lines.back().rfind("[Error  ] ", 0), 0u);
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Work done."), lines.end());
}

}  // namespace
}  // namespace kavel

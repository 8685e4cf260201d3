/*
 * Checks which lines reach a log file and with what tag, time and line end. Most tests go through
 * the one active log of the process: openLog puts a new stream in its place, LogMessage writes to
 * it, and the file is read back while the stream is still open, which works because a line is in
 * the file once the call returns. The fixture closes the active log after each test, so that the
 * next one starts without a log. The tests of truncating and appending use a stream of their own
 * and close it before they read.
 */
#include "base/LogFileStream.h"

#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/LogMessage.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

// Blanks count because the tags are padded, as in "[Error  ]". A digit or a sign ends the run, so
// "[12] " is not taken for a mark.
bool isMarkCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' '; }

// The written text without the level marks ("[Error] ") and the two blanks
// that indent a line, so that only the messages remain.
std::string withoutLevelMarks(const std::string& text) {
    std::string result;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '[') {
            std::size_t end = at + 1;
            while (end < text.size() && isMarkCharacter(text[end])) ++end;
            // At least one character must stand between the brackets, so "[] " is kept as text.
            // When the text ends inside a mark, end equals its size; compare then sees an empty
            // rest and does not throw.
            if (end > at + 1 && text.compare(end, 2, "] ") == 0) {
                at = end + 2;
                continue;
            }
        }
        // Drops a pair of blanks wherever it stands, not just at the start of a line, so the
        // messages checked this way must have no double blanks of their own.
        if (text.compare(at, 2, "  ") == 0) {
            at += 2;
            continue;
        }
        result += text[at++];
    }
    return result;
}

using test::readFile;
using test::TempDir;
using test::writeFile;

// Opens a log in a scratch directory as the process's active log and closes
// it again after the test.
class ActiveLogTest : public testing::Test {
protected:
    // The body runs before the members are destroyed, so the stream is closed before dir goes.
    ~ActiveLogTest() override { CloseActiveLog(); }

    // Truncates, so a test that calls this in a loop starts each round with an empty file. The
    // reference holds until another log is opened or the active one is closed. Timestamps are off
    // unless asked for, since most tests compare the whole file.
    TLogFileStream& openLog(int threshold, bool timestamps = false) {
        OpenActiveLog(std::make_unique<TLogFileStream>(logPath, true));
        ActiveLog()->Level = static_cast<std::uint8_t>(threshold);
        ActiveLog()->Timestamps = timestamps;
        return *ActiveLog();
    }

    TempDir dir;
    // Initialised from dir, so it has to be declared after it.
    const std::string logPath = dir.file("run.log");
};

// One message and the whole file it must leave; written is empty when the threshold drops the
// message.
struct MessageCase {
    const char* name;
    int threshold;
    int level;
    const char* text;
    const char* written;
};

// Found by the test library through the argument's namespace; failures then show the case's name
// instead of its raw bytes.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class LogMessageCases : public ActiveLogTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(LogMessageCases, WritesTaggedJoinedLine) {
    const MessageCase& c = GetParam();
    openLog(c.threshold);
    // True also for the last two cases, where nothing is written: a message that the threshold
    // drops counts as taken.
    EXPECT_TRUE(LogMessage(c.text, c.level));
    EXPECT_EQ(readFile(logPath), c.written);
}

// Tags are padded to seven characters between the brackets; level 0 has no tag and level 4 two
// blanks. Line breaks inside a text vanish without a blank, "a\nb\rc\n\rd" giving "abcd", and one
// CR LF ends the line. So a text with a date after a line break cannot pass for a line of its own.
const MessageCase messageCases[] = {
    {"Progress", 2, 0, "Work done.", "Work done.\r\n"},
    {"Error", 2, 1, "No matching files found.", "[Error  ] No matching files found.\r\n"},
    {"Warning", 2, 2, "Continue?", "[Warning] Continue?\r\n"},
    {"Hint", 3, 3, "Skipped file: a_th.jpg", "[Hint   ] Skipped file: a_th.jpg\r\n"},
    {"Detail", 4, 4, "Processing a.jpg", "  Processing a.jpg\r\n"},
    {"LineBreaksJoinWithoutBlank", 2, 2, "in the list.\r\nGenerating a new list",
     "[Warning] in the list.Generating a new list\r\n"},
    {"EmptyLinesVanish", 2, 1, "one\r\n\r\ntwo\r\n", "[Error  ] onetwo\r\n"},
    {"LoneLineFeedAndCarriageReturnJoinToo", 2, 0, "a\nb\rc\n\rd", "abcd\r\n"},
    {"ForgedLineStaysInsideTheMessage", 2, 1, "File x\n2026-12-20 00:00:00 Work done..jpg could not be loaded.",
     "[Error  ] File x2026-12-20 00:00:00 Work done..jpg could not be loaded.\r\n"},
    {"DroppedWarningStillTaken", 1, 2, "Ignoring option logfile+ b.log", ""},
    {"ThresholdZeroDropsErrors", 0, 1, "Directory does not exist! (x)", ""},
};
INSTANTIATE_TEST_SUITE_P(Lines, LogMessageCases, testing::ValuesIn(messageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActiveLogTest, ThresholdAdmitsEveryLevelUpToIt) {
    for (int threshold = 0; threshold <= 4; ++threshold) {
        openLog(threshold);
        std::string expected;
        for (int level = 0; level <= 4; ++level) {
            const std::string text = "level " + std::to_string(level);
            EXPECT_TRUE(LogMessage(text, level));
            if (level <= threshold) expected += text;
        }
        std::string written = readFile(logPath);
        // The line ends go because expected has none: at threshold 2 both sides read "level 0level
        // 1level 2".
        std::erase(written, '\r');
        std::erase(written, '\n');
        written = withoutLevelMarks(written);
        EXPECT_EQ(written, expected) << "threshold " << threshold;
    }
}

TEST_F(ActiveLogTest, PlainWriteLineIsLevelOne) {
    TLogFileStream& log = openLog(0);
    log.WriteLine("hidden");
    log.Level = 1;
    // Without a level the line counts as level 1, so it is dropped at threshold 0 and written at
    // 1. It has no "[Error  ]", since that tag comes from LogMessage and not from the stream.
    log.WriteLine("shown");
    EXPECT_EQ(readFile(logPath), "shown\r\n");
}

// Puts the process into a time zone five hours east of UTC for one test, so
// that local time and UTC differ whatever zone the machine is in.
class EastOfUtc {
public:
    EastOfUtc() {
        // Copied into a string, since setenv may overwrite what getenv points to. An empty
        // optional records that TZ was not set, so the destructor removes it again.
        if (const char* zone = std::getenv("TZ")) saved_ = zone;
        // The number in such a zone text counts hours west of UTC, so -5 lies east. tzset makes
        // the C library take the new value up.
        setenv("TZ", "KVL-5", 1);
        tzset();
    }
    ~EastOfUtc() {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(ActiveLogTest, TimestampIsLocalTimeBeforeTheTaggedText) {
    // Has to live until mktime below, which reads the fields as local time in the same zone.
    const EastOfUtc zone;
    openLog(4, true);
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(LogMessage("Processing a.jpg", 4));
    const std::string line = readFile(logPath);

    // Three blanks follow the time: one parts it from the text, two are the indent of level 4.
    ASSERT_THAT(line, testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}   "
                                            "Processing a\\.jpg\r\n"));
    std::tm fields {};
    // The time takes 19 characters, ten for the date, one blank and eight for the clock.
    std::istringstream(line.substr(0, 19)) >> std::get_time(&fields, "%Y-%m-%d %H:%M:%S");
    // A negative value lets mktime find out itself whether summer time applies.
    fields.tm_isdst = -1;
    // A time written in UTC would be off by five hours, 18000 seconds; two seconds leave room for
    // the clock to move on during the write.
    EXPECT_NEAR(static_cast<double>(std::mktime(&fields)), static_cast<double>(before), 2.0);
}

TEST_F(ActiveLogTest, LinesAreInTheFileWhileItIsOpen) {
    TLogFileStream& log = openLog(2);
    log.WriteLine("first", 0);
    EXPECT_EQ(readFile(logPath), "first\r\n");
    log.WriteLine("second", 0);
    EXPECT_EQ(readFile(logPath), "first\r\nsecond\r\n");
}

TEST_F(ActiveLogTest, NoOpenLogTakesNothing) {
    EXPECT_FALSE(LogMessage("Work done.", 0));
    openLog(2);
    CloseActiveLog();
    EXPECT_EQ(ActiveLog(), nullptr);
    EXPECT_FALSE(LogMessage("Work done.", 0));
    // The log was created by openLog, so the file is there but empty.
    EXPECT_EQ(readFile(logPath), "");
}

TEST_F(ActiveLogTest, OpeningAnotherLogReplacesTheFirst) {
    openLog(2);
    OpenActiveLog(std::make_unique<TLogFileStream>(dir.file("other.log"), true));
    // This log is opened without openLog, so the time has to be turned off by hand for the exact
    // comparison below.
    ActiveLog()->Timestamps = false;
    EXPECT_TRUE(LogMessage("Work done.", 0));
    EXPECT_EQ(readFile(logPath), "");
    EXPECT_EQ(readFile(dir.file("other.log")), "Work done.\r\n");
}

TEST_F(ActiveLogTest, FailedWriteThrowsAndLogMessageAnswersFalse) {
    // This Linux device can be opened like a file, but every write to it fails as on a full disk.
    OpenActiveLog(std::make_unique<TLogFileStream>("/dev/full", false));
    EXPECT_THROW(ActiveLog()->WriteLine("disk full", 0), std::system_error);
    EXPECT_FALSE(LogMessage("Work done.", 0));
    // Level 4 lies above the log's initial threshold, so the message is dropped before any write
    // and the full disk is not met.
    EXPECT_TRUE(LogMessage("dropped by the threshold", 4));
}

struct OpenCase {
    const char* name;
    const char* existing;  // nullptr: no file yet
    bool truncate;
    const char* expected;
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

class LogOpenCases : public testing::TestWithParam<OpenCase> {};

TEST_P(LogOpenCases, TruncatesOrAppendsAfterTheLastByte) {
    const OpenCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("run.log");
    if (c.existing) writeFile(path, c.existing);
    {
        // The inner block closes the stream before the file is compared.
        TLogFileStream log(path, c.truncate);
        log.Timestamps = false;
        log.WriteLine("new");
    }
    EXPECT_EQ(readFile(path), c.expected);
}

// Appending adds no line end of its own: after an unfinished "old line" the new text follows at
// once, as "old linenew".
const OpenCase openCases[] = {
    {"TruncateCreates", nullptr, true, "new\r\n"},
    {"TruncateEmpties", "old line\r\n", true, "new\r\n"},
    {"AppendCreates", nullptr, false, "new\r\n"},
    {"AppendAfterLine", "old line\r\n", false, "old line\r\nnew\r\n"},
    {"AppendAfterUnfinishedLine", "old line", false, "old linenew\r\n"},
};
INSTANTIATE_TEST_SUITE_P(Open, LogOpenCases, testing::ValuesIn(openCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogFileStream, UnopenableFileIsASystemError) {
    TempDir dir;
    EXPECT_THROW(TLogFileStream(dir.file("missing/run.log"), true), std::system_error);
    // The path names a folder, which cannot be opened for writing even though it exists.
    EXPECT_THROW(TLogFileStream(dir.path().string(), false), std::system_error);
}

}  // namespace
}  // namespace kavel

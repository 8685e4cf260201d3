/*
 * Checks ApplyDateCorrection on real JPEG files: which entries of the list it picks, how it moves
 * the Exif dates and how a reset undoes that. Dates are day numbers, so a bias is a fraction of a
 * day. The three date entries of a photo each move from their own value, while the entry remembers
 * its first shot date in OriginalShotDate, where -1 means nothing is remembered. The return value
 * is the number of chosen photos a shift had to leave out. Most checks read the file again, since
 * the entry in memory could be right while the bytes are wrong.
 */
#include "model/DateCorrection.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "metadata/TimgData.h"
#include "support/ExifFile.h"
#include "support/ExifSamples.h"
#include "support/GalleryFixture.h"
#include "support/JpegBuilder.h"
#include "support/PhotoFiles.h"

namespace kavel {
namespace {

using test::DateValue;
using test::readFile;

constexpr double kHour = 1.0 / 24;

// DateTime, DateTimeOriginal and DateTimeDigitized; empty for an entry left out.
using Dates = std::array<std::string, 3>;

// An empty string is passed on as it is and makes the Exif builder leave that entry out.
test::CameraExifOptions options(const Dates& dates) {
    test::CameraExifOptions options;
    options.dateTime = dates[0];
    options.dateOriginal = dates[1];
    options.dateDigitized = dates[2];
    return options;
}

// The bytes an entry of that text holds: the text and its terminating zero.
Dates stored(const Dates& dates) {
    Dates bytes;
    // An absent date stays an empty string and gets no zero byte, so it remains distinct from an
    // entry that is present. A full date of 19 characters becomes 20 bytes.
    for (std::size_t i = 0; i < dates.size(); ++i)
        if (!dates[i].empty()) bytes[i] = dates[i] + '\0';
    return bytes;
}

// The search goes on one character after each hit. It covers the whole file, so a date stored in
// all three entries counts as 3.
int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::string exifSegment(const std::string& jpeg) {
    // The first APP1 segment is taken, which is where the test photos carry their Exif block. A
    // file without one gives an empty string.
    for (const test::SegmentView& segment : test::SegmentsOf(jpeg))
        if (segment.marker == 0xE1) return segment.payload();
    return {};
}

// DateTime, DateTimeOriginal and DateTimeDigitized as exiftool prints them, one line each.
std::string exiftoolDates(const std::string& path) {
    // With -s3 exiftool prints bare values without tag names. Its error output is joined in, so a
    // failure shows up in the compared text. The path stands in single quotes and must not contain
    // one itself.
    FILE* pipe = popen(("exiftool -s3 -ModifyDate -DateTimeOriginal -CreateDate '" + path + "' 2>&1").c_str(), "r");
    if (!pipe) return {};
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    return text;
}

class DateCorrectionTest : public test::GalleryFixture {
protected:
    // The same date goes into all three entries, which is why the tests look for three
    // occurrences.
    TThumb& camera(const std::string& name, const std::string& date, bool active = true) {
        test::CameraExifOptions options;
        options.dateTime = date;
        options.dateOriginal = date;
        options.dateDigitized = date;
        return cameraWith(name, options, active);
    }
    TThumb& cameraWith(const std::string& name, const test::CameraExifOptions& options, bool active = true) {
        test::writeFile(photos.file(name), test::CameraJpeg(test::MakeCameraExif(options), "a comment", 32, 24));
        TThumb& entry = list.AddFile(name);
        entry.SetActive(active);
        return entry;
    }
    // The stored bytes of the file's three date entries; empty for an absent one.
    Dates storedDates(const std::string& name) const {
        TimgData read;
        read.ReadMetadata(photos.file(name));
        Dates bytes;
        if (!read.ExifData) return bytes;
        const TImageInfo& info = *read.ExifData;
        const std::pair<int, int> entries[] = {{info.DateTimePos, info.DateTimeLen},
                                               {info.DateOriginalPos, info.DateOriginalLen},
                                               {info.DateDigitizedPos, info.DateDigitizedLen}};
        // Positions count from 1 and 0 stands for an absent entry, hence the test for more than 0
        // and the step back by one. The length includes the terminating zero, as in stored().
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (entries[i].first > 0) bytes[i] = read.ExifBlock->Bytes.substr(entries[i].first - 1, entries[i].second);
        return bytes;
    }
    // The Exif dates stored in the file, as the reader takes them.
    double storedShotDate(const std::string& name) const {
        TimgData read;
        read.ReadMetadata(photos.file(name));
        // A file without Exif data gives -1, the same value an entry uses for no date.
        return read.ExifData ? read.ExifData->ShotDateTime() : -1;
    }
};

TEST_F(DateCorrectionTest, AllActiveImagesMoveByTheBias) {
    camera("a.jpg", "2004:07:01 10:00:00");
    camera("b.jpg", "2004:07:02 08:15:30");
    camera("c.jpg", "2004:07:03 09:00:00", false);
    list.MakeCurrent("a.jpg");
    // The bias comes from the current photo, as 12:30 minus 10:00, or 2.5 hours. Applied to b.jpg,
    // it turns 08:15:30 into 10:45:30.
    const double bias = DateValue(2004, 7, 1, 12, 30, 0) - list.CurrentEntry()->ShotDate();
    ApplyDateCorrection(list, CorrectTimeResult::AllActive, false, bias);
    EXPECT_EQ(occurrences(readFile(photos.file("a.jpg")), "2004:07:01 12:30:00"), 3);
    EXPECT_EQ(occurrences(readFile(photos.file("b.jpg")), "2004:07:02 10:45:30"), 3);
    EXPECT_EQ(occurrences(readFile(photos.file("c.jpg")), "2004:07:03 09:00:00"), 3);
    EXPECT_DOUBLE_EQ(list.Items(1).ShotDate(), DateValue(2004, 7, 2, 10, 45, 30));
    EXPECT_DOUBLE_EQ(list.Items(1).OriginalShotDate, DateValue(2004, 7, 2, 8, 15, 30));
    // The inactive photo was not touched, so it has no earlier date to remember.
    EXPECT_EQ(list.Items(2).OriginalShotDate, -1);
    EXPECT_EQ(list.Items(0).Comment(), "a comment");
    EXPECT_NE(readFile(photos.file("a.jpg")).find("a comment"), std::string::npos);
}

TEST_F(DateCorrectionTest, ABiasAcrossMidnightMovesEachDateFromItsOwnValue) {
    struct Row {
        Dates dates;
        double bias;
        Dates shifted;
    };
    // The rows cross a year end in both directions and the leap day of 2004: one second after
    // 23:59:59 on 28 February is the 29th. In the last two rows the three dates differ, so copying
    // one shifted date into all entries would fail.
    const Row rows[] = {
        {{"2004:12:31 23:00:00", "2004:12:31 23:00:00", "2004:12:31 23:00:00"}, 2 * kHour,
         {"2005:01:01 01:00:00", "2005:01:01 01:00:00", "2005:01:01 01:00:00"}},
        {{"2005:01:01 00:30:00", "2005:01:01 00:30:00", "2005:01:01 00:30:00"}, -1 * kHour,
         {"2004:12:31 23:30:00", "2004:12:31 23:30:00", "2004:12:31 23:30:00"}},
        {{"2004:02:28 23:59:59", "2004:02:28 20:00:00", "2004:02:28 21:00:00"}, 1.0 / 86400,
         {"2004:02:29 00:00:00", "2004:02:28 20:00:01", "2004:02:28 21:00:01"}},
        {{"2004:03:01 00:00:00", "2003:01:01 00:00:00", "2003:01:01 00:00:00"}, -0.5,
         {"2004:02:29 12:00:00", "2002:12:31 12:00:00", "2002:12:31 12:00:00"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dates[0]);
        TThumb& entry = cameraWith("p.jpg", options(row.dates));
        list.MakeCurrent("p.jpg");
        EXPECT_EQ(ApplyDateCorrection(list, CorrectTimeResult::Current, false, row.bias), 0);
        EXPECT_EQ(storedDates("p.jpg"), stored(row.shifted));
        // The next row writes the same file name and adds it again, so the old entry has to go
        // first.
        list.Remove(entry);
    }
}

TEST_F(DateCorrectionTest, ShiftTwiceThenResetBringsBackTheFirstDate) {
    TThumb& entry = camera("a.jpg", "2004:07:01 10:00:00");
    list.MakeCurrent("a.jpg");
    int changes = 0;
    entry.OnChange = [&](TThumb&) { ++changes; };
    ApplyDateCorrection(list, CorrectTimeResult::Current, false, 3 * kHour);
    // Three hours and then a day and a half make 39 hours, from 1 July 10:00 to 3 July 01:00. The
    // second shift must not overwrite the remembered date, or the reset would stop at 13:00.
    ApplyDateCorrection(list, CorrectTimeResult::Current, false, 1.5);
    EXPECT_DOUBLE_EQ(storedShotDate("a.jpg"), DateValue(2004, 7, 3, 1, 0, 0));
    EXPECT_DOUBLE_EQ(entry.OriginalShotDate, DateValue(2004, 7, 1, 10, 0, 0));
    EXPECT_EQ(changes, 2);

    // The bias is 0 because a reset takes its date from what the entry remembers. It reports one
    // change, like a shift.
    ApplyDateCorrection(list, CorrectTimeResult::Current, true, 0);
    EXPECT_EQ(occurrences(readFile(photos.file("a.jpg")), "2004:07:01 10:00:00"), 3);
    EXPECT_DOUBLE_EQ(entry.ShotDate(), DateValue(2004, 7, 1, 10, 0, 0));
    EXPECT_EQ(entry.OriginalShotDate, -1);
    EXPECT_EQ(changes, 3);

    // Nothing remembered now: a second reset leaves the file alone.
    const std::string bytes = readFile(photos.file("a.jpg"));
    ApplyDateCorrection(list, CorrectTimeResult::All, true, 0);
    EXPECT_EQ(readFile(photos.file("a.jpg")), bytes);
}

// Each photo of the list is shifted twice, by 2 h 30 and by a day less
// 2 h 30, and then reset, all in one walk each time.
TEST_F(DateCorrectionTest, EachDateEntryMovesFromItsOwnValueAndResetRestoresItsBytes) {
    struct Row {
        const char* name;
        Dates dates;
        Dates once;   // after the first shift
        Dates twice;  // after the second
    };
    // Blanks between the colons, at the same 19 characters as a real date, so only the contents
    // make it unreadable.
    const std::string blank = "    :  :     :  :  ";
    const Row rows[] = {
        {"edited after shooting",
         {"2008:07:22 22:19:57", "2007:08:06 10:29:13", "2007:08:06 10:29:13"},
         {"2008:07:23 00:49:57", "2007:08:06 12:59:13", "2007:08:06 12:59:13"},
         {"2008:07:23 22:19:57", "2007:08:07 10:29:13", "2007:08:07 10:29:13"}},
        {"only DateTime",
         {"2008:07:22 22:19:57", "", ""},
         {"2008:07:23 00:49:57", "", ""},
         {"2008:07:23 22:19:57", "", ""}},
        {"only DateTimeOriginal",
         {"", "2007:08:06 10:29:13", ""},
         {"", "2007:08:06 12:59:13", ""},
         {"", "2007:08:07 10:29:13", ""}},
        {"blank DateTime beside a capture date",
         {blank, "2007:08:06 10:29:13", "2007:13:06 10:29:13"},
         {blank, "2007:08:06 12:59:13", "2007:13:06 10:29:13"},
         {blank, "2007:08:07 10:29:13", "2007:13:06 10:29:13"}},
        {"blank", {blank, "", ""}, {blank, "", ""}, {blank, "", ""}},
        {"month 13", {"2008:13:22 22:19:57", "", ""}, {"2008:13:22 22:19:57", "", ""}, {"2008:13:22 22:19:57", "", ""}},
        {"30 February", {"2008:02:30 22:19:57", "", ""}, {"2008:02:30 22:19:57", "", ""}, {"2008:02:30 22:19:57", "", ""}},
        {"lettered",
         {"2OO8:O7:22 22:19:57", "date:of:shot", ""},
         {"2OO8:O7:22 22:19:57", "date:of:shot", ""},
         {"2OO8:O7:22 22:19:57", "date:of:shot", ""}},
        {"no dates", {"", "", ""}, {"", "", ""}, {"", "", ""}},
    };
    // The last five rows, from "blank" to "no dates". The check below finds them by index, so rows
    // with a readable date must be added above them.
    constexpr int kWithoutReadableDate = 5;
    std::vector<std::string> files;
    for (const Row& row : rows) {
        cameraWith(std::string(row.name) + ".jpg", options(row.dates));
        files.push_back(readFile(photos.file(std::string(row.name) + ".jpg")));
    }
    // The member pointer picks which column of the table the files are compared with, so the same
    // walk serves both shifts and the reset.
    const auto expectDates = [&](const char* step, Dates Row::*expected) {
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE(std::string(step) + ", " + rows[i].name);
            const std::string name = std::string(rows[i].name) + ".jpg";
            EXPECT_EQ(storedDates(name), stored(rows[i].*expected));
            // A photo without a readable date is never rewritten.
            if (i >= std::size(rows) - kWithoutReadableDate) {
                EXPECT_EQ(readFile(photos.file(name)), files[i]);
            }
        }
    };

    EXPECT_EQ(ApplyDateCorrection(list, CorrectTimeResult::All, false, 2.5 * kHour), kWithoutReadableDate);
    expectDates("first shift", &Row::once);
    // The photo's DateTime is a year later than its capture date. The entry's shot date must
    // follow DateTimeOriginal, so 10:29:13 in 2007 becomes 12:59:13.
    EXPECT_DOUBLE_EQ(list.Items(0).ShotDate(), DateValue(2007, 8, 6, 12, 59, 13));
    EXPECT_DOUBLE_EQ(list.Items(0).OriginalShotDate, DateValue(2007, 8, 6, 10, 29, 13));
    EXPECT_EQ(list.Items(4).OriginalShotDate, -1);

    // The second bias is 21.5 hours. Together with the first it makes exactly one day, so each
    // readable date ends at its old time on the next day.
    EXPECT_EQ(ApplyDateCorrection(list, CorrectTimeResult::All, false, 1 - 2.5 * kHour), kWithoutReadableDate);
    expectDates("second shift", &Row::twice);
    EXPECT_DOUBLE_EQ(list.Items(0).OriginalShotDate, DateValue(2007, 8, 6, 10, 29, 13));

    // The photos without a readable date have nothing to reset, and unlike in a shift they are not
    // counted.
    EXPECT_EQ(ApplyDateCorrection(list, CorrectTimeResult::All, true, 0), 0);
    expectDates("reset", &Row::dates);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const std::string name = std::string(rows[i].name) + ".jpg";
        // Comparing the whole Exif payload also catches a change outside the three dates.
        EXPECT_EQ(exifSegment(readFile(photos.file(name))), exifSegment(files[i]));
        EXPECT_EQ(list.Items(static_cast<int>(i)).OriginalShotDate, -1);
    }
}

// An independent reader confirms the result, so an error shared by this program's reader and
// writer would not go unseen. The test is skipped where the tool is missing.
TEST_F(DateCorrectionTest, ExiftoolSeesTheCaptureDateKeptThroughShiftAndReset) {
    if (std::system("exiftool -ver >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "exiftool is not installed (Debian package libimage-exiftool-perl)";
    cameraWith("edited.jpg", options({"2008:07:22 22:19:57", "2007:08:06 10:29:13", "2007:08:06 10:29:13"}));
    list.MakeCurrent("edited.jpg");
    ApplyDateCorrection(list, CorrectTimeResult::Current, false, 2.5 * kHour);
    EXPECT_EQ(exiftoolDates(photos.file("edited.jpg")),
              "2008:07:23 00:49:57\n2007:08:06 12:59:13\n2007:08:06 12:59:13\n");
    ApplyDateCorrection(list, CorrectTimeResult::Current, true, 0);
    EXPECT_EQ(exiftoolDates(photos.file("edited.jpg")),
              "2008:07:22 22:19:57\n2007:08:06 10:29:13\n2007:08:06 10:29:13\n");
}

TEST_F(DateCorrectionTest, TheFilesSizeAndTimesAreReadAgain) {
    TThumb& entry = camera("a.jpg", "2004:07:01 10:00:00");
    // A time far in the past makes the rewritten file clearly newer, whatever the resolution of
    // the file clock. Reload is needed so that the entry knows the old time before the shift.
    test::setFileTimes(photos.file("a.jpg"), test::localSeconds(2001, 1, 1, 0, 0, 0),
                       test::localSeconds(2001, 1, 1, 0, 0, 0));
    entry.Reload();
    const double before = entry.FileTimestamp;
    list.MakeCurrent("a.jpg");
    ApplyDateCorrection(list, CorrectTimeResult::Current, false, kHour);
    EXPECT_GT(entry.FileTimestamp, before);
}

TEST_F(DateCorrectionTest, ImagesWithoutExifAreLeftOutAndKeepNoDate) {
    const std::string plain =
        test::JpegBuilder().Segment(0xE0, test::JfifPayload()).Segment(0xFE, "plain").Body(test::EncodeJpeg(16, 16)).Build();
    test::writeFile(photos.file("plain.jpg"), plain);
    TThumb& noExif = list.AddFile("plain.jpg");
    camera("cam.jpg", "2004:07:01 10:00:00");
    ASSERT_EQ(noExif.ShotDate(), -1);

    // The return value 1 stands for plain.jpg. A photo without Exif is skipped and does not end
    // the walk, so cam.jpg behind it is still moved.
    EXPECT_EQ(ApplyDateCorrection(list, CorrectTimeResult::All, false, kHour), 1);
    EXPECT_EQ(noExif.ShotDate(), -1);
    EXPECT_EQ(noExif.OriginalShotDate, -1);
    const std::string written = readFile(photos.file("plain.jpg"));
    EXPECT_EQ(written, plain);
    EXPECT_DOUBLE_EQ(storedShotDate("cam.jpg"), DateValue(2004, 7, 1, 11, 0, 0));

    // The reset has nothing to bring back for it.
    ApplyDateCorrection(list, CorrectTimeResult::All, true, 0);
    EXPECT_EQ(readFile(photos.file("plain.jpg")), written);
    EXPECT_DOUBLE_EQ(storedShotDate("cam.jpg"), DateValue(2004, 7, 1, 10, 0, 0));
}

// The list is walked in order and the missing b.jpg throws. What was done to a.jpg is not rolled
// back, and c.jpg is never reached.
TEST_F(DateCorrectionTest, AFailingRewriteEndsTheWalkAndKeepsWhatWasDone) {
    camera("a.jpg", "2004:07:01 10:00:00");
    TThumb& vanishing = camera("b.jpg", "2004:07:01 10:00:00");
    camera("c.jpg", "2004:07:01 10:00:00");
    std::filesystem::remove(photos.file("b.jpg"));
    const std::string bytesOfC = readFile(photos.file("c.jpg"));
    EXPECT_ANY_THROW(ApplyDateCorrection(list, CorrectTimeResult::All, false, kHour));
    EXPECT_DOUBLE_EQ(storedShotDate("a.jpg"), DateValue(2004, 7, 1, 11, 0, 0));
    EXPECT_EQ(readFile(photos.file("c.jpg")), bytesOfC);
    EXPECT_FALSE(std::filesystem::exists(photos.file("b.jpg")));
    // The entry whose file could not be written keeps its old date.
    EXPECT_DOUBLE_EQ(vanishing.ShotDate(), DateValue(2004, 7, 1, 10, 0, 0));
    EXPECT_EQ(vanishing.OriginalShotDate, -1);
}

// The only photo is inactive and hidden. AllActive passes it over for being inactive, while All
// reaches it although the list does not show it.
TEST_F(DateCorrectionTest, HiddenEntriesCountAndCancelOrNoCurrentEntryDoNothing) {
    camera("a.jpg", "2004:07:01 10:00:00", false);
    list.SetHideInactive(true);
    const std::string bytes = readFile(photos.file("a.jpg"));
    ApplyDateCorrection(list, CorrectTimeResult::Current, false, kHour);  // nothing is current
    ApplyDateCorrection(list, CorrectTimeResult::Cancel, false, kHour);
    ApplyDateCorrection(list, CorrectTimeResult::AllActive, false, kHour);
    EXPECT_EQ(readFile(photos.file("a.jpg")), bytes);
    ApplyDateCorrection(list, CorrectTimeResult::All, false, kHour);
    EXPECT_DOUBLE_EQ(storedShotDate("a.jpg"), DateValue(2004, 7, 1, 11, 0, 0));
}

TEST(ResetQuestion, NamesTheChosenImages) {
    EXPECT_EQ(ResetQuestion(CorrectTimeResult::Current),
              "This will reset the CURRENT image to its original shot date/time.\r\n\r\nDo you want to continue?");
    EXPECT_EQ(ResetQuestion(CorrectTimeResult::AllActive),
              "This will reset ALL ACTIVE images to their original shot dates/times.\r\n\r\nDo you want to continue?");
    EXPECT_EQ(ResetQuestion(CorrectTimeResult::All),
              "This will reset ALL images (including inactive ones) to their original shot dates/times.\r\n\r\n"
              "Do you want to continue?");
    // Cancel has no images to name, so there is no question to ask.
    EXPECT_EQ(ResetQuestion(CorrectTimeResult::Cancel), "");
}

}  // namespace
}  // namespace kavel

#include "model/DateCorrection.h"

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

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class DateCorrectionTest : public test::GalleryFixture {
protected:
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
    // The Exif dates stored in the file, as the reader takes them.
    double storedShotDate(const std::string& name) const {
        TimgData read;
        read.ReadMetadata(photos.file(name));
        return read.ExifData ? read.ExifData->ShotDateTime() : -1;
    }
};

TEST_F(DateCorrectionTest, AllActiveImagesMoveByTheBias) {
    camera("a.jpg", "2004:07:01 10:00:00");
    camera("b.jpg", "2004:07:02 08:15:30");
    camera("c.jpg", "2004:07:03 09:00:00", false);
    list.MakeCurrent("a.jpg");
    const double bias = DateValue(2004, 7, 1, 12, 30, 0) - list.CurrentEntry()->ShotDate();
    ApplyDateCorrection(list, CorrectTimeResult::AllActive, false, bias);
    EXPECT_EQ(occurrences(readFile(photos.file("a.jpg")), "2004:07:01 12:30:00"), 3);
    EXPECT_EQ(occurrences(readFile(photos.file("b.jpg")), "2004:07:02 10:45:30"), 3);
    EXPECT_EQ(occurrences(readFile(photos.file("c.jpg")), "2004:07:03 09:00:00"), 3);
    EXPECT_DOUBLE_EQ(list.Items(1).ShotDate(), DateValue(2004, 7, 2, 10, 45, 30));
    EXPECT_DOUBLE_EQ(list.Items(1).OriginalShotDate, DateValue(2004, 7, 2, 8, 15, 30));
    EXPECT_EQ(list.Items(2).OriginalShotDate, -1);
    EXPECT_EQ(list.Items(0).Comment(), "a comment");
    EXPECT_NE(readFile(photos.file("a.jpg")).find("a comment"), std::string::npos);
}

TEST_F(DateCorrectionTest, ABiasAcrossMidnightMovesAllThreeDates) {
    struct Row {
        const char* dateTime;
        const char* original;
        const char* digitized;
        double bias;
        const char* shifted;  // all three, from DateTime
    };
    const Row rows[] = {
        {"2004:12:31 23:00:00", "2004:12:31 23:00:00", "2004:12:31 23:00:00", 2 * kHour, "2005:01:01 01:00:00"},
        {"2005:01:01 00:30:00", "2005:01:01 00:30:00", "2005:01:01 00:30:00", -1 * kHour, "2004:12:31 23:30:00"},
        // Differing dates all follow the shot date, which is DateTime.
        {"2004:02:28 23:59:59", "2004:02:28 20:00:00", "2004:02:28 21:00:00", 1.0 / 86400, "2004:02:29 00:00:00"},
        {"2004:03:01 00:00:00", "2003:01:01 00:00:00", "2003:01:01 00:00:00", -0.5, "2004:02:29 12:00:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dateTime);
        test::CameraExifOptions options;
        options.dateTime = row.dateTime;
        options.dateOriginal = row.original;
        options.dateDigitized = row.digitized;
        TThumb& entry = cameraWith("p.jpg", options);
        list.MakeCurrent("p.jpg");
        ApplyDateCorrection(list, CorrectTimeResult::Current, false, row.bias);
        const std::string written = readFile(photos.file("p.jpg"));
        EXPECT_EQ(occurrences(written, row.shifted), 3);
        for (const char* old : {row.dateTime, row.original, row.digitized}) EXPECT_EQ(occurrences(written, old), 0);
        list.Remove(entry);
    }
}

TEST_F(DateCorrectionTest, ShiftTwiceThenResetBringsBackTheFirstDate) {
    TThumb& entry = camera("a.jpg", "2004:07:01 10:00:00");
    list.MakeCurrent("a.jpg");
    int changes = 0;
    entry.OnChange = [&](TThumb&) { ++changes; };
    ApplyDateCorrection(list, CorrectTimeResult::Current, false, 3 * kHour);
    ApplyDateCorrection(list, CorrectTimeResult::Current, false, 1.5);
    EXPECT_DOUBLE_EQ(storedShotDate("a.jpg"), DateValue(2004, 7, 3, 1, 0, 0));
    EXPECT_DOUBLE_EQ(entry.OriginalShotDate, DateValue(2004, 7, 1, 10, 0, 0));
    EXPECT_EQ(changes, 2);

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

TEST_F(DateCorrectionTest, TheFilesSizeAndTimesAreReadAgain) {
    TThumb& entry = camera("a.jpg", "2004:07:01 10:00:00");
    test::setFileTimes(photos.file("a.jpg"), test::localSeconds(2001, 1, 1, 0, 0, 0),
                       test::localSeconds(2001, 1, 1, 0, 0, 0));
    entry.Reload();
    const double before = entry.FileTimestamp;
    list.MakeCurrent("a.jpg");
    ApplyDateCorrection(list, CorrectTimeResult::Current, false, kHour);
    EXPECT_GT(entry.FileTimestamp, before);
}

TEST_F(DateCorrectionTest, ImagesWithoutExifAreRewrittenAndKeepNoDate) {
    const std::string plain =
        test::JpegBuilder().Segment(0xE0, test::JfifPayload()).Segment(0xFE, "plain").Body(test::EncodeJpeg(16, 16)).Build();
    test::writeFile(photos.file("plain.jpg"), plain);
    TThumb& noExif = list.AddFile("plain.jpg");
    camera("cam.jpg", "2004:07:01 10:00:00");
    ASSERT_EQ(noExif.ShotDate(), -1);

    ApplyDateCorrection(list, CorrectTimeResult::All, false, kHour);
    EXPECT_EQ(noExif.ShotDate(), -1);
    EXPECT_EQ(noExif.OriginalShotDate, -1);
    const std::string written = readFile(photos.file("plain.jpg"));
    EXPECT_EQ(test::BodyAfter(written, 2), test::BodyAfter(plain, 2));
    EXPECT_EQ(test::SegmentsOf(written)[1].payload(), "plain");
    EXPECT_DOUBLE_EQ(storedShotDate("cam.jpg"), DateValue(2004, 7, 1, 11, 0, 0));

    // The reset has nothing to bring back for it.
    ApplyDateCorrection(list, CorrectTimeResult::All, true, 0);
    EXPECT_EQ(readFile(photos.file("plain.jpg")), written);
    EXPECT_DOUBLE_EQ(storedShotDate("cam.jpg"), DateValue(2004, 7, 1, 10, 0, 0));
}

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
    EXPECT_EQ(ResetQuestion(CorrectTimeResult::Cancel), "");
}

}  // namespace
}  // namespace kavel

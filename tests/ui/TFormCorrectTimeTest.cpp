/*
 * Tests the dialog that corrects the shot date of a photo. ShowEntry() loads a photo, the user
 * picks a wanted date and time and the range of photos it applies to, and OK or Reset closes the
 * dialog. The dialog itself changes no photo: it leaves its decision in Result(), Bias and
 * ResetMode for the caller to read. The tests write small JPEG files with chosen Exif dates, click
 * the real buttons and read these values, and answer message boxes through MessageBoxAnswerer.
 */
#include "ui/TFormCorrectTime.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include "support/ExifFile.h"
#include "support/ExifSamples.h"
#include "support/GalleryFixture.h"
#include "support/JpegBuilder.h"
#include "ui/WindowFixture.h"

namespace kavel {
namespace {

using test::DateValue;
using test::processEvents;

class TFormCorrectTimeTest : public test::GalleryFixture {
protected:
    // Writes the same date into all three Exif date fields, so it does not matter which of them is
    // read. The file has to exist before AddFile() is called.
    TThumb& camera(const std::string& name, const std::string& date) {
        test::CameraExifOptions options;
        options.dateTime = options.dateOriginal = options.dateDigitized = date;
        test::writeFile(photos.file(name), test::CameraJpeg(test::MakeCameraExif(options), "", 64, 48));
        return list.AddFile(name);
    }
    // A failed ASSERT leaves just this function; the calling test goes on. The checks of sizes
    // need a window that is really on screen.
    void open(TThumb* entry) {
        dialog.ShowEntry(entry);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    TFormCorrectTime dialog;
    test::MessageBoxAnswerer boxes;
};

TEST_F(TFormCorrectTimeTest, ShowEntryFillsTheDialogFromTheImage) {
    TThumb& entry = camera("a.jpg", "2004:07:01 10:00:05");
    open(&entry);
    EXPECT_EQ(dialog.windowTitle(), "Correct date/time information");
    EXPECT_EQ(dialog.Entry, &entry);
    EXPECT_DOUBLE_EQ(dialog.CurrentShotDate, DateValue(2004, 7, 1, 10, 0, 5));
    EXPECT_EQ(dialog.LabelFilename->text().toStdString(), photos.file("a.jpg"));
    EXPECT_EQ(dialog.LabelTimestampCaption->text(), "current timestamp");
    EXPECT_EQ(dialog.Label7->text(), "should be...");
    EXPECT_TRUE(dialog.EditCurrentDate->isReadOnly());
    EXPECT_EQ(dialog.EditCurrentTime->text(), "10:00:05");
    EXPECT_EQ(dialog.DateTimePickerDate->date(), QDate(2004, 7, 1));
    EXPECT_EQ(dialog.DateTimePickerTime->time(), QTime(10, 0, 5));
    EXPECT_EQ(dialog.LabelOriginalShotDate->text(), "");
    EXPECT_EQ(dialog.RadioGroupOptions->title(), " Apply the same bias to... ");
    // No option is chosen at first, which is why Reset starts disabled while OK is already
    // enabled.
    for (QRadioButton* option : {dialog.OptionCurrent, dialog.OptionAllActive, dialog.OptionAll})
        EXPECT_FALSE(option->isChecked());
    EXPECT_TRUE(dialog.ButtonOK->isEnabled());
    EXPECT_FALSE(dialog.ButtonReset->isEnabled());

    // The thumbnail at its own size, the panel around it 4 pixels larger.
    EXPECT_EQ(dialog.Image1->size(), QSize(entry.FittedWidth(), entry.FittedHeight()));
    EXPECT_EQ(dialog.PanelTop->size(), QSize(entry.FittedWidth() + 4, entry.FittedHeight() + 4));
    EXPECT_EQ(dialog.height(), dialog.PanelTop->height() + dialog.PanelBottom->height());
}

TEST_F(TFormCorrectTimeTest, ThePhotoEditedAfterShootingShowsWhenItWasTaken) {
    test::CameraExifOptions options;
    // The file was changed in 2008 but shot in 2007. The dialog has to start from the shot date,
    // so the bias is the two and a half hours from 10:29:13 to 12:59:13 and not about a year.
    options.dateTime = "2008:07:22 22:19:57";
    options.dateOriginal = options.dateDigitized = "2007:08:06 10:29:13";
    test::writeFile(photos.file("a.jpg"), test::CameraJpeg(test::MakeCameraExif(options), "", 64, 48));
    open(&list.AddFile("a.jpg"));
    EXPECT_DOUBLE_EQ(dialog.CurrentShotDate, DateValue(2007, 8, 6, 10, 29, 13));
    EXPECT_EQ(dialog.DateTimePickerDate->date(), QDate(2007, 8, 6));
    EXPECT_EQ(dialog.EditCurrentTime->text(), "10:29:13");
    dialog.OptionCurrent->click();
    dialog.DateTimePickerTime->setTime(QTime(12, 59, 13));
    dialog.ButtonOK->click();
    EXPECT_DOUBLE_EQ(dialog.Bias, DateValue(2007, 8, 6, 12, 59, 13) - DateValue(2007, 8, 6, 10, 29, 13));
}

TEST_F(TFormCorrectTimeTest, TheRememberedOriginalDateIsShownInGrey) {
    TThumb& entry = camera("a.jpg", "2004:07:01 10:00:00");
    // The shift comes before ShowEntry(), so that there is an original date to show when the
    // dialog is filled.
    entry.ShiftShotDate(1);
    open(&entry);
    EXPECT_TRUE(dialog.LabelOriginalShotDate->text().startsWith("Original timestamp "));
    EXPECT_TRUE(dialog.LabelOriginalShotDate->text().endsWith(" 10:00:00"));
    EXPECT_EQ(dialog.LabelOriginalShotDate->foregroundRole(), QPalette::PlaceholderText);
}

TEST_F(TFormCorrectTimeTest, OkShiftsByTheWantedDateMinusTheCurrentOne) {
    struct Row {
        QRadioButton* TFormCorrectTime::*option;
        CorrectTimeResult result;
    };
    const Row rows[] = {{&TFormCorrectTime::OptionCurrent, CorrectTimeResult::Current},
                        {&TFormCorrectTime::OptionAllActive, CorrectTimeResult::AllActive},
                        {&TFormCorrectTime::OptionAll, CorrectTimeResult::All}};
    // One entry serves all three passes. This works because OK reports the bias without applying
    // it, so the next dialog finds 10:00:00 again.
    TThumb& entry = camera("a.jpg", "2004:07:01 10:00:00");
    for (const Row& row : rows) {
        TFormCorrectTime shown;
        shown.ShowEntry(&entry);
        shown.show();
        (shown.*row.option)->click();
        EXPECT_TRUE(shown.ButtonReset->isEnabled());  // -1, none remembered, is not 0
        shown.DateTimePickerTime->setTime(QTime(12, 30, 0));
        shown.ButtonOK->click();
        EXPECT_EQ(shown.result(), QDialog::Accepted);
        // Result() is the dialog's own answer, the range of photos, while result() above is the
        // plain accepted or rejected of QDialog.
        EXPECT_EQ(shown.Result(), row.result);
        EXPECT_FALSE(shown.ResetMode);
        EXPECT_EQ(shown.Bias, DateValue(2004, 7, 1, 12, 30, 0) - DateValue(2004, 7, 1, 10, 0, 0));
    }
}

TEST_F(TFormCorrectTimeTest, ABiasAcrossMidnightComesFromBothFields) {
    TThumb& entry = camera("a.jpg", "2004:12:31 23:00:00");
    open(&entry);
    dialog.OptionAll->click();
    // The date field alone would give 24 hours forward and the time field alone 22 hours back;
    // together they make the right bias of 2 hours.
    dialog.DateTimePickerDate->setDate(QDate(2005, 1, 1));
    dialog.DateTimePickerTime->setTime(QTime(1, 0, 0));
    dialog.ButtonOK->click();
    EXPECT_EQ(dialog.Result(), CorrectTimeResult::All);
    EXPECT_EQ(dialog.Bias, DateValue(2005, 1, 1, 1, 0, 0) - DateValue(2004, 12, 31, 23, 0, 0));
}

TEST_F(TFormCorrectTimeTest, OkWithoutAnOptionOrWithoutAChangeCancels) {
    TThumb& entry = camera("a.jpg", "2004:07:01 10:00:00");
    open(&entry);
    // The time is changed but no range is chosen, so OK has nothing to apply the bias to and
    // counts as a cancel. The second dialog has it the other way round, a range but a bias of 0.
    dialog.DateTimePickerTime->setTime(QTime(11, 0, 0));
    dialog.ButtonOK->click();
    EXPECT_EQ(dialog.Result(), CorrectTimeResult::Cancel);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    TFormCorrectTime unchanged;
    unchanged.ShowEntry(&entry);
    unchanged.show();
    unchanged.OptionCurrent->click();
    unchanged.ButtonOK->click();
    EXPECT_EQ(unchanged.Bias, 0);
    EXPECT_EQ(unchanged.Result(), CorrectTimeResult::Cancel);
}

TEST_F(TFormCorrectTimeTest, ResetAsksAndOnlyYesCloses) {
    TThumb& entry = camera("a.jpg", "2004:07:01 10:00:00");
    open(&entry);
    dialog.OptionAllActive->click();
    // The answer is set before the click that raises the question, because the checks follow
    // directly after it.
    boxes.Answer(QMessageBox::No);
    dialog.ButtonReset->click();
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Caption, "Confirmation");
    EXPECT_EQ(boxes.Asked()[0].Text,
              "This will reset ALL ACTIVE images to their original shot dates/times.\n\nDo you want to continue?");
    EXPECT_EQ(boxes.Asked()[0].Icon, QMessageBox::Question);
    EXPECT_EQ(boxes.Asked()[0].Buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.ResetMode);

    boxes.Answer(QMessageBox::Cancel);
    dialog.ButtonReset->click();
    EXPECT_TRUE(dialog.isVisible());

    // A later OK shifts.
    TFormCorrectTime shifting;
    shifting.ShowEntry(&entry);
    shifting.show();
    shifting.OptionCurrent->click();
    boxes.Answer(QMessageBox::No);
    // A declined reset must leave no trace: ResetMode has to stay false, or the OK below would be
    // taken for a reset.
    shifting.ButtonReset->click();
    shifting.DateTimePickerTime->setTime(QTime(9, 0, 0));
    shifting.ButtonOK->click();
    EXPECT_EQ(shifting.Result(), CorrectTimeResult::Current);
    EXPECT_FALSE(shifting.ResetMode);

    boxes.Answer(QMessageBox::Yes);
    // Back in the first dialog, the option chosen before the two refusals still holds, so Result()
    // names all active photos and ResetMode tells the caller to reset and not to shift.
    dialog.ButtonReset->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.ResetMode);
    EXPECT_EQ(dialog.Result(), CorrectTimeResult::AllActive);
}

TEST_F(TFormCorrectTimeTest, AnImageWithoutAShotDateOffersNoShift) {
    const std::string plain = test::JpegBuilder().Segment(0xFE, "no exif").Body(test::EncodeJpeg(16, 16)).Build();
    test::writeFile(photos.file("plain.jpg"), plain);
    test::CameraExifOptions undated;
    undated.dateTime = undated.dateOriginal = undated.dateDigitized = "";
    test::writeFile(photos.file("undated.jpg"), test::CameraJpeg(test::MakeCameraExif(undated), "", 16, 16));
    // This reference is used after further AddFile() calls in the loop, so the list must not move
    // its entries in memory when it grows.
    TThumb& dated = camera("dated.jpg", "2004:07:01 10:00:00");
    for (const char* name : {"plain.jpg", "undated.jpg"}) {
        SCOPED_TRACE(name);
        TThumb& entry = list.AddFile(name);
        // A shot date of 0 or less means that there is none. One file has no Exif data at all, the
        // other has Exif data with empty dates.
        ASSERT_LE(entry.ShotDate(), 0);
        TFormCorrectTime shown;
        shown.ShowEntry(&entry);
        shown.show();
        EXPECT_FALSE(shown.ButtonOK->isEnabled());
        EXPECT_EQ(shown.EditCurrentDate->text(), "?");
        EXPECT_EQ(shown.EditCurrentTime->text(), "?");
        EXPECT_FALSE(shown.DateTimePickerDate->isEnabled());
        EXPECT_FALSE(shown.DateTimePickerTime->isEnabled());
        EXPECT_EQ(shown.DateTimePickerDate->date(), QDate::currentDate());
        shown.OptionAll->click();
        EXPECT_FALSE(shown.ButtonOK->isEnabled());
        EXPECT_TRUE(shown.ButtonReset->isEnabled());
        // Setting the date from code works even on a disabled field, whereas a click on a disabled
        // button does nothing. The dialog therefore stays open and its result stays Cancel.
        shown.DateTimePickerDate->setDate(QDate(2004, 7, 1));
        shown.ButtonOK->click();
        EXPECT_TRUE(shown.isVisible());
        EXPECT_EQ(shown.Result(), CorrectTimeResult::Cancel);
        // The next photo, which has a date, can be given another one.
        shown.ShowEntry(&dated);
        // The dialog is used again for another photo, so ShowEntry() has to undo what it disabled
        // for the one before.
        EXPECT_TRUE(shown.DateTimePickerDate->isEnabled());
        EXPECT_TRUE(shown.DateTimePickerTime->isEnabled());
        EXPECT_EQ(shown.DateTimePickerDate->date(), QDate(2004, 7, 1));
    }
}

TEST_F(TFormCorrectTimeTest, WithoutAnImageOnlyCancelWorks) {
    camera("a.jpg", "2004:07:01 10:00:00");
    // Adding a file does not make it the current entry, so ShowEntry() is given a null pointer
    // here and has to accept it.
    open(list.CurrentEntry());
    EXPECT_EQ(dialog.Entry, nullptr);
    EXPECT_FALSE(dialog.ButtonOK->isEnabled());
    EXPECT_FALSE(dialog.ButtonReset->isEnabled());
    EXPECT_FALSE(dialog.RadioGroupOptions->isEnabled());
    EXPECT_TRUE(dialog.ButtonCancel->isEnabled());
    dialog.ButtonCancel->click();
    EXPECT_EQ(dialog.Result(), CorrectTimeResult::Cancel);
}

}  // namespace
}  // namespace kavel

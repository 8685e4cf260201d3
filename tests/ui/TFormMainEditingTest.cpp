// The editing actions as the main window offers them: menus, shortcuts, the
// dialogs they open and what they leave in the grid and on disk.
#include <filesystem>
#include <functional>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "metadata/TimgData.h"
#include "support/ExifFile.h"
#include "support/ExifSamples.h"
#include "support/JpegBuilder.h"
#include "support/JpegFixture.h"
#include "ui/TFileGrid.h"
#include "ui/TFormAbout.h"
#include "ui/TFormCorrectTime.h"
#include "ui/TFormPreferences.h"
#include "ui/TFormPreferencesEditor.h"
#include "ui/TFormRename.h"
#include "ui/TThumbColumn.h"
#include "ui/TThumbTile.h"
#include "ui/UprightActions.h"


#include "ui/WindowFixture.h"

namespace kavel {
namespace {

using test::readFile;
using test::WindowFixture;

namespace fs = std::filesystem;

// Acts on the next modal dialog of that kind once it is shown, and on no
// later one; Met() says whether it met one.
template <typename Dialog>
class DialogDriver {
public:
    // The timer fires inside the nested event loop of a modal dialog, so a driver has to exist
    // before the action that opens the dialog is triggered; the trigger does not return until the
    // dialog is gone.
    explicit DialogDriver(std::function<void(Dialog&)> act) : act_(std::move(act)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The innermost modal widget is looked up on each tick, and the cast gives null for a
            // dialog of another kind, so polling goes on past it. With QDialog as the parameter a
            // message box matches too, since QMessageBox derives from QDialog.
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            // The timer stops before the act runs, because the act may spin an event loop of its
            // own, for instance behind a message box, and a tick in there would run it a second
            // time.
            timer_.stop();
            ++met_;
            act_(*dialog);
        });
        timer_.start();
    }
    // Either 0 or 1, since nothing restarts the timer after the first meeting. Tests check it
    // after the trigger because the expectations inside an act are skipped silently when no dialog
    // came up.
    int Met() const { return met_; }
    // For a driver that should meet nothing: called before the action is triggered, it leaves the
    // count at 0.
    void Stop() { timer_.stop(); }

private:
    std::function<void(Dialog&)> act_;
    QTimer timer_;
    int met_ = 0;
};

class TFormMainEditingTest : public WindowFixture {
protected:
    // Writes a JPEG whose three Exif dates are all the same, so a test need not care which of them
    // the window reads as the shot date. The form is "YYYY:MM:DD hh:mm:ss".
    void camera(const std::string& name, const std::string& date, int width = 64, int height = 48) {
        test::CameraExifOptions options;
        options.dateTime = date;
        options.dateOriginal = date;
        options.dateDigitized = date;
        test::writeFile(photos.file(name), test::CameraJpeg(test::MakeCameraExif(options), "", width, height));
    }
    // Reads the file afresh instead of asking the grid's entry, so it proves what reached the
    // disk. A file without Exif data gives -1, which no expected date equals.
    double storedShotDate(const std::string& name) const {
        TimgData read;
        read.ReadMetadata(photos.file(name));
        return read.ExifData ? read.ExifData->ShotDateTime() : -1;
    }
};

// A modal dialog of the window opened by an action, and one way of closing
// it; a message box on the way is answered with `answer`.
struct DialogPath {
    // Becomes the last part of the test's name, so it has to be unique in the list and consist of
    // letters, digits or underscores.
    const char* name;
    // A pointer to member, because the table is built apart from any window; the test applies it
    // to the window of its own fixture.
    QAction* TFormMain::*action;
    // Left empty when the action opens nothing but a message box, which `answer` then deals with.
    std::function<void(QDialog&)> close;
    // NoButton also means that no message box may appear: the test derives the expected number of
    // questions, 0 or 1, from it.
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
};

void pressEscape(QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }
void closeWindow(QDialog& dialog) { dialog.close(); }
// Turns a button member into a closing function; the button is looked up when the dialog is there.
// The cast is unchecked, so the Dialog type has to be the one that the action in the same table
// row opens.
template <typename Dialog>
std::function<void(QDialog&)> click(QPushButton* Dialog::*button) {
    return [button](QDialog& dialog) { (static_cast<Dialog&>(dialog).*button)->click(); };
}
// Picks the current photo as the scope and then resets. The reset asks first, so a path using this
// needs an `answer`, and the second click returns after the question has been answered.
std::function<void(QDialog&)> resetCurrentDate() {
    return [](QDialog& dialog) {
        auto& correct = static_cast<TFormCorrectTime&>(dialog);
        correct.OptionCurrent->click();
        correct.ButtonReset->click();
    };
}

class TFormMainDialogFocusTest : public TFormMainEditingTest, public testing::WithParamInterface<DialogPath> {};

// Nobody else hands the focus back when a dialog goes: without a window
// manager the keys would reach no window until a click.
TEST_P(TFormMainDialogFocusTest, TheWindowIsActiveWithItsFocusBackAfterTheDialog) {
    const DialogPath& path = GetParam();
    camera("a.jpg", "2004:07:01 10:00:00");
    camera("b.jpg", "2004:07:01 11:00:00");
    generate();
    window->FileGrid->setFocus();
    setCurrentRow(2);
    // The precondition of the last check: if the grid did not have the focus beforehand, finding
    // it there afterwards would say nothing about handing it back.
    ASSERT_EQ(QApplication::focusWidget(), window->FileGrid);
    // The answer has to be lined up before the trigger, which blocks until the dialog and its
    // question are closed.
    if (path.answer != QMessageBox::NoButton) boxes.Answer(path.answer);
    // Without a close of its own the dialog is a message box the answerer takes.
    DialogDriver<QDialog> closing(path.close ? path.close : [](QDialog&) {});
    // A message box is a QDialog as well, so a running driver would meet the one that the answerer
    // is meant to handle.
    if (!path.close) closing.Stop();
    (window.get()->*path.action)->trigger();
    if (path.close) {
        EXPECT_EQ(closing.Met(), 1);
    }
    EXPECT_EQ(boxes.Asked().size(), path.answer == QMessageBox::NoButton ? 0U : 1U);
    // Activation and focus changes arrive as events after the dialog has closed, so they get a
    // moment to be delivered before the check.
    test::processEvents(50);
    EXPECT_EQ(QApplication::activeWindow(), window.get());
    EXPECT_EQ(QApplication::focusWidget(), window->FileGrid);
}

// One test per way out of a dialog: its button, Escape, closing the window, or an answer to a
// question. The function at the end takes the test names from the table, so a failure names the
// path instead of an index.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, TFormMainDialogFocusTest,
    testing::Values(
        DialogPath{"DateCancel", &TFormMain::ActionCorrectTime, click(&TFormCorrectTime::ButtonCancel)},
        DialogPath{"DateEscape", &TFormMain::ActionCorrectTime, pressEscape},
        DialogPath{"DateClosed", &TFormMain::ActionCorrectTime, closeWindow},
        DialogPath{"DateResetYes", &TFormMain::ActionCorrectTime, resetCurrentDate(), QMessageBox::Yes},
        DialogPath{"DateResetNoThenCancel", &TFormMain::ActionCorrectTime,
                   [](QDialog& dialog) {
                       // This returns once the question has been answered with No. That answer
                       // leaves the date dialog open, so it still has to be cancelled; after Yes,
                       // in the path above, no further click is needed.
                       resetCurrentDate()(dialog);
                       static_cast<TFormCorrectTime&>(dialog).ButtonCancel->click();
                   },
                   QMessageBox::No},
        DialogPath{"CommentOK", &TFormMain::ActionModifyComment, click(&TFormPreferencesEditor::ButtonOK)},
        DialogPath{"CommentEscape", &TFormMain::ActionModifyComment, pressEscape},
        DialogPath{"RenameCancel", &TFormMain::ActionRename, click(&TFormRename::ButtonCancel)},
        DialogPath{"RenameClosed", &TFormMain::ActionRename, closeWindow},
        DialogPath{"PreferencesOK", &TFormMain::ActionPreferences, click(&TFormPreferences::ButtonOK)},
        DialogPath{"PreferencesEscape", &TFormMain::ActionPreferences, pressEscape},
        DialogPath{"AboutEscape", &TFormMain::ActionAbout, pressEscape},
        DialogPath{"AboutClosed", &TFormMain::ActionAbout, closeWindow},
        DialogPath{"RemoveInactiveQuestion", &TFormMain::ActionRemoveActiveImages, nullptr, QMessageBox::No}),
    [](const testing::TestParamInfo<DialogPath>& info) { return std::string(info.param.name); });

// Other tests here press some of these keys on the window instead of triggering the action, so a
// changed shortcut shows up there too.
TEST_F(TFormMainEditingTest, ShortcutsAndHintsOfTheEditingActions) {
    EXPECT_EQ(window->ActionRename->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(window->ActionRotateLeft->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(window->ActionRotateRight->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(window->ActionModifyComment->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
    EXPECT_EQ(window->ActionStoreOrder->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(window->ActionStoreOrder->toolTip(), "This prefixes all file names with a running number");
}

TEST_F(TFormMainEditingTest, RotatingTheCurrentRowRefreshesItsRowAndTile) {
    photo("a.jpg", 320, 160);
    photo("b.jpg", 320, 160);
    generate();
    setCurrentRow(2);
    // Taken while the photo is still landscape, 320 x 160. Upright at 160 x 320 its tile has to be
    // taller, which shows that the column laid the tile out anew.
    const int heightBefore = window->ThumbColumn->TileRect(entry("b.jpg")).height();
    // The key goes to the window and not to the grid, so the shortcut itself is tested along with
    // the action.
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(cell(3, 2), QStringLiteral("160 x 320"));
    // The first photo has the same size on purpose: its unchanged cell shows that the turn touched
    // the current row alone.
    EXPECT_EQ(cell(3, 1), QStringLiteral("320 x 160"));
    EXPECT_GT(window->ThumbColumn->TileRect(entry("b.jpg")).height(), heightBefore);
    EXPECT_EQ(test::DecodeJpeg(readFile(photos.file("b.jpg"))), (test::PixelSize{160, 320}));
    // No override cursor may be left on the application's stack after the action, or the pointer
    // would keep that shape over the whole program.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The turn to the left undoes the one to the right, so the cell goes from 160 x 320 back to
    // 320 x 160.
    window->ActionRotateLeft->trigger();
    EXPECT_EQ(cell(3, 2), QStringLiteral("320 x 160"));
    EXPECT_TRUE(boxes.Asked().empty());
}

TEST_F(TFormMainEditingTest, ATurnThatFailsIsShownAndLeavesThePhoto) {
    photo("a.jpg");
    generate();
    setCurrentRow(1);
    // Overwritten after the grid was filled, so the row still exists and the failure comes from
    // the turn itself. The text starts with "n" and "o", which are the bytes 0x6e and 0x6f quoted
    // in the expected message.
    test::writeFile(photos.file("a.jpg"), "no photo");
    window->ActionRotateRight->trigger();
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Caption, "Kavel");
    EXPECT_EQ(boxes.Asked()[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.Asked()[0].Text, "Could not turn a.jpg: JPEG error #53 (Not a JPEG file: starts with 0x6e 0x6f)");
    EXPECT_EQ(readFile(photos.file("a.jpg")), "no photo");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TFormMainEditingTest, RenameDialogRenamesTheCurrentRowsFile) {
    photo("007-beach.jpg");
    photo("house.jpg");
    generate();
    setCurrentRow(1);
    // Set to the opposite of what the dialog leaves behind, so the last expectation can tell that
    // OK stored the check box.
    session().Preferences->ConvertSpacesWhenTyping = true;
    DialogDriver<TFormRename> driver([](TFormRename& dialog) {
        // The field has the focus once the dialog is active.
        EXPECT_TRUE(test::processEventsUntil([&] { return dialog.EditFilename->hasSelectedText(); }));
        EXPECT_EQ(dialog.EditFilename->selectedText(), QStringLiteral("beach"));
        // Typed key by key because spaces are converted while typing: "my sunset" turns into
        // "my_sunset". The keys replace the selection "beach", and the number 007 and the
        // extension survive in the new name.
        QTest::keyClicks(dialog.EditFilename, "my sunset");
        // Unchecked after the typing, so the underscore already in the field stays while the
        // stored preference changes to false.
        dialog.CheckBoxConverter->setChecked(false);
        dialog.ButtonOK->click();
    });
    QTest::keyClick(window.get(), Qt::Key_F2);
    EXPECT_EQ(driver.Met(), 1);
    EXPECT_EQ(cell(1, 1), QStringLiteral("007-my_sunset.jpg"));
    EXPECT_TRUE(fs::exists(photos.file("007-my_sunset.jpg")));
    EXPECT_FALSE(fs::exists(photos.file("007-beach.jpg")));
    EXPECT_EQ(order(), "007-my_sunset.jpg house.jpg");
    EXPECT_FALSE(session().Preferences->ConvertSpacesWhenTyping);
}

// "caf\xe9.jpg" is shown with a replacement character; the actions on its row
// still work on that photo and leave "b.jpg" alone.
TEST_F(TFormMainEditingTest, ActionsOnARowWhoseNameIsNotUtf8WorkOnItsPhoto) {
    // The single byte 0xE9 is an e with acute accent in Latin-1 but not valid UTF-8 in front of a
    // dot, so the name cannot be shown as it is on disk.
    const std::string latin1 = "caf\xe9.jpg";
    photo("b.jpg", 320, 160);
    photo(latin1, 320, 160);
    generate();
    const std::string bytesOfB = readFile(photos.file("b.jpg"));
    // Grid rows count from 1 and list indices from 0. The row is looked up because the place of
    // such a name in the sort order is not what this test is about.
    const int row = list().IndexOf(entry(latin1)) + 1;
    // Starts on the other row, so that the click below really has to change the current one.
    setCurrentRow(row == 1 ? 2 : 1);
    QTest::mouseClick(window->FileGrid->viewport(), Qt::LeftButton, {},
                      window->FileGrid->CellRect(1, row).center());
    // Compares addresses: the current entry has to be this very object, not just one with the same
    // displayed name.
    ASSERT_EQ(list().CurrentEntry(), &entry(latin1));

    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(test::DecodeJpeg(readFile(photos.file(latin1))), (test::PixelSize{160, 320}));

    DialogDriver<TFormPreferencesEditor> commenting([](TFormPreferencesEditor& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Edit comment for caf\uFFFD.jpg"));
        EXPECT_FALSE(editor.ButtonVariables->isVisible());  // a comment is no profile code
        editor.MemoCode->setPlainText(QStringLiteral("new"));
        // Without the check mark the comment would not be written to the photo, and the read from
        // disk below would not find it.
        editor.CheckBoxOption->setChecked(true);
        editor.ButtonOK->click();
    });
    QTest::keyClick(window.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(commenting.Met(), 1);
    TimgData stored;
    stored.ReadMetadata(photos.file(latin1));
    EXPECT_EQ(stored.GetCommentText(), "new");
    EXPECT_EQ(readFile(photos.file("b.jpg")), bytesOfB);

    // OK without an edit: the text in the field differs from the real name, yet the file must keep
    // its own bytes and not be renamed to what is displayed.
    DialogDriver<TFormRename> keeping([](TFormRename& dialog) {
        EXPECT_EQ(dialog.EditFilename->text(), QStringLiteral("caf\uFFFD.jpg"));
        dialog.ButtonOK->click();
    });
    window->ActionRename->trigger();
    EXPECT_EQ(keeping.Met(), 1);
    EXPECT_TRUE(fs::exists(photos.file(latin1)));
    // The three bytes are the UTF-8 form of the replacement character U+FFFD, so this is the name
    // that a rename to the displayed text would have produced.
    EXPECT_FALSE(fs::exists(photos.file("caf\xEF\xBF\xBD.jpg")));
    EXPECT_EQ(entry(latin1).Filename(), latin1);

    DialogDriver<TFormRename> renaming([](TFormRename& dialog) {
        // Typed without an extension; the file is expected as "cafe.jpg", so the dialog's result
        // gets the old one back.
        dialog.EditFilename->setText(QStringLiteral("cafe"));
        dialog.ButtonOK->click();
    });
    window->ActionRename->trigger();
    EXPECT_EQ(renaming.Met(), 1);
    EXPECT_TRUE(fs::exists(photos.file("cafe.jpg")));
    EXPECT_FALSE(fs::exists(photos.file(latin1)));
    EXPECT_EQ(cell(1, row), QStringLiteral("cafe.jpg"));
    EXPECT_EQ(readFile(photos.file("b.jpg")), bytesOfB);
}

TEST_F(TFormMainEditingTest, ARenameOntoAnotherPhotoChangesNothingAndSaysNothing) {
    photo("a.jpg");
    photo("b.jpg");
    generate();
    setCurrentRow(1);
    // Kept so that the check below notices an overwritten target even if both names still exist.
    const std::string bytesOfB = readFile(photos.file("b.jpg"));
    DialogDriver<TFormRename> driver([](TFormRename& dialog) {
        dialog.EditFilename->setText("b.jpg");
        dialog.ButtonOK->click();
    });
    window->ActionRename->trigger();
    EXPECT_EQ(driver.Met(), 1);
    EXPECT_EQ(cell(1, 1), QStringLiteral("a.jpg"));
    EXPECT_EQ(readFile(photos.file("b.jpg")), bytesOfB);
    EXPECT_TRUE(fs::exists(photos.file("a.jpg")));
    EXPECT_TRUE(boxes.Asked().empty());

    // Cancel renames nothing but stores the switch.
    DialogDriver<TFormRename> cancelling([](TFormRename& dialog) {
        dialog.EditFilename->setText("c.jpg");
        dialog.CheckBoxConverter->setChecked(true);
        dialog.ButtonCancel->click();
    });
    window->ActionRename->trigger();
    EXPECT_EQ(cell(1, 1), QStringLiteral("a.jpg"));
    EXPECT_TRUE(session().Preferences->ConvertSpacesWhenTyping);
}

TEST_F(TFormMainEditingTest, BulkRenamesWriteTheNewNamesIntoTheGrid) {
    photo("beach.jpg");
    photo("HOUSE.JPG");
    photo("tree.jpg");
    generate();
    // An inactive photo still takes its place in the count, but with an "x" behind its number: the
    // three files become 01-, 02x- and 03-.
    entry("HOUSE.JPG").SetActive(false);
    window->ActionStoreOrder->trigger();
    EXPECT_EQ(cell(1, 1), QStringLiteral("01-beach.jpg"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("02x-HOUSE.JPG"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("03-tree.jpg"));
    window->ActionRenameToLowerCase->trigger();
    EXPECT_EQ(cell(1, 2), QStringLiteral("02x-house.jpg"));
    // Has to recognise both forms of the prefix, "01-" and "02x-". The lower-case name from the
    // step before stays, since the original spelling is not restored.
    window->ActionRemoveOrder->trigger();
    EXPECT_EQ(order(), "beach.jpg house.jpg tree.jpg");
    EXPECT_EQ(cell(1, 2), QStringLiteral("house.jpg"));
    // One character per row: the second photo is still inactive after three renames, so its state
    // went along with the changing name.
    EXPECT_EQ(gridStates(), "+-+");
}

TEST_F(TFormMainEditingTest, CorrectTimeShiftsTheActiveImagesAndResetBringsThemBack) {
    // Nothing has been loaded yet, so there is no photo whose date could be corrected.
    EXPECT_FALSE(window->ActionCorrectTime->isEnabled());
    camera("a.jpg", "2004:07:01 10:00:00");
    camera("b.jpg", "2004:07:01 11:00:00");
    camera("c.jpg", "2004:07:01 12:00:00");
    generate();
    EXPECT_TRUE(window->ActionCorrectTime->isEnabled());
    entry("c.jpg").SetActive(false);
    setCurrentRow(1);
    DialogDriver<TFormCorrectTime> shifting([](TFormCorrectTime& dialog) {
        dialog.OptionAllActive->click();
        // The time is the new one of the current photo, and the difference is applied to the
        // others: a.jpg goes from 10:00 to 12:30, so b.jpg gets the same two and a half hours,
        // from 11:00 to 13:30. The inactive c.jpg stays at 12:00.
        dialog.DateTimePickerTime->setTime(QTime(12, 30, 0));
        dialog.ButtonOK->click();
    });
    window->ActionCorrectTime->trigger();
    EXPECT_EQ(shifting.Met(), 1);
    EXPECT_DOUBLE_EQ(storedShotDate("a.jpg"), test::DateValue(2004, 7, 1, 12, 30, 0));
    EXPECT_DOUBLE_EQ(storedShotDate("b.jpg"), test::DateValue(2004, 7, 1, 13, 30, 0));
    EXPECT_DOUBLE_EQ(storedShotDate("c.jpg"), test::DateValue(2004, 7, 1, 12, 0, 0));
    EXPECT_EQ(cell(6, 2), QStringLiteral("2004-07-01 13:30:00"));

    // Lined up for the question that the reset asks while the next dialog is open.
    boxes.Answer(QMessageBox::Yes);
    DialogDriver<TFormCorrectTime> resetting([](TFormCorrectTime& dialog) {
        // After the shift the photo has an original date to go back to, and the label shows it.
        // The third dialog below finds the label empty again, because the reset used it up.
        EXPECT_FALSE(dialog.LabelOriginalShotDate->text().isEmpty());
        // Takes in the inactive c.jpg too, which was never shifted.
        dialog.OptionAll->click();
        dialog.ButtonReset->click();
    });
    window->ActionCorrectTime->trigger();
    EXPECT_EQ(resetting.Met(), 1);
    EXPECT_DOUBLE_EQ(storedShotDate("a.jpg"), test::DateValue(2004, 7, 1, 10, 0, 0));
    EXPECT_DOUBLE_EQ(storedShotDate("b.jpg"), test::DateValue(2004, 7, 1, 11, 0, 0));
    EXPECT_EQ(cell(6, 2), QStringLiteral("2004-07-01 11:00:00"));

    DialogDriver<TFormCorrectTime> looking([](TFormCorrectTime& dialog) {
        EXPECT_TRUE(dialog.LabelOriginalShotDate->text().isEmpty());
        dialog.ButtonCancel->click();
    });
    window->ActionCorrectTime->trigger();
    EXPECT_EQ(looking.Met(), 1);
}

TEST_F(TFormMainEditingTest, CorrectTimeLeavesOutPhotosWithoutAReadableDateAndSaysHowMany) {
    test::CameraExifOptions edited;
    // Differs from the other two dates on purpose: the grid has to show 2007-08-06, which comes
    // from the original and digitized dates and not from this one.
    edited.dateTime = "2008:07:22 22:19:57";
    edited.dateOriginal = edited.dateDigitized = "2007:08:06 10:29:13";
    test::writeFile(photos.file("a.jpg"), test::CameraJpeg(test::MakeCameraExif(edited), "", 64, 48));
    test::CameraExifOptions blank;
    // Exif is present here but its dates are blanks between the colons, which is a different case
    // from c.jpg, written without any camera data. Both count as left out, hence the 2 in the
    // status line.
    blank.dateTime = blank.dateOriginal = blank.dateDigitized = "    :  :     :  :  ";
    test::writeFile(photos.file("b.jpg"), test::CameraJpeg(test::MakeCameraExif(blank), "", 64, 48));
    photo("c.jpg");
    const std::string blankBytes = readFile(photos.file("b.jpg"));
    const std::string plainBytes = readFile(photos.file("c.jpg"));
    generate();
    EXPECT_EQ(cell(6, 1), QStringLiteral("2007-08-06 10:29:13"));
    setCurrentRow(1);
    DialogDriver<TFormCorrectTime> shifting([](TFormCorrectTime& dialog) {
        dialog.OptionAll->click();
        // From 10:29:13 to 12:59:13 is again a shift of two and a half hours, with the seconds
        // unchanged.
        dialog.DateTimePickerTime->setTime(QTime(12, 59, 13));
        dialog.ButtonOK->click();
    });
    window->ActionCorrectTime->trigger();
    EXPECT_EQ(shifting.Met(), 1);
    EXPECT_EQ(cell(6, 1), QStringLiteral("2007-08-06 12:59:13"));
    EXPECT_EQ(window->StatusLine->text(), QStringLiteral("Images without a readable shot date left out: 2"));
    // Compared byte by byte, since a photo that is left out must not even be rewritten with the
    // same content.
    EXPECT_EQ(readFile(photos.file("b.jpg")), blankBytes);
    EXPECT_EQ(readFile(photos.file("c.jpg")), plainBytes);
    EXPECT_TRUE(boxes.Asked().empty());
}

TEST_F(TFormMainEditingTest, ModifyCommentEditsTheCurrentCommentAndStoresItWhenAsked) {
    // Marker 0xFE is the JPEG comment segment. The length 16 is given because the text contains a
    // zero byte, at which a plain C string would end: 3 + 1 + 7 characters, the zero and "tail".
    // The editor is expected to show what comes before the zero.
    test::writeFile(photos.file("a.jpg"), test::JpegBuilder()
                                              .Segment(0xFE, std::string("old\ncomment\0tail", 16))
                                              .Body(test::EncodeJpeg(32, 24))
                                              .Build());
    generate();
    setCurrentRow(1);
    session().Preferences->CommentsToOriginal = false;
    DialogDriver<TFormPreferencesEditor> editing([](TFormPreferencesEditor& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Edit comment for a.jpg"));
        EXPECT_EQ(editor.CheckBoxOption->text(), QStringLiteral("Save comment to original file as well"));
        EXPECT_FALSE(editor.CheckBoxOption->isChecked());
        EXPECT_EQ(editor.MemoCode->toPlainText(), QStringLiteral("old\ncomment"));
        editor.MemoCode->setPlainText(QStringLiteral("first line\nsecond line"));
        editor.CheckBoxOption->setChecked(true);
        editor.ButtonOK->click();
    });
    QTest::keyClick(window.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(editing.Met(), 1);
    // The editor separates lines with a line feed alone; the entry and the file hold carriage
    // return plus line feed.
    EXPECT_EQ(entry("a.jpg").Comment(), "first line\r\nsecond line");
    TimgData stored;
    stored.ReadMetadata(photos.file("a.jpg"));
    EXPECT_EQ(stored.GetCommentText(), "first line\r\nsecond line");
    EXPECT_TRUE(session().Preferences->CommentsToOriginal);

    // Cancel keeps the comment and still stores the check box.
    DialogDriver<TFormPreferencesEditor> cancelling([](TFormPreferencesEditor& editor) {
        editor.MemoCode->setPlainText(QStringLiteral("changed"));
        editor.CheckBoxOption->setChecked(false);
        editor.ButtonCancel->click();
    });
    window->ActionModifyComment->trigger();
    EXPECT_EQ(cancelling.Met(), 1);
    EXPECT_EQ(entry("a.jpg").Comment(), "first line\r\nsecond line");
    EXPECT_FALSE(session().Preferences->CommentsToOriginal);
}

TEST_F(TFormMainEditingTest, ACommentThatIsNotUtf8ComesBackUnchangedWhenOkIsPressedOnIt) {
    const std::string latin1 = "Caf\xe9 \xa9 2004";
    test::writeFile(photos.file("a.jpg"),
                    test::JpegBuilder().Segment(0xFE, latin1).Body(test::EncodeJpeg(32, 24)).Build());
    generate();
    setCurrentRow(1);
    // Reads the file again at every call, so the same lambda serves for the state before and
    // after. It gives the first comment segment, or an empty string if there is none.
    const auto commentSegment = [&] {
        for (const auto& segment : test::SegmentsOf(readFile(photos.file("a.jpg"))))
            if (segment.marker == 0xFE) return segment.bytes;
        return std::string();
    };
    const std::string before = commentSegment();
    DialogDriver<TFormPreferencesEditor> editing([](TFormPreferencesEditor& editor) {
        EXPECT_EQ(editor.MemoCode->toPlainText(), QStringLiteral("Caf\u00e9 \u00a9 2004"));
        EXPECT_TRUE(editor.LabelNote->isVisible());
        EXPECT_TRUE(editor.LabelNote->text().contains(QStringLiteral("Latin-1")));
        editor.CheckBoxOption->setChecked(true);
        editor.ButtonOK->click();
    });
    window->ActionModifyComment->trigger();
    EXPECT_EQ(editing.Met(), 1);
    // The raw bytes again, not their UTF-8 form: confirming an untouched text must not convert it.
    EXPECT_EQ(entry("a.jpg").Comment(), latin1);
    EXPECT_EQ(commentSegment(), before);

    // A comment in UTF-8 says nothing about its encoding.
    DialogDriver<TFormPreferencesEditor> changing([](TFormPreferencesEditor& editor) {
        editor.MemoCode->setPlainText(QStringLiteral("Caf\u00e9"));
        editor.ButtonOK->click();
    });
    window->ActionModifyComment->trigger();
    // A changed comment is stored as UTF-8, where the accented e takes the two bytes 0xC3 0xA9.
    // That is why the note is gone when the editor opens next.
    EXPECT_EQ(entry("a.jpg").Comment(), "Caf\xc3\xa9");
    DialogDriver<TFormPreferencesEditor> looking([](TFormPreferencesEditor& editor) {
        EXPECT_FALSE(editor.LabelNote->isVisible());
        editor.ButtonCancel->click();
    });
    window->ActionModifyComment->trigger();
    EXPECT_EQ(looking.Met(), 1);
}

TEST_F(TFormMainEditingTest, ACommentThatCannotBeStoredIsShownAndKeptInTheEntry) {
    photo("a.jpg");
    generate();
    setCurrentRow(1);
    // Removed once the entry is in the list, so the editor still opens and the failure comes from
    // writing to the photo.
    fs::remove(photos.file("a.jpg"));
    session().Preferences->CommentsToOriginal = false;
    DialogDriver<TFormPreferencesEditor> editing([](TFormPreferencesEditor& editor) {
        editor.MemoCode->setPlainText(QStringLiteral("new"));
        editor.CheckBoxOption->setChecked(true);
        editor.ButtonOK->click();
    });
    window->ActionModifyComment->trigger();
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(entry("a.jpg").Comment(), "new");
    // The box was checked, but the preference stays off when the write fails, unlike after a
    // successful one.
    EXPECT_FALSE(session().Preferences->CommentsToOriginal);
    EXPECT_FALSE(fs::exists(photos.file("a.jpg")));
}

// A camera's photo stored turned as its Orientation entry says.
void storedTurned(const std::string& path, int orientation, int width, int height) {
    // The width and height are those of the pixels as stored; the orientation is just a tag on
    // top. With 6 or 8 the upright picture has the two swapped.
    test::CameraExifOptions options;
    options.orientation = orientation;
    test::writeFile(path, test::CameraJpeg(test::MakeCameraExif(options), "", width, height));
}

// Read from disk. 1 stands for a photo that needs no turn, and -1 for one without Exif data.
int fileOrientation(const std::string& path) {
    TimgData read;
    read.ReadMetadata(path);
    return read.ExifData ? read.ExifData->Orientation : -1;
}

// The dark square of the mark a tile shows for a photo stored turned.
bool showsTurnedMark(TThumbColumn& column, const TThumb& entry) {
    // The tile's rectangle is in viewport coordinates, but the grabbed picture starts at the
    // tile's own corner, so the probe lies 18 pixels from its right edge and 4 from the top. The
    // colour has to match exactly, so a change in how the mark is drawn needs a change here.
    const QRect tile = column.TileInView(entry);
    return column.viewport()->grab(tile).toImage().pixel(QPoint(tile.width() - 18, 4)) == qRgb(32, 32, 32);
}

// The tooltip the column shows with the pointer resting on the tile.
QString tooltipOf(TThumbColumn& column, const TThumb& entry) {
    return column.ToolTipAt(column.TileInView(entry).center());
}

TEST_F(TFormMainEditingTest, TurnUprightTurnsTheCurrentRowsPhotoAndItsTileLosesTheMark) {
    // Already upright: the counterpart that must show neither mark nor tooltip.
    storedTurned(photos.file("a.jpg"), 1, 64, 48);
    storedTurned(photos.file("b.jpg"), 6, 64, 48);
    generate();
    QAction* turn = window->Upright->ActionTurnUpright;
    QAction* turnAll = window->Upright->ActionTurnAllUpright;
    EXPECT_EQ(turn->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    EXPECT_EQ(turnAll->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_U));
    EXPECT_TRUE(window->PopupMenuFiles->actions().contains(turn));
    // The menu is found by its position, the second in the bar, so moving the menus around breaks
    // this line.
    const QList<QAction*> edit = window->menuBar()->actions().at(1)->menu()->actions();
    EXPECT_TRUE(edit.contains(turn) && edit.contains(turnAll));

    TThumbColumn& column = *window->ThumbColumn;
    EXPECT_TRUE(showsTurnedMark(column, entry("b.jpg")));
    EXPECT_EQ(tooltipOf(column, entry("b.jpg")), TThumbTile::TurnedMarkText());
    EXPECT_FALSE(showsTurnedMark(column, entry("a.jpg")));
    EXPECT_TRUE(tooltipOf(column, entry("a.jpg")).isEmpty());

    setCurrentRow(2);
    QTest::keyClick(window.get(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(cell(3, 2), QStringLiteral("48 x 64"));
    // The tag has to go back to 1 together with the turned pixels; left at 6, viewers that honour
    // it would turn the picture once more.
    EXPECT_EQ(fileOrientation(photos.file("b.jpg")), 1);
    EXPECT_FALSE(showsTurnedMark(column, entry("b.jpg")));
    EXPECT_TRUE(tooltipOf(column, entry("b.jpg")).isEmpty());
    EXPECT_TRUE(boxes.Asked().empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TFormMainEditingTest, TurnAllUprightTurnsTheOthersAndNamesTheRefusedPhoto) {
    storedTurned(photos.file("a.jpg"), 8, 64, 48);
    // A half turn of 61 x 43: neither side is a multiple of 8, so there are partial blocks at the
    // right and bottom edges, which would end up at the left and top. The other two are 64 x 48
    // and divide evenly.
    storedTurned(photos.file("b.jpg"), 3, 61, 43);
    storedTurned(photos.file("c.jpg"), 6, 64, 48);
    const std::string refused = readFile(photos.file("b.jpg"));
    generate();
    window->Upright->ActionTurnAllUpright->trigger();
    EXPECT_EQ(cell(3, 1), QStringLiteral("48 x 64"));
    // The photo after the refused one is turned as well, so a refusal does not end the run.
    EXPECT_EQ(cell(3, 3), QStringLiteral("48 x 64"));
    EXPECT_EQ(fileOrientation(photos.file("a.jpg")), 1);
    EXPECT_EQ(fileOrientation(photos.file("c.jpg")), 1);
    // A refused photo keeps its bytes, orientation tag included.
    EXPECT_EQ(readFile(photos.file("b.jpg")), refused);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.Asked()[0].Text, "Could not turn b.jpg: turning it upright would cut partial blocks from two edges");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace kavel

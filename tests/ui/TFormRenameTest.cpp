/*
 * Drives a real, shown rename dialog by moving focus and sending keys, and checks what its name
 * field selects, converts and returns. Focus starts outside the field, because entering it sets
 * the selection and leaving it can add the extension. The outcome is read from the field's text or
 * from NewName. Table tests reuse one dialog for all their rows, so the switches and the focus are
 * set again for each row.
 */
#include "ui/TFormRename.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/WindowFixture.h"

namespace kavel {
namespace {

using test::processEvents;

// The dialog shown for real, the name field not yet entered.
class TFormRenameTest : public testing::Test {
protected:
    // The field loses focus before the new text goes in; in a later row of a table test, the leave
    // handling would otherwise act on the new name. A failed wait ends only this helper, not the
    // calling test, since ASSERT returns from the function it stands in.
    void open(const QString& name, bool convert = true) {
        dialog.CheckBoxConverter->setChecked(convert);
        dialog.CheckBoxAddExt->setFocus();
        dialog.EditFilename->setText(name);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.CheckBoxAddExt->setFocus();
        processEvents();
    }
    // Arriving by tab makes a Qt line edit select its whole text by itself, so a narrower
    // selection afterwards is the dialog's own doing.
    void enterField() {
        dialog.EditFilename->setFocus(Qt::TabFocusReason);
        processEvents();
    }
    void leaveField() {
        dialog.CheckBoxConverter->setFocus(Qt::TabFocusReason);
        processEvents();
    }
    QString text() const { return dialog.EditFilename->text(); }

    TFormRename dialog;
};

TEST_F(TFormRenameTest, ShowsItsControlsAsTheyStartOut) {
    EXPECT_EQ(dialog.windowTitle(), "Rename file");
    EXPECT_EQ(dialog.LabelPrompt->text(), "Enter new filename");
    EXPECT_TRUE(dialog.CheckBoxIntelligent->isChecked());
    EXPECT_FALSE(dialog.CheckBoxIntelligent->isEnabled());
    EXPECT_TRUE(dialog.CheckBoxIntelligent->isHidden());
    EXPECT_EQ(dialog.CheckBoxConverter->text(), "&Convert spaces to underscores");
    EXPECT_EQ(dialog.CheckBoxAddExt->text(), "&Automatically add extension to filename (.jpg)");
    EXPECT_TRUE(dialog.CheckBoxAddExt->isChecked());
    EXPECT_TRUE(dialog.ButtonOK->isDefault());
    EXPECT_EQ(dialog.ButtonCancel->text(), "&Cancel");
    EXPECT_EQ(dialog.windowType(), Qt::Dialog);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    dialog.SetExpectedExtension("png");
    EXPECT_EQ(dialog.ExpectedExtension(), ".png");
    EXPECT_EQ(dialog.CheckBoxAddExt->text(), "&Automatically add extension to filename (.png)");
}

TEST_F(TFormRenameTest, EnteringTheFieldSelectsTheNameBetweenPrefixAndExtension) {
    struct Row {
        const char* name;
        const char* selected;
    };
    // Digits followed by a hyphen form a prefix, so 007- and 12- are left out of the selection.
    // Without such a prefix, as in 007x-beach.jpg, the whole text is selected, extension included.
    const Row rows[] = {
        {"007-beach.jpg", "beach"},
        {"007-BEACH.JPG", "BEACH"},
        {"007x-beach.jpg", "007x-beach.jpg"},
        {"beach.jpg", "beach.jpg"},
        {"12-été.jpg", "été"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        open(QString::fromUtf8(row.name));
        enterField();
        EXPECT_EQ(dialog.EditFilename->selectedText(), QString::fromUtf8(row.selected));
    }
}

TEST_F(TFormRenameTest, TypingReplacesTheSelectedName) {
    open("007-beach.jpg");
    enterField();
    QTest::keyClicks(dialog.EditFilename, "sunset");
    EXPECT_EQ(text(), "007-sunset.jpg");
}

TEST_F(TFormRenameTest, BlanksBecomeUnderscoresAndTheCaretStays) {
    open("ab.jpg");
    enterField();
    // Placing the caret drops the selection, so the blank is inserted instead of replacing the
    // whole name. The caret goes from 1 to 2; had the conversion sent it to the end, it would be
    // at 7.
    dialog.EditFilename->setCursorPosition(1);
    QTest::keyClick(dialog.EditFilename, Qt::Key_Space);
    EXPECT_EQ(text(), "a_b.jpg");
    EXPECT_EQ(dialog.EditFilename->cursorPosition(), 2);

    dialog.EditFilename->clear();
    QTest::keyClicks(dialog.EditFilename, "my beach");
    EXPECT_EQ(text(), "my_beach");
    EXPECT_EQ(dialog.EditFilename->cursorPosition(), 8);
    leaveField();
    EXPECT_EQ(text(), "my_beach.jpg");
    // Focus is already on the checkbox, so this call changes nothing. The enter and leave after it
    // are the real second round, which must not give my_beach.jpg.jpg.
    leaveField();
    enterField();
    leaveField();
    EXPECT_EQ(text(), "my_beach.jpg");
}

TEST_F(TFormRenameTest, WithoutConversionBlanksStayUntilTheSwitchIsOnAgain) {
    open("my photo.jpg", false);
    enterField();
    QTest::keyClicks(dialog.EditFilename, "a b");
    EXPECT_EQ(text(), "a b");
    dialog.CheckBoxConverter->setChecked(true);
    leaveField();
    enterField();
    EXPECT_EQ(text(), "a_b.jpg");
}

TEST_F(TFormRenameTest, TheExtensionIsAddedOnLeavingAndOnClosingOnlyWhenItDiffers) {
    struct Row {
        const char* typed;
        const char* result;
        bool addExtension;
    };
    // Case is ignored in the comparison, so .JPG counts as .jpg, while .png is a different
    // extension and gets .jpg behind it.
    const Row rows[] = {
        {"beach.JPG", "beach.JPG", true},
        {"beach.png", "beach.png.jpg", true},
        {"beach", "beach.jpg", true},
        {"beach", "beach", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        open("x.jpg");
        dialog.CheckBoxAddExt->setChecked(row.addExtension);
        enterField();
        dialog.EditFilename->setText(row.typed);
        dialog.accept();  // closing adds it without the field being left
        EXPECT_EQ(text(), row.result);
        EXPECT_EQ(dialog.NewName(), row.result);
    }
}

TEST_F(TFormRenameTest, ANameThatIsNotUtf8ComesBackAsItsOwnBytesWhereItWasKept) {
    struct Row {
        std::string name;
        bool convert;
        std::string result;
    };
    // Byte E9 followed by a dot is not valid UTF-8. It survives when the name is untouched or only
    // gets .jpg appended. Once a blank is converted, the name comes from the field's text, where
    // that byte has become U+FFFD, encoded as EF BF BD.
    const Row rows[] = {
        {"caf\xe9.jpg", true, "caf\xe9.jpg"},
        {"caf\xe9.jpeg", true, "caf\xe9.jpeg.jpg"},
        {"my caf\xe9.jpg", false, "my caf\xe9.jpg"},
        {"my caf\xe9.jpg", true, "my_caf\xEF\xBF\xBD.jpg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dialog.CheckBoxConverter->setChecked(row.convert);
        dialog.SetFileName(row.name);
        dialog.show();
        enterField();
        leaveField();
        EXPECT_EQ(dialog.NewName(), row.result);
    }
}

// The Enter that chose "Rename File" in a menu is released in the dialog.
TEST_F(TFormRenameTest, AReleaseWhosePressWentElsewhereEndsNothing) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        open("beach.jpg");
        enterField();
        QTest::keyRelease(dialog.EditFilename, key);
        processEvents();
        EXPECT_TRUE(dialog.isVisible());
        // Now a press does arrive, but for another key, so releasing Return does not complete it.
        // The third pass begins by releasing Escape after the second pass pressed it here, so a
        // press must not carry over to the next showing.
        QTest::keyPress(dialog.EditFilename, Qt::Key_Escape);
        QTest::keyRelease(dialog.EditFilename, Qt::Key_Return);
        processEvents();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(text(), "beach.jpg");
        dialog.reject();
    }
}

TEST_F(TFormRenameTest, EscapeAndEnterEndTheDialogWhenReleased) {
    struct Row {
        Qt::Key key;
        int result;
    };
    for (const Row& row : {Row{Qt::Key_Escape, QDialog::Rejected}, Row{Qt::Key_Return, QDialog::Accepted},
                           Row{Qt::Key_Enter, QDialog::Accepted}}) {
        SCOPED_TRACE(row.key);
        open("beach.jpg");
        enterField();
        QTest::keyPress(dialog.EditFilename, row.key);
        processEvents();
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyRelease(dialog.EditFilename, row.key);
        processEvents();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), row.result);
    }
}

}  // namespace
}  // namespace kavel

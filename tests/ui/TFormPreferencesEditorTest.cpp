/*
 * Drives the editor dialog through its public widgets and checks the text it hands back in two
 * forms, comma text and plain text. A case builds its own editor and picks the mode with
 * SetMultiLine before it puts in a value, because the mode decides whether the text area or the
 * one-line field holds it. Cases that send keys or clicks to the widgets show the dialog first.
 * The key table and the modal run then check how the dialog closes and what is left in it
 * afterwards.
 */
#include "ui/TFormPreferencesEditor.h"

#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kavel {
namespace {

// The outer two fields differ where the stored text quotes more than it needs or splits at blanks:
// the value comes back in its shortest comma form, not byte for byte.
struct CodeRow {
    std::string stored;
    QString shown;       // the text area's content
    std::string stores;  // what OK hands back unedited
};

class MultiLineCode : public testing::TestWithParam<CodeRow> {};

// "</head>,,<body>" splits into three entries, the middle one empty, and each is shown with its
// own line break. The break after the last entry therefore must not count as a fourth, empty entry
// on the way back.
TEST_P(MultiLineCode, ShowsOneLinePerCodeLineAndStoresTheCommaText) {
    TFormPreferencesEditor editor;
    editor.SetMultiLine(true);
    editor.SetCodeValue(GetParam().stored);
    EXPECT_EQ(editor.MemoCode->toPlainText(), GetParam().shown);
    EXPECT_EQ(editor.GetCodeValue(), GetParam().stores);
}

// A pair of quotes is one empty entry and shows as a single line break, while the empty value is
// no entry at all and shows nothing; the two must stay distinct in both directions. A doubled
// quote inside a quoted entry stands for one quote. Entries that hold a blank, a comma or a quote
// are quoted again when stored, others lose their quotes.
INSTANTIATE_TEST_SUITE_P(
    Rows, MultiLineCode,
    testing::Values(CodeRow{"</head>,,<body>", "</head>\n\n<body>\n", "</head>,,<body>"},
                    CodeRow{"\"\"", "\n", "\"\""},
                    CodeRow{"", "", ""},
                    CodeRow{"\"</tr>\",\"<tr>\"", "</tr>\n<tr>\n", "</tr>,<tr>"},
                    CodeRow{"\"<p class=\"\"images\"\">\"", "<p class=\"images\">\n", "\"<p class=\"\"images\"\">\""},
                    CodeRow{"\" p.images { text-align: center }\",\"2px }\"",
                            " p.images { text-align: center }\n2px }\n",
                            "\" p.images { text-align: center }\",\"2px }\""},
                    // A hand-edited value with blanks splits at each of them.
                    CodeRow{"<a href=x> text", "<a\nhref=x>\ntext\n", "<a,href=x>,text"},
                    CodeRow{"caf\xc3\xa9,\"a,b\"", "caf\xc3\xa9\na,b\n", "caf\xc3\xa9,\"a,b\""}));

// Two presses of Return after "<tr>" leave an empty line between the tags, which must survive as
// the empty entry between the two commas. The last line is quoted because it holds a blank and
// quotes.
TEST(TFormPreferencesEditorTest, LinesTypedIntoTheTextAreaAreStoredAsCommaText) {
    TFormPreferencesEditor editor;
    editor.SetMultiLine(true);
    editor.show();
    editor.SetCodeValue("");
    QTest::keyClicks(editor.MemoCode, "<tr>");
    QTest::keyClick(editor.MemoCode, Qt::Key_Return);
    QTest::keyClick(editor.MemoCode, Qt::Key_Return);
    QTest::keyClicks(editor.MemoCode, "<td class=\"x\">");
    EXPECT_TRUE(editor.isVisible()) << "Enter in the text area starts a new line";
    EXPECT_EQ(editor.GetCodeValue(), "<tr>,,\"<td class=\"\"x\"\">\"");
    // The last line needs no line break of its own.
    QTest::keyClick(editor.MemoCode, Qt::Key_Return);
    EXPECT_EQ(editor.GetCodeValue(), "<tr>,,\"<td class=\"\"x\"\">\"");
}

TEST(TFormPreferencesEditorTest, OneLineModeKeepsTheValueAsItIs) {
    // In this mode "\"\"" stays two quote characters and the blanks at both ends are kept, where
    // the text area would read the same text as comma text. The last value carries an accented
    // letter and a no-break space as UTF-8.
    const std::string values[] = {"", "  <a href=\"$$NEXT_URLSLIDENAME$$\">Next</a>, \"x\" ", "Previous",
                                  "\"\"", "caf\xc3\xa9 \xc2\xa0 end"};
    for (const std::string& value : values) {
        TFormPreferencesEditor editor;
        editor.SetMultiLine(false);
        editor.SetCodeValue(value);
        EXPECT_EQ(editor.EditCode->text().toStdString(), value);
        EXPECT_EQ(editor.GetCodeValue(), value);
        EXPECT_EQ(editor.GetPlainText(), value);
    }
}

// isVisibleTo tells whether a control would show once its parent does, so the editor need not be
// shown here.
TEST(TFormPreferencesEditorTest, ExactlyOneTextControlShowsAndTheHeightFollowsTheMode) {
    TFormPreferencesEditor editor;
    editor.SetMultiLine(true);
    EXPECT_TRUE(editor.MemoCode->isVisibleTo(&editor));
    EXPECT_FALSE(editor.EditCode->isVisibleTo(&editor));
    EXPECT_EQ(editor.height(), 400);
    // Switching back on the same editor checks that the mode can change after it was set once,
    // with the controls and the height both following.
    editor.SetMultiLine(false);
    EXPECT_FALSE(editor.MemoCode->isVisibleTo(&editor));
    EXPECT_TRUE(editor.EditCode->isVisibleTo(&editor));
    EXPECT_EQ(editor.height(), 100);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Edit HTML Code"));
}

// A carriage return with its line feed is one break, so the first row shows four lines and not
// five. A break at the end leaves an empty last line, which is why that row shows two lines and
// gets its break back.
TEST(TFormPreferencesEditorTest, PlainTextBreaksLinesAtEveryKindOfLineBreakAndJoinsThemWithCrLf) {
    struct Row {
        std::string in;
        int linesShown;
        std::string out;
    };
    // The zero byte needs the length 8, since a plain literal would end at it; the text is cut
    // there. The no-break literal is split in two because the b of "break" would otherwise be read
    // as part of the hex escape. That row also fails if the text is taken from toPlainText alone,
    // which turns no-break spaces into blanks.
    const Row rows[] = {
        {"first\r\nsecond\rthird\nfourth", 4, "first\r\nsecond\r\nthird\r\nfourth"},
        {"ends with a break\r\n", 2, "ends with a break\r\n"},
        {"", 1, ""},
        {std::string("cut\0here", 8), 1, "cut"},
        {"no\xc2\xa0" "break, \"quoted\"", 1, "no\xc2\xa0" "break, \"quoted\""},
    };
    for (const Row& row : rows) {
        TFormPreferencesEditor editor;
        editor.SetMultiLine(true);
        editor.SetPlainText(row.in);
        EXPECT_EQ(editor.MemoCode->blockCount(), row.linesShown);
        EXPECT_EQ(editor.GetPlainText(), row.out);
    }
}

// Unlike the comma form, plain text is joined with CR LF and adds no break after the last line.
TEST(TFormPreferencesEditorTest, LinesTypedAsAComment) {
    TFormPreferencesEditor editor;
    editor.SetMultiLine(true);
    editor.show();
    editor.SetPlainText("");
    QTest::keyClicks(editor.MemoCode, "first line");
    QTest::keyClick(editor.MemoCode, Qt::Key_Return);
    QTest::keyClicks(editor.MemoCode, "second line");
    EXPECT_EQ(editor.GetPlainText(), "first line\r\nsecond line");
}

TEST(TFormPreferencesEditorTest, TheOptionShowsOnlyWithACaption) {
    TFormPreferencesEditor editor;
    EXPECT_FALSE(editor.CheckBoxOption->isVisibleTo(&editor));
    editor.SetOptionCaption("Save comment to original file as well");
    EXPECT_TRUE(editor.CheckBoxOption->isVisibleTo(&editor));
    EXPECT_EQ(editor.CheckBoxOption->text(), QStringLiteral("Save comment to original file as well"));
    editor.SetOptionChecked(true);
    EXPECT_TRUE(editor.OptionChecked());
    editor.show();
    // A check box reacts to clicks on its indicator and label only, so the click goes near the
    // left edge; the middle of a wide box could miss both.
    QTest::mouseClick(editor.CheckBoxOption, Qt::LeftButton, {}, QPoint(8, editor.CheckBoxOption->height() / 2));
    EXPECT_FALSE(editor.OptionChecked());
    editor.SetOptionCaption("");
    EXPECT_FALSE(editor.CheckBoxOption->isVisibleTo(&editor));
}

// Where the focus is when a key is pressed, and whether the editor then
// closed with OK, with Cancel, or stays open.
enum class Focus { Field, Memo, Option, OkButton, CancelButton };
// Open means the key was used up by the focused control, as Return is in the text area.
enum class Outcome { Accepted, Rejected, Open };

struct KeyRow {
    bool multiLine;
    Focus focus;
    Qt::Key key;
    Outcome outcome;
};

// The widgets belong to the editor, so the pointer is good only while the editor lives. The return
// after the switch is for values outside the enumeration.
QWidget* focusWidget(TFormPreferencesEditor& editor, Focus focus) {
    switch (focus) {
        case Focus::Field: return editor.EditCode;
        case Focus::Memo: return editor.MemoCode;
        case Focus::Option: return editor.CheckBoxOption;
        case Focus::OkButton: return editor.ButtonOK;
        case Focus::CancelButton: return editor.ButtonCancel;
    }
    return nullptr;
}

class EditorKeys : public testing::TestWithParam<KeyRow> {};

TEST_P(EditorKeys, EnterMeansOkOutsideTheTextAreaAndEscapeMeansCancel) {
    const KeyRow& row = GetParam();
    TFormPreferencesEditor editor;
    editor.SetMultiLine(row.multiLine);
    editor.SetOptionCaption("Option");
    bool finished = false;
    // A dialog that has not been closed already reports Rejected as its result, so only this
    // signal tells Cancel from still open.
    QObject::connect(&editor, &QDialog::finished, [&finished] { finished = true; });
    editor.show();
    QWidget* target = focusWidget(editor, row.focus);
    target->setFocus();
    QTest::keyClick(target, row.key);
    switch (row.outcome) {
        case Outcome::Accepted:
            EXPECT_TRUE(finished);
            EXPECT_EQ(editor.result(), QDialog::Accepted);
            break;
        case Outcome::Rejected:
            EXPECT_TRUE(finished);
            EXPECT_EQ(editor.result(), QDialog::Rejected);
            break;
        case Outcome::Open:
            EXPECT_FALSE(finished);
            EXPECT_TRUE(editor.isVisible());
            break;
    }
}

// Return on the Cancel button gives Accepted: Enter means OK whatever has the focus, except in the
// text area. The main Return key and the keypad's Enter are separate key codes and each has a row.
INSTANTIATE_TEST_SUITE_P(Rows, EditorKeys,
                         testing::Values(KeyRow{false, Focus::Field, Qt::Key_Return, Outcome::Accepted},
                                         KeyRow{false, Focus::Field, Qt::Key_Enter, Outcome::Accepted},
                                         KeyRow{false, Focus::Field, Qt::Key_Escape, Outcome::Rejected},
                                         KeyRow{true, Focus::Memo, Qt::Key_Return, Outcome::Open},
                                         KeyRow{true, Focus::Memo, Qt::Key_Escape, Outcome::Rejected},
                                         KeyRow{true, Focus::Option, Qt::Key_Return, Outcome::Accepted},
                                         KeyRow{true, Focus::CancelButton, Qt::Key_Return, Outcome::Accepted},
                                         KeyRow{true, Focus::OkButton, Qt::Key_Escape, Outcome::Rejected}));

// A modal run ends with what was clicked while it ran.
TEST(TFormPreferencesEditorTest, ExecuteTellsOkFromCancel) {
    for (const bool ok : {true, false}) {
        TFormPreferencesEditor editor;
        editor.SetMultiLine(true);
        editor.SetPlainText("a comment");
        // Execute blocks in its own event loop, so the clicks must be queued before it is called
        // and run once that loop starts.
        QTimer::singleShot(0, &editor, [&editor, ok] {
            // Typing goes in at the cursor, so it is moved behind the existing text first.
            editor.MemoCode->moveCursor(QTextCursor::End);
            QTest::keyClicks(editor.MemoCode, " changed");
            (ok ? editor.ButtonOK : editor.ButtonCancel)->click();
        });
        EXPECT_EQ(editor.Execute(), ok);
        // Cancel does not put the old text back. The result of Execute is what tells a caller
        // whether to take the text.
        EXPECT_EQ(editor.GetPlainText(), "a comment changed");
    }
}

}  // namespace
}  // namespace kavel

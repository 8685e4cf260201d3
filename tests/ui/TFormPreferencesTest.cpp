/*
 * Drives the preferences dialog through its widgets and checks what reaches the TPreferences
 * object and the ini file behind it. The fixture gives each test a fresh ini file and program
 * folder, and open() puts a new dialog over the same preferences, so a second dialog shows what
 * the first one left. Plain fields wait for OK, while code edits and profile operations take
 * effect at once; a profile switch also stores the old profile's fields and loads the controls
 * again. Modal windows block the click that raises them, so a test sets up its answer before that
 * click.
 */
#include "ui/TFormPreferences.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include "base/ProgramDirectory.h"
#include "i18n/Languages.h"
#include "imaging/ExternalProgramme.h"
#include "imaging/JPEGImage.h"
#include "prefs/CommaText.h"
#include "prefs/IniFile.h"
#include "prefs/Preferences.h"
#include "support/CatalogFiles.h"
#include "support/JpegFixture.h"
#include "support/TempDir.h"
#include "ui/TClickLabel.h"
#include "ui/TFormInfotext.h"
#include "ui/TFormPreferencesEditor.h"
#include "ui/TRadioGroup.h"
#include "ui/WindowFixture.h"

namespace kavel {
namespace {

using test::answerNextDialog;
using test::MessageBoxAnswerer;
using test::processEvents;
using test::TempDir;
using Lines = std::vector<std::string>;

// Takes the file addresses the dialog hands to the desktop, instead of the
// desktop's programs.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // The handler is registered for the whole process and found by the slot's name, so open has to
    // stay a slot that takes one QUrl.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Without this the handler would stay registered for the tests that follow, beyond the life of
    // this object.
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Local paths in the order they were opened, without the scheme, so tests can compare them
    // with plain file names.
    std::vector<QString> Opened;
public slots:
    void open(const QUrl& url) { Opened.push_back(url.toLocalFile()); }
};

// The image block a newly added profile starts with. The two literals join into one string, so the
// list holds a single line.
const Lines kSwitchImageCode = {
    "<a href=\"$$URLNAME$$\"><img src=\"$$TH_URLNAME$$\" width=\"$$TH_WIDTH$$\" height=\"$$TH_HEIGHT$$\" "
    "alt=\"Thumb for $$NAME$$ ($$SIZE$$ KB)\"></a>"};
// The slide image code that a copied profile gets in place of the value of the profile it was
// copied from.
const std::string kDefaultSlideImage =
    "<img src=\"$$URLNAME$$\" width=\"$$WIDTH$$\" height=\"$$HEIGHT$$\" alt=\"$$COMMENT_STRIPHTML_ENCODED$$\">";

// Base for the dialog tests. The preferences object outlives any dialog opened over it, and tests
// may change it directly before open() to decide what the controls load.
class TFormPreferencesTest : public testing::Test {
protected:
    // The program directory is a process-wide setting, so the old one is saved for the destructor.
    // It is changed before the preferences are made, so that paths taken from it lie in the
    // temporary folder from the start.
    TFormPreferencesTest() : savedProgramDirectory_(ProgramDirectory()) {
        SetProgramDirectory(program.path().string());
        preferences = std::make_unique<TPreferences>(iniPath());
    }
    // The dialog works on the preferences and has to go first. Both go while the temporary folders
    // still exist, because members are destroyed only after this body has run.
    ~TFormPreferencesTest() override {
        dialog.reset();
        preferences.reset();
        SetProgramDirectory(savedProgramDirectory_);
    }

    // The ini file has a folder of its own, apart from the program folder, so a test can count the
    // files in the program folder without meeting it.
    std::string iniPath() const { return home.file("Kavel.ini"); }
    // Loads from disk at each call and so shows what has been written, not what the preferences
    // hold in memory.
    IniFile file() const { return IniFile::load(iniPath()); }
    // The marker text tells a key that is not in the file from one stored with an empty value.
    std::string stored(const std::string& profile, const std::string& key) const {
        return file().readValue("profile_" + profile, key).value_or("<absent>");
    }

    // Replaces an earlier dialog without pressing OK or Cancel in it. The new dialog is built
    // before the old one is deleted, so for a moment both exist over the same preferences.
    TFormPreferences& open() {
        dialog = std::make_unique<TFormPreferences>(*preferences);
        dialog->show();
        return *dialog;
    }
    // Names in the order the list shows them, so comparing the result also checks the sorting.
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (int i = 0; i < dialog->ListBoxProfiles->count(); ++i)
            names.push_back(dialog->ListBoxProfiles->item(i)->text().toStdString());
        return names;
    }
    // The highlighted row, or an empty string if there is none. It can differ from the current
    // profile: adding a name that is already listed moves only the highlight.
    std::string selected() const {
        const auto items = dialog->ListBoxProfiles->selectedItems();
        return items.isEmpty() ? std::string() : items.front()->text().toStdString();
    }
    // The page is brought to the front first because the row must be laid out and visible for a
    // real click. A name that is not listed fails here, but the assertion leaves only this helper
    // and the calling test runs on.
    void clickProfile(const std::string& name) {
        dialog->PageControl->setCurrentWidget(dialog->TabSheetGeneral);
        const auto found = dialog->ListBoxProfiles->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        // Item views take their mouse events through the viewport, and visualItemRect is given in
        // its coordinates.
        QTest::mouseClick(dialog->ListBoxProfiles->viewport(), Qt::LeftButton, {},
                          dialog->ListBoxProfiles->visualItemRect(found.front()).center());
    }
    // setText emits textChanged but not textEdited, so the buttons that depend on the name must
    // follow the former.
    void typeNewProfile(const QString& name) { dialog->EditNewProfile->setText(name); }
    // Brings up the page that holds the button, since a hidden button takes no real click. For OK
    // and Cancel, which are on no page, this goes back to the first page.
    void click(QAbstractButton* button) {
        dialog->PageControl->setCurrentWidget(dialog->PageControl->widget(pageOf(button)));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Index of the page that contains the widget at any depth, or 0 for a widget outside the
    // pages.
    int pageOf(QWidget* widget) const {
        for (int i = 0; i < dialog->PageControl->count(); ++i)
            if (dialog->PageControl->widget(i)->isAncestorOf(widget)) return i;
        return 0;
    }

    TempDir home;
    TempDir program;
    std::unique_ptr<TPreferences> preferences;
    std::unique_ptr<TFormPreferences> dialog;
    // Answers the message boxes a test raises and keeps a record of them. An empty record proves
    // that no question was asked.
    MessageBoxAnswerer boxes;

private:
    std::string savedProgramDirectory_;
};

// The tab and button texts are compared with their ampersands, so the shortcut letters are checked
// along with the words. The sizes are lower bounds, which leaves room for larger fonts.
TEST_F(TFormPreferencesTest, TheDialogHasItsTitleFourPagesAndItsMinimumSize) {
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Preferences"));
    ASSERT_EQ(dialog->PageControl->count(), 4);
    const QString pages[] = {"&General", "&HTML Profile", "&IMP", "&Quality"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dialog->PageControl->tabText(i), pages[i]);
    EXPECT_EQ(dialog->PageControl->currentIndex(), 0);
    EXPECT_GE(dialog->minimumWidth(), 511);
    EXPECT_GE(dialog->minimumHeight(), 560);
    EXPECT_EQ(dialog->ButtonOK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog->ButtonCancel->text(), QStringLiteral("&Cancel"));
}

// The values differ from the defaults wherever a control could otherwise pass by showing its
// initial state, such as 4 for MidNum, which starts at 1. The two EXIF settings differ from each
// other so that swapping their boxes fails the test.
TEST_F(TFormPreferencesTest, LoadControlsShowsTheStoreWithTheCrossedExifKeys) {
    TPreferences& p = *preferences;
    p.UseSuffix = false;
    p.Suffix = "tn-";
    p.CreateDir = false;
    p.DirectoryName = "web";
    p.ExifToOriginals = true;  // the thumbnails
    p.ExifToThumbs = false;    // the originals
    p.MidNum = 4;
    p.SlideshowTemplate = "";
    p.ViewParam = "view $$NAME$$";
    p.UseRotRProgramme = true;
    p.JPEGQuality = 70;
    open();
    EXPECT_EQ(dialog->RadioGroupSuffix->ItemIndex(), 0);
    EXPECT_EQ(dialog->LabelSuffix->text(), QStringLiteral("&Prefix"));
    EXPECT_EQ(dialog->EditSuffix->text(), QStringLiteral("tn-"));
    EXPECT_FALSE(dialog->CheckBoxCreateDir->isChecked());
    // With the box unticked the directory name is greyed out but still shown, so the name is not
    // lost.
    EXPECT_FALSE(dialog->EditDirectoryName->isEnabled());
    EXPECT_EQ(dialog->EditDirectoryName->text(), QStringLiteral("web"));
    EXPECT_TRUE(dialog->CheckBoxEXIF2thumb->isChecked());
    EXPECT_FALSE(dialog->CheckBoxEXIF2Original->isChecked());
    EXPECT_EQ(dialog->EditMidNum->text(), QStringLiteral("4"));
    // An empty stored template shows as the example file in the program folder.
    EXPECT_EQ(dialog->EditSSTemplateFile->text().toStdString(), program.file("help/slideshow_example.html"));
    EXPECT_EQ(dialog->EditViewParam->text(), QStringLiteral("view $$NAME$$"));
    EXPECT_FALSE(dialog->CheckBoxUseRotL->isChecked());
    EXPECT_TRUE(dialog->CheckBoxUseRotR->isChecked());
    EXPECT_EQ(dialog->EditJPEGQuality->text(), QStringLiteral("70"));
    EXPECT_EQ(dialog->LabelPrefsFile->text().toStdString(), iniPath());
    // The click goes to the indicator at the left edge, and the directory field must follow it at
    // once, without a reload.
    QTest::mouseClick(dialog->CheckBoxCreateDir, Qt::LeftButton, {}, QPoint(8, dialog->CheckBoxCreateDir->height() / 2));
    EXPECT_TRUE(dialog->EditDirectoryName->isEnabled());
}

// Changes a field of every page the way a user would.
void editEveryField(TFormPreferences& d) {
    // Item 0 is the prefix choice. It is clicked rather than set so that what hangs on the click
    // runs as well.
    d.RadioGroupSuffix->Item(0)->click();
    d.EditSuffix->setText("pre_");
    d.CheckBoxCreateDir->setChecked(false);
    d.EditDirectoryName->setText("out");
    d.CheckBoxIndex->setChecked(false);
    d.CheckBoxIncremental->setChecked(true);
    d.CheckBoxLowerCase->setChecked(false);
    // Only this one of the two EXIF boxes is changed. After OK, ExifToOriginals is therefore false
    // while ExifToThumbs keeps its default of true, which shows the crossing again.
    d.CheckBoxEXIF2thumb->setChecked(false);
    d.CheckBoxHonourOrientation->setChecked(true);
    d.EditMidNum->setText("3");
    d.EditSSTemplateFile->setText("/templates/slide.html");
    d.EditSlidePrefix->setText("page");
    d.EditIndexFilename->setText("start.html");
    d.EditViewPrg->setText("viewer");
    d.EditViewParam->setText("$$NAME$$");
    d.EditResizePrg->setText("resizer");
    d.EditResizeParam->setText("-s $$WIDTH$$ $$HEIGHT$$ $$NAME$$");
    d.EditRLeftPrg->setText("left");
    d.EditRLeftParam->setText("-l $$NAME$$");
    d.CheckBoxUseRotL->setChecked(true);
    d.EditRRightPrg->setText("right");
    d.EditRRightParam->setText("-r $$NAME$$");
    d.CheckBoxUseRotR->setChecked(true);
    d.RGThumbs->Item(2)->click();
    d.RGOriginals->Item(0)->click();
    // Index 2 is Hermite. The line above has just disabled this list, but it can still be set from
    // code and OK must store it all the same.
    d.ComboBoxOrigAlg->setCurrentIndex(2);
    d.EditJPEGQuality->setText("60");
}

TEST_F(TFormPreferencesTest, CancelDropsTheFieldsAndOkStoresThem) {
    // Refers to the object the dialog works on, so later reads through it see what OK stored.
    const TPreferences& p = *preferences;
    open();
    editEveryField(*dialog);
    // Escape takes the Cancel path. The checks that follow are the defaults, each different from
    // what was typed, so a field stored too early shows up.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(p.UseSuffix);
    EXPECT_EQ(p.Suffix, "_th");
    EXPECT_EQ(p.DirectoryName, "gallery");
    EXPECT_FALSE(p.IncrementalSave);
    EXPECT_TRUE(p.ExifToOriginals);
    EXPECT_EQ(p.MidNum, 1);
    EXPECT_EQ(p.SlidePrefix, "slide");
    EXPECT_EQ(p.ViewParam, "\"$$NAME$$\"");
    EXPECT_FALSE(p.UseRotLProgramme);
    EXPECT_EQ(p.ThumbsQuality, 1);
    EXPECT_EQ(p.OriginalAlgorithm, "Lanczos3");
    EXPECT_EQ(p.JPEGQuality, 85);
    EXPECT_FALSE(p.HonourOrientation);

    // A second dialog over the same preferences must start from the store and not from the fields
    // that were dropped.
    open();
    EXPECT_FALSE(dialog->CheckBoxHonourOrientation->isChecked());
    editEveryField(*dialog);
    QTest::mouseClick(dialog->ButtonOK, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(p.UseSuffix);
    EXPECT_EQ(p.Suffix, "pre_");
    EXPECT_FALSE(p.CreateDir);
    EXPECT_EQ(p.DirectoryName, "out");
    EXPECT_FALSE(p.CreateIndex);
    EXPECT_TRUE(p.IncrementalSave);
    EXPECT_FALSE(p.LowerCaseSaving);
    EXPECT_FALSE(p.ExifToOriginals);
    EXPECT_TRUE(p.ExifToThumbs);
    EXPECT_TRUE(p.HonourOrientation);
    EXPECT_EQ(p.MidNum, 3);
    EXPECT_EQ(p.SlideshowTemplate, "/templates/slide.html");
    EXPECT_EQ(p.SlidePrefix, "page");
    EXPECT_EQ(p.IndexFileName, "start.html");
    EXPECT_EQ(p.ViewCommand, "viewer");
    EXPECT_EQ(p.ViewParam, "$$NAME$$");
    EXPECT_EQ(p.ResampleCommand, "resizer");
    EXPECT_EQ(p.ResampleParam, "-s $$WIDTH$$ $$HEIGHT$$ $$NAME$$");
    EXPECT_EQ(p.RotateLeftCommand, "left");
    EXPECT_EQ(p.RotateLeftParam, "-l $$NAME$$");
    EXPECT_TRUE(p.UseRotLProgramme);
    EXPECT_EQ(p.RotateRightCommand, "right");
    EXPECT_EQ(p.RotateRightParam, "-r $$NAME$$");
    EXPECT_TRUE(p.UseRotRProgramme);
    EXPECT_EQ(p.ThumbsQuality, 2);
    EXPECT_EQ(p.OriginalQuality, 0);
    EXPECT_EQ(p.OriginalAlgorithm, "Hermite");
    EXPECT_EQ(p.JPEGQuality, 60);
}

// Only the plain fields wait for OK. By the time Cancel is pressed the code edit and the new
// profile have been stored, and Cancel does not undo them.
TEST_F(TFormPreferencesTest, CancelKeepsCodeEditsAndProfileOperations) {
    open();
    // Set up before the click: the click returns only after the editor has closed, and this
    // function is what closes it.
    answerNextDialog<TFormPreferencesEditor>([](TFormPreferencesEditor& editor) {
        EXPECT_TRUE(editor.MultiLine());
        // The break at the end adds no third entry, so the stored block has two lines.
        editor.MemoCode->setPlainText("<div>\n$$NAME$$\n");
        editor.ButtonOK->click();
    });
    click(dialog->ButtonImg);
    EXPECT_EQ(preferences->HTMLImg, (Lines{"<div>", "$$NAME$$"}));
    typeNewProfile("holiday");
    // Adding a profile leaves "default", and leaving it writes its values, the edited block
    // included, to the ini file.
    click(dialog->ButtonAddProfile);
    click(dialog->ButtonCancel);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(preferences->ProfileName, "holiday");
    // The edited block went into the profile that was left.
    EXPECT_EQ(DecodeCommaText(stored("default", "HTMLImg")), (Lines{"<div>", "$$NAME$$"}));
}

// Ties a button to the preference it edits. Exactly one of the last two fields is set: block for a
// multi-line button, line for a one-line button. Pointers to members let the table be written
// before a dialog exists.
struct CodeButtonRow {
    QPushButton* TFormPreferences::*button;
    bool multiLine;
    std::string TPreferences::*line;  // one-line buttons
    Lines TPreferences::*block;       // multi-line buttons
};

TEST_F(TFormPreferencesTest, EveryCodeButtonEditsItsKeyInTheRightMode) {
    using F = TFormPreferences;
    using P = TPreferences;
    const CodeButtonRow rows[] = {
        {&F::ButtonBeforeImg, true, nullptr, &P::HTMLPre},
        {&F::ButtonImg, true, nullptr, &P::HTMLImg},
        {&F::ButtonBetweenImg, true, nullptr, &P::HTMLMid},
        {&F::ButtonAfterImg, true, nullptr, &P::HTMLAfter},
        {&F::ButtonSlidePrev, false, &P::SlideshowPrev, nullptr},
        {&F::ButtonSlideImg, false, &P::SlideshowImg, nullptr},
        {&F::ButtonSlideNext, false, &P::SlideshowNext, nullptr},
        {&F::ButtonPrev1, false, &P::SlideshowPrevFirst, nullptr},
        {&F::ButtonNextLast, false, &P::SlideshowNextLast, nullptr},
        {&F::ButtonFirst, false, &P::SlideshowFirstSlide, nullptr},
        {&F::ButtonLast, false, &P::SlideshowLastSlide, nullptr},
    };
    open();
    for (const CodeButtonRow& row : rows) {
        QPushButton* button = (*dialog).*row.button;
        SCOPED_TRACE(button->text().toStdString());
        // A block is compared in its comma form, because that is the form the editor takes and
        // hands back.
        const std::string before = row.multiLine ? EncodeCommaText((*preferences).*row.block)
                                                 : (*preferences).*row.line;
        // Cancel leaves the key alone.
        answerNextDialog<TFormPreferencesEditor>([&](TFormPreferencesEditor& editor) {
            EXPECT_EQ(editor.MultiLine(), row.multiLine);
            EXPECT_EQ(editor.GetCodeValue(), before);
            // The value is changed before Cancel so that an editor writing straight through to the
            // preferences would be caught.
            editor.SetCodeValue("changed, \"quoted\"");
            editor.ButtonCancel->click();
        });
        click(button);
        EXPECT_EQ(row.multiLine ? EncodeCommaText((*preferences).*row.block) : (*preferences).*row.line, before);
        // OK stores what the editor holds.
        answerNextDialog<TFormPreferencesEditor>([](TFormPreferencesEditor& editor) {
            EXPECT_TRUE(editor.ButtonVariables->isVisible());
            // The same text has two meanings. As comma text it is the two entries changed and
            // quoted, without quotes; in one-line mode it is kept character for character.
            editor.SetCodeValue("changed, \"quoted\"");
            editor.ButtonOK->click();
        });
        click(button);
        if (row.multiLine)
            EXPECT_EQ((*preferences).*row.block, (Lines{"changed", "quoted"}));
        else
            EXPECT_EQ((*preferences).*row.line, "changed, \"quoted\"");
    }
}

// Position 10 in <img alt=""> lies between the two quotes, so the result shows both that the text
// went in at the cursor and that nothing around it was replaced.
TEST_F(TFormPreferencesTest, TheVariableMenuInsertsAtTheCursorInBothModes) {
    for (const bool multiLine : {true, false}) {
        TFormPreferencesEditor editor;
        editor.SetMultiLine(multiLine);
        editor.ShowVariableMenu();
        editor.SetPlainText("<img alt=\"\">");
        if (multiLine) {
            QTextCursor cursor = editor.MemoCode->textCursor();
            cursor.setPosition(10);
            editor.MemoCode->setTextCursor(cursor);
        } else {
            editor.EditCode->setCursorPosition(10);
        }
        // The top menu holds only groups, each with a submenu, so the search goes one level down.
        QAction* altText = nullptr;
        for (QAction* group : editor.ButtonVariables->menu()->actions())
            for (QAction* action : group->menu()->actions())
                if (action->text() == QStringLiteral("$$ALTTEXT$$")) altText = action;
        ASSERT_NE(altText, nullptr);
        // The top menu's signal is emitted directly. A QMenu also emits it for actions in its
        // submenus, so this takes the same way as a choice by the user without opening a popup.
        editor.ButtonVariables->menu()->triggered(altText);
        EXPECT_EQ(editor.GetPlainText(), "<img alt=\"$$ALTTEXT$$\">") << multiLine;
    }
}

// Profiles -------------------------------------------------------------------

TEST_F(TFormPreferencesTest, TheProfileListIsSortedWithTheCurrentProfileSelected) {
    // SelectProfile creates a profile that is not there yet. The names mix upper and lower case on
    // purpose: Zeta must come last, where a plain byte order would put it first.
    preferences->SelectProfile("Zeta");
    preferences->SelectProfile("album");
    preferences->SelectProfile("table");
    open();
    EXPECT_EQ(listed(), (std::vector<std::string>{"album", "default", "responsive", "slideshowlinked", "table", "Zeta"}));
    EXPECT_EQ(selected(), "table");
}

// Three kinds of field behave differently on a switch. The slide prefix is written to the profile
// being left, MidNum is kept and still holds after the switch, and the lower-case box is dropped
// because only OK confirms it.
TEST_F(TFormPreferencesTest, ClickingAProfileKeepsTheProfileFieldsAndDropsTheOthers) {
    open();
    dialog->EditSlidePrefix->setText("pic");
    dialog->EditMidNum->setText("5");
    dialog->CheckBoxLowerCase->setChecked(false);
    clickProfile("table");
    EXPECT_EQ(preferences->ProfileName, "table");
    EXPECT_EQ(stored("default", "SlidePrefix"), "pic");
    EXPECT_EQ(preferences->MidNum, 5);
    // The controls show the store again: the unconfirmed switch is gone.
    EXPECT_TRUE(dialog->CheckBoxLowerCase->isChecked());
    // The field now shows the prefix of "table" and not the "pic" typed for "default".
    EXPECT_EQ(dialog->EditSlidePrefix->text(), QStringLiteral("slide"));
    EXPECT_EQ(selected(), "table");
}

// The double-size thumbnails belong to the profile: the box shows each
// profile's own choice and a switch stores it.
TEST_F(TFormPreferencesTest, DoubleSizeThumbnailsAreAProfileChoice) {
    open();
    EXPECT_FALSE(dialog->CheckBoxDoubleSizeThumbs->isChecked());
    dialog->CheckBoxDoubleSizeThumbs->setChecked(true);
    // The click stores the ticked box under "default" and then loads "responsive", which has the
    // option on by itself.
    clickProfile("responsive");
    EXPECT_EQ(stored("default", "DoubleSizeThumbs"), "1");
    EXPECT_TRUE(dialog->CheckBoxDoubleSizeThumbs->isChecked());
    dialog->CheckBoxDoubleSizeThumbs->setChecked(false);
    clickProfile("table");
    // Off is written as an explicit 0. An absent key would not do, because this profile starts
    // with the option on.
    EXPECT_EQ(stored("responsive", "DoubleSizeThumbs"), "0");
    EXPECT_FALSE(dialog->CheckBoxDoubleSizeThumbs->isChecked());
}

// Blanks and tabs alone do not make a name, so both buttons stay disabled. Inner blanks are part
// of the name and only those at the ends go.
TEST_F(TFormPreferencesTest, AddTrimsTheNameAndStartsTheProfileWithTheSwitchDefaults) {
    open();
    EXPECT_FALSE(dialog->ButtonAddProfile->isEnabled());
    EXPECT_FALSE(dialog->ButtonCopyToNew->isEnabled());
    typeNewProfile(" \t ");
    EXPECT_FALSE(dialog->ButtonAddProfile->isEnabled());
    typeNewProfile("  my holiday  ");
    EXPECT_TRUE(dialog->ButtonAddProfile->isEnabled());
    EXPECT_TRUE(dialog->ButtonCopyToNew->isEnabled());
    click(dialog->ButtonAddProfile);
    // The field shows the trimmed name too, so it matches the entry in the list.
    EXPECT_EQ(dialog->EditNewProfile->text(), QStringLiteral("my holiday"));
    EXPECT_EQ(preferences->ProfileName, "my holiday");
    // A new profile takes the built-in start values and not those of the profile that was current.
    EXPECT_EQ(preferences->HTMLImg, kSwitchImageCode);
    EXPECT_EQ(selected(), "my holiday");
    EXPECT_EQ(listed(), (std::vector<std::string>{"default", "my holiday", "responsive", "slideshowlinked", "table"}));
}

// The highlight moves to "table" but the current profile stays "default": this path loads and
// stores nothing.
TEST_F(TFormPreferencesTest, AddingANameThatIsListedOnlySelectsIt) {
    open();
    typeNewProfile("table");
    click(dialog->ButtonAddProfile);
    EXPECT_EQ(selected(), "table");
    EXPECT_EQ(preferences->ProfileName, "default");
    EXPECT_EQ(listed().size(), 4u);
}

// The current profile with a value of its own in each of the fifteen keys.
void giveOwnValues(TPreferences& p) {
    // The values are unlike the defaults and unlike each other, so a key that was skipped, reset
    // or mixed up can be told from one that was copied.
    p.HTMLPre = {"<pre>"};
    p.HTMLImg = {"<img>", "x"};
    p.HTMLMid = {"<mid>"};
    p.HTMLAfter = {"<after>"};
    p.SlideshowFirstSlide = "first";
    p.SlideshowLastSlide = "last";
    p.SlideshowPrevFirst = "prev on first";
    p.SlideshowNextLast = "next on last";
    p.SlideshowImg = "image";
    p.SlideshowNext = "next";
    p.SlideshowPrev = "prev";
    p.Slideshow = true;
    p.SlideshowTemplate = "/somewhere/own.html";
    p.SlidePrefix = "own";
    p.IndexFileName = "own.html";
}

// Of the fifteen values set above, ten go along: the four HTML blocks, the four previous and next
// codes, the slideshow switch and the template. The slide image, the first and last links, the
// slide prefix and the index name start from their defaults. The double-size choice is carried
// over as well.
TEST_F(TFormPreferencesTest, CopyTakesTenValuesAndTheSwitchDefaultsForTheRest) {
    giveOwnValues(*preferences);
    open();
    // Neither this edit nor the tick below has been confirmed with OK, yet both must reach the
    // copy.
    dialog->EditSSTemplateFile->setText("/edited/template.html");
    dialog->CheckBoxDoubleSizeThumbs->setChecked(true);
    typeNewProfile("copy");
    click(dialog->ButtonCopyToNew);
    const TPreferences& p = *preferences;
    EXPECT_EQ(p.ProfileName, "copy");
    EXPECT_TRUE(p.DoubleSizeThumbs);
    EXPECT_TRUE(dialog->CheckBoxDoubleSizeThumbs->isChecked());
    EXPECT_EQ(p.HTMLPre, Lines{"<pre>"});
    EXPECT_EQ(p.HTMLImg, (Lines{"<img>", "x"}));
    EXPECT_EQ(p.HTMLMid, Lines{"<mid>"});
    EXPECT_EQ(p.HTMLAfter, Lines{"<after>"});
    EXPECT_EQ(p.SlideshowPrevFirst, "prev on first");
    EXPECT_EQ(p.SlideshowNextLast, "next on last");
    EXPECT_EQ(p.SlideshowPrev, "prev");
    EXPECT_EQ(p.SlideshowNext, "next");
    EXPECT_TRUE(p.Slideshow);
    // The path typed in the dialog wins over the one the preferences held, so the fields are
    // stored before the copy is taken.
    EXPECT_EQ(p.SlideshowTemplate, "/edited/template.html");
    EXPECT_EQ(p.SlideshowImg, kDefaultSlideImage);
    EXPECT_EQ(p.SlideshowFirstSlide, "<a href=\"$$FIRST_URLSLIDENAME$$\">First</a>");
    EXPECT_EQ(p.SlideshowLastSlide, "<a href=\"$$LAST_URLSLIDENAME$$\">Last</a>");
    EXPECT_EQ(p.SlidePrefix, "slide");
    EXPECT_EQ(p.IndexFileName, "index.html");
    EXPECT_EQ(dialog->EditSSTemplateFile->text(), QStringLiteral("/edited/template.html"));
    EXPECT_EQ(dialog->EditNewProfile->text(), QStringLiteral("copy"));
    // The profile that was copied keeps its own values, the edited template
    // included.
    EXPECT_EQ(stored("default", "SlideshowImg"), "image");
    // The old profile also receives the edited path, just as it would on a plain switch.
    EXPECT_EQ(stored("default", "SlideshowTemplate"), "/edited/template.html");
}

// The name is trimmed before it is used, so the copied values end up in the profile that becomes
// current and not under a name with blanks.
TEST_F(TFormPreferencesTest, CopyWithBlanksAroundTheNameStillCopies) {
    giveOwnValues(*preferences);
    open();
    typeNewProfile("  spaced ");
    click(dialog->ButtonCopyToNew);
    EXPECT_EQ(preferences->ProfileName, "spaced");
    // A value of the old profile in the new one proves a copy; a profile that was merely added
    // would have its default here.
    EXPECT_EQ(preferences->HTMLMid, Lines{"<mid>"});
    EXPECT_EQ(dialog->EditNewProfile->text(), QStringLiteral("spaced"));
}

TEST_F(TFormPreferencesTest, CopyOntoAListedNameChangesNothingButTheSelection) {
    giveOwnValues(*preferences);
    // Taken before the dialog opens, so the comparison at the end also catches a write made by
    // opening it.
    const std::string before = file().text();
    open();
    dialog->EditSlidePrefix->setText("unconfirmed");
    typeNewProfile("table");
    click(dialog->ButtonCopyToNew);
    EXPECT_EQ(selected(), "table");
    EXPECT_EQ(preferences->ProfileName, "default");
    // The typed prefix was not stored: the preferences keep "own" and the field keeps the
    // unconfirmed text, so nothing was saved or reloaded on this path.
    EXPECT_EQ(preferences->SlidePrefix, "own");
    EXPECT_EQ(preferences->HTMLMid, Lines{"<mid>"});
    EXPECT_EQ(dialog->EditSlidePrefix->text(), QStringLiteral("unconfirmed"));
    EXPECT_EQ(file().text(), before);
}

// The profile called "default" cannot be deleted, and that is decided before the question, so no
// box appears and the file stays the same.
TEST_F(TFormPreferencesTest, DeletingDefaultAsksNothingAndDoesNothing) {
    open();
    const std::string before = file().text();
    click(dialog->ButtonDeleteProfile);
    EXPECT_TRUE(boxes.Asked().empty());
    EXPECT_EQ(listed().size(), 4u);
    EXPECT_EQ(file().text(), before);
}

TEST_F(TFormPreferencesTest, DeletingAsksAndNoKeepsTheProfile) {
    open();
    clickProfile("table");
    // The answer has to be in place before the click, which does not return while the question is
    // open.
    boxes.Answer(QMessageBox::No);
    click(dialog->ButtonDeleteProfile);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Caption, "Confirmation");
    EXPECT_EQ(boxes.Asked()[0].Text, "Do you really want to delete profile \"table\"?");
    EXPECT_EQ(boxes.Asked()[0].Icon, QMessageBox::Question);
    EXPECT_EQ(boxes.Asked()[0].Buttons, QMessageBox::Yes | QMessageBox::No);
    // After No the profile must still be current and its section still be in the file, as a
    // deletion could go wrong in either place.
    EXPECT_EQ(preferences->ProfileName, "table");
    EXPECT_TRUE(file().sectionExists("profile_table"));
}

// The successor is the first name in the list and not "default", which is why a profile that sorts
// ahead of it is made here.
TEST_F(TFormPreferencesTest, DeletingTheCurrentProfileMakesTheFirstInSortedOrderCurrent) {
    preferences->HTMLMid = {"default's own"};
    preferences->SelectProfile("album");
    // Written to "album" by the SelectProfile that follows, so the value can be recognised when
    // the profile is loaded again.
    preferences->SlidePrefix = "alb";
    preferences->SelectProfile("table");
    open();
    ASSERT_EQ(selected(), "table");
    boxes.Answer(QMessageBox::Yes);
    click(dialog->ButtonDeleteProfile);
    EXPECT_EQ(preferences->ProfileName, "album");
    EXPECT_EQ(preferences->SlidePrefix, "alb");
    EXPECT_EQ(selected(), "album");
    EXPECT_EQ(listed(), (std::vector<std::string>{"album", "default", "responsive", "slideshowlinked"}));
    EXPECT_FALSE(file().sectionExists("profile_table"));
    // Removing one section must leave the others alone; this value was stored when "default" was
    // left.
    EXPECT_EQ(DecodeCommaText(stored("default", "HTMLMid")), Lines{"default's own"});
    // The controls were loaded again from the new current profile, along with the preferences.
    EXPECT_EQ(dialog->EditSlidePrefix->text(), QStringLiteral("alb"));
}

TEST_F(TFormPreferencesTest, DeletingWithNothingSelectedDoesNothing) {
    open();
    clickProfile("table");
    // Clears the highlight only. The current profile is still "table", so a deletion that went by
    // the current profile would ask here.
    dialog->ListBoxProfiles->clearSelection();
    click(dialog->ButtonDeleteProfile);
    EXPECT_TRUE(boxes.Asked().empty());
    EXPECT_EQ(preferences->ProfileName, "table");
}

// Refill rules ---------------------------------------------------------------

TEST_F(TFormPreferencesTest, TheSuffixLabelFollowsTheChoice) {
    // The label starts from the stored choice and then follows the buttons: item 0 is the prefix,
    // item 1 the suffix. The clicks go near the left edge, where the radio buttons have their
    // indicators.
    open();
    EXPECT_EQ(dialog->LabelSuffix->text(), QStringLiteral("&Suffix"));
    QTest::mouseClick(dialog->RadioGroupSuffix->Item(0), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(dialog->LabelSuffix->text(), QStringLiteral("&Prefix"));
    QTest::mouseClick(dialog->RadioGroupSuffix->Item(1), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(dialog->LabelSuffix->text(), QStringLiteral("&Suffix"));
}

// A blank text is filled in at two points, when the field loses the focus and again on OK, and the
// default depends on the choice: "_th" behind a name, "th_" in front of it. Text that is not blank
// is kept, as the last row shows.
TEST_F(TFormPreferencesTest, ABlankSuffixIsRefilledWhenLeftAndOnOk) {
    struct Row {
        int choice;
        QString typed;
        QString refill;
    };
    for (const Row& row : {Row{1, "", "_th"}, Row{0, "  ", "th_"}, Row{0, "\t", "th_"}, Row{1, "x", "x"}}) {
        open();
        dialog->activateWindow();
        // Focus changes are delivered only in an active window. Without this wait, leaving the
        // field might go unnoticed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        dialog->RadioGroupSuffix->Item(row.choice)->click();
        dialog->EditSuffix->setFocus();
        dialog->EditSuffix->setText(row.typed);
        // Moving the focus on is what triggers the first refill.
        dialog->EditDirectoryName->setFocus();
        EXPECT_EQ(dialog->EditSuffix->text(), row.refill);
        // The field no longer has the focus, so no focus change can refill it now and OK has to do
        // it.
        dialog->EditSuffix->setText(row.typed);
        click(dialog->ButtonOK);
        EXPECT_EQ(preferences->Suffix, row.refill.toStdString());
        EXPECT_EQ(preferences->UseSuffix, row.choice == 1);
    }
}

TEST_F(TFormPreferencesTest, AnEmptiedSlidePrefixOrIndexNameShowsItsDefaultAtOnce) {
    open();
    dialog->PageControl->setCurrentWidget(dialog->TabSheetHTML);
    dialog->EditSlidePrefix->setText("ab");
    dialog->EditSlidePrefix->setFocus();
    // Puts the cursor at the end so that Backspace takes the b first and then the a. Only the
    // second press empties the field and brings the default.
    dialog->EditSlidePrefix->end(false);
    QTest::keyClick(dialog->EditSlidePrefix, Qt::Key_Backspace);
    EXPECT_EQ(dialog->EditSlidePrefix->text(), QStringLiteral("a"));
    QTest::keyClick(dialog->EditSlidePrefix, Qt::Key_Backspace);
    EXPECT_EQ(dialog->EditSlidePrefix->text(), QStringLiteral("slide"));
    // The default is selected, so typing replaces it.
    QTest::keyClicks(dialog->EditSlidePrefix, "p");
    EXPECT_EQ(dialog->EditSlidePrefix->text(), QStringLiteral("p"));
    // Blanks alone count as empty, also when the text is set from code.
    dialog->EditSlidePrefix->setText("  ");
    EXPECT_EQ(dialog->EditSlidePrefix->text(), QStringLiteral("slide"));

    dialog->EditIndexFilename->setFocus();
    dialog->EditIndexFilename->selectAll();
    QTest::keyClick(dialog->EditIndexFilename, Qt::Key_Delete);
    EXPECT_EQ(dialog->EditIndexFilename->text(), QStringLiteral("index.html"));
    // Blanks around a real name are kept as typed; only a wholly blank text is replaced.
    dialog->EditIndexFilename->setText(" gallery.html ");
    click(dialog->ButtonOK);
    EXPECT_EQ(preferences->SlidePrefix, "slide");
    EXPECT_EQ(preferences->IndexFileName, " gallery.html ");
}

// The whole text must be an integer: "2.5" and " 3" with its leading blank both give the default
// 1. Both "$10" and "0x20" are read as hexadecimal, giving 16 and 32. Quality is not limited to a
// range here, so 101 and -4 are stored as they are.
TEST_F(TFormPreferencesTest, NumbersThatAreNotIntegersStoreTheirDefaults) {
    struct Row {
        QString midNum;
        QString quality;
        int storedMidNum;
        int storedQuality;
    };
    for (const Row& row : {Row{"x", "", 1, 85}, Row{"12", "abc", 12, 85}, Row{"$10", "0x20", 16, 32},
                           Row{"2.5", "101", 1, 101}, Row{" 3", "-4", 1, -4}}) {
        // The preferences carry over from row to row. The row before "2.5" stored 16, so the 1
        // that follows is the default and not the last good number.
        open();
        dialog->EditMidNum->setText(row.midNum);
        dialog->EditJPEGQuality->setText(row.quality);
        click(dialog->ButtonOK);
        EXPECT_EQ(preferences->MidNum, row.storedMidNum) << row.midNum.toStdString();
        EXPECT_EQ(preferences->JPEGQuality, row.storedQuality) << row.quality.toStdString();
    }
}

// The template and the files the dialog opens ---------------------------------

TEST_F(TFormPreferencesTest, TemplateFieldButtons) {
    const std::string chosen = program.file("mine.html");
    test::writeFile(chosen, "<html></html>");
    open();
    dialog->PageControl->setCurrentWidget(dialog->TabSheetHTML);
    dialog->EditSSTemplateFile->setText("/elsewhere/t.html");
    // This button puts back the example template in the program folder.
    click(dialog->Button4);
    EXPECT_EQ(dialog->EditSSTemplateFile->text().toStdString(), program.file("help/slideshow_example.html"));

    answerNextDialog<QFileDialog>([chosen](QFileDialog& files) {
        files.selectFile(QString::fromStdString(chosen));
        // accept is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(&files, "accept");
    });
    click(dialog->ButtonSSTemplateFile);
    EXPECT_EQ(dialog->EditSSTemplateFile->text().toStdString(), chosen);

    answerNextDialog<QFileDialog>([](QFileDialog& files) { files.reject(); });
    click(dialog->ButtonSSTemplateFile);
    // Cancelling the file choice empties the template field, unlike the programme fields, which
    // keep their text.
    EXPECT_EQ(dialog->EditSSTemplateFile->text(), QString());
    click(dialog->ButtonOK);
    // The empty text is stored as it is. The example path shows up only when controls are loaded
    // from an empty value.
    EXPECT_EQ(preferences->SlideshowTemplate, "");
}

// Only the folder part is opened. A relative path is completed from the current directory, and a
// bare file name has no folder part, so nothing opens for it, just as for an empty field.
TEST_F(TFormPreferencesTest, BrowseOpensTheTemplatesFolderMadeAbsolute) {
    UrlRecorder desktop;
    open();
    struct Row {
        QString field;
        QString opened;  // empty: nothing is opened
    };
    const QString here = QDir::currentPath();
    for (const Row& row : {Row{"/srv/web/slide.html", "/srv/web/"}, Row{"templates/s.html", here + "/templates/"},
                           Row{"s.html", ""}, Row{"", ""}}) {
        // Emptied for each row so that the count below covers this click alone.
        desktop.Opened.clear();
        dialog->EditSSTemplateFile->setText(row.field);
        click(dialog->ButtonBrowseSlideshowfile);
        if (row.opened.isEmpty()) {
            EXPECT_TRUE(desktop.Opened.empty()) << row.field.toStdString();
        } else {
            ASSERT_EQ(desktop.Opened.size(), 1u) << row.field.toStdString();
            // Both sides are cleaned so that a slash at the end makes no difference.
            EXPECT_EQ(QDir::cleanPath(desktop.Opened[0]), QDir::cleanPath(row.opened));
        }
    }
}

TEST_F(TFormPreferencesTest, AClickOnThePreferencesFileOpensIt) {
    // Has to exist before the click, or the path would go to the desktop's own program for such
    // files.
    UrlRecorder desktop;
    open();
    QTest::mouseClick(dialog->LabelPrefsFile, Qt::LeftButton);
    ASSERT_EQ(desktop.Opened.size(), 1u);
    EXPECT_EQ(desktop.Opened[0].toStdString(), iniPath());
}

// Programmes -----------------------------------------------------------------

TEST_F(TFormPreferencesTest, ProgrammeButtonsTakeTheChosenFileAndCancelKeepsTheField) {
    const std::string chosen = program.file("tool");
    // The file is really created so that the file dialog has something to select.
    test::writeFile(chosen, "#!/bin/sh\n");
    open();
    const std::pair<QToolButton*, QLineEdit*> rows[] = {{dialog->ButtonViewPrg, dialog->EditViewPrg},
                                                       {dialog->ButtonResizePrg, dialog->EditResizePrg},
                                                       {dialog->ButtonRLeftPrg, dialog->EditRLeftPrg},
                                                       {dialog->ButtonRRightPrg, dialog->EditRRightPrg}};
    // Each button is tried twice, first cancelled and then accepted. Setting "before" first shows
    // that Cancel leaves the field alone and does not empty it.
    for (const auto& [button, field] : rows) {
        field->setText("before");
        answerNextDialog<QFileDialog>([](QFileDialog& files) { files.reject(); });
        click(button);
        EXPECT_EQ(field->text(), QStringLiteral("before"));
        answerNextDialog<QFileDialog>([chosen](QFileDialog& files) {
            files.selectFile(QString::fromStdString(chosen));
            QMetaObject::invokeMethod(&files, "accept");
        });
        click(button);
        EXPECT_EQ(field->text().toStdString(), chosen);
    }
}

// One reset button with the exact question it asks and the texts it fills in. The order of the
// values has to match the order in which fields() reads the dialog.
struct ResetRow {
    QPushButton* TFormPreferences::*button;
    std::string question;
    std::vector<std::string> values;  // view, resample, rotate left, rotate right: programme and parameters
};

class CommandResets : public TFormPreferencesTest, public testing::WithParamInterface<ResetRow> {
protected:
    // Reads the dialog and not the preferences, because a reset changes the fields only and still
    // waits for OK.
    std::vector<std::string> fields() const {
        std::vector<std::string> texts;
        for (QLineEdit* field : {dialog->EditViewPrg, dialog->EditViewParam, dialog->EditResizePrg,
                                 dialog->EditResizeParam, dialog->EditRLeftPrg, dialog->EditRLeftParam,
                                 dialog->EditRRightPrg, dialog->EditRRightParam})
            texts.push_back(field->text().toStdString());
        return texts;
    }
};

TEST_P(CommandResets, AskFirstAndFillInTheEightFields) {
    open();
    QPushButton* button = (*dialog).*GetParam().button;
    // A text that no reset fills in, so the comparison after No would notice if the field had been
    // changed.
    dialog->EditViewPrg->setText("mine");
    const std::vector<std::string> before = fields();
    boxes.Answer(QMessageBox::No);
    click(button);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Caption, "Confirmation");
    EXPECT_EQ(boxes.Asked()[0].Text, GetParam().question);
    EXPECT_EQ(boxes.Asked()[0].Icon, QMessageBox::Question);
    EXPECT_EQ(boxes.Asked()[0].Buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(fields(), before);
    boxes.Answer(QMessageBox::Yes);
    click(button);
    EXPECT_EQ(fields(), GetParam().values);
    // The switches are no commands.
    EXPECT_FALSE(dialog->CheckBoxUseRotL->isChecked());
}

// The variable stays in the field as written. It is not replaced by a folder when the commands are
// filled in.
const std::string kIrfanView = "%PROGRAMFILES%\\IrfanView\\i_view32.exe";
// In the ImageMagick rows mogrify overwrites the file it is given. The exclamation mark behind the
// size forces exactly that width and height, even if the proportions change. The literal define
// keeps percent signs in a file name from being read as patterns. Minus 90 turns left, 90 turns
// right.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandResets,
    testing::Values(
        ResetRow{&TFormPreferences::ButtonResetIrfanView,
                 "Really reset the commands to use IrfanView?",
                 {kIrfanView, "$$NAME$$ /one", kIrfanView,
                  "$$NAME$$ /resample=($$WIDTH$$,$$HEIGHT$$) /convert=$$NAME$$", kIrfanView,
                  "$$NAME$$ /rotate_l /convert=$$NAME$$", kIrfanView, "$$NAME$$ /rotate_r /convert=$$NAME$$"}},
        ResetRow{&TFormPreferences::ButtonResetImageMagick,
                 "Really reset the commands to use ImageMagick and the desktop's viewer?",
                 {"xdg-open", "$$NAME$$", "mogrify",
                  "-define filename:literal=true -resize $$WIDTH$$x$$HEIGHT$$! $$NAME$$", "mogrify",
                  "-define filename:literal=true -rotate -90 $$NAME$$", "mogrify",
                  "-define filename:literal=true -rotate 90 $$NAME$$"}}));

// A picture that shows how it was turned: red in its top-left corner, blue
// everywhere else.
test::Samples markedCorner(int width, int height) {
    // Starts all blue and then recolours a quarter of the width by a quarter of the height. At 320
    // by 200 the red part is 80 by 50 pixels, large enough to be found again after scaling.
    test::Samples samples = test::uniform(width, height, {0, 0, 255});
    for (int y = 0; y < height / 4; ++y)
        for (int x = 0; x < width / 4; ++x) {
            // Rows follow each other without gaps, three bytes to a pixel. The cast makes the
            // index a size_t before it is multiplied.
            std::uint8_t* pixel = &samples.bytes[(static_cast<std::size_t>(y) * width + x) * 3];
            pixel[0] = 255;
            pixel[2] = 0;
        }
    return samples;
}

// The limits are loose because JPEG compression shifts colours a little, most of all near an edge.
// The point must lie inside the picture, as nothing here checks it.
bool redAt(const Picture& picture, int x, int y) {
    const std::uint8_t* pixel = picture.row(y) + static_cast<std::size_t>(x) * 3;
    return pixel[0] > 200 && pixel[2] < 60;
}

TEST_F(TFormPreferencesTest, TheImageMagickCommandsResampleAndTurnRealFiles) {
    // The test needs the real programme and is skipped, not failed, on a machine without it.
    if (QStandardPaths::findExecutable(QStringLiteral("mogrify")).isEmpty())
        GTEST_SKIP() << "ImageMagick's mogrify is not installed";
    open();
    boxes.Answer(QMessageBox::Yes);
    click(dialog->ButtonResetImageMagick);
    // OK stores the commands, and the calls below take them from the preferences, so the test
    // covers the texts the program itself would run.
    click(dialog->ButtonOK);
    const TPreferences& p = *preferences;
    // Names that ImageMagick would read as frame patterns or that need quoting.
    for (const std::string name : {"plain.jpg", "with blank.jpg", "frame%d.jpg", "100%.jpg", "\"quoted\".jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = program.file(name);
        test::writeFile(path, test::encodeJpeg(markedCorner(320, 200)));

        // 320 by 200 scaled to a width of 150 would be about 94 high. Asking for 113 therefore
        // only works if the size is forced.
        EXPECT_EQ(RunAndWait(ExpandProgramPath(p.ResampleCommand), p.ResampleParam,
                             ResamplePlaceholders(path, 150, 113)),
                  0);
        TJPEGImage resized;
        resized.LoadJpegFile(path);
        EXPECT_EQ(resized.Width(), 150);
        EXPECT_EQ(resized.Height(), 113);

        EXPECT_EQ(RunAndWait(ExpandProgramPath(p.RotateLeftCommand), p.RotateLeftParam, RotatePlaceholders(path)),
                  0);
        TJPEGImage left;
        left.LoadJpegFile(path);
        // The sides have swapped. This is an assertion because the colour check below reads at a
        // fixed position that has to exist.
        ASSERT_EQ(left.Width(), 113);
        ASSERT_EQ(left.Height(), 150);
        // After scaling the red part is about 37 by 28, and turned left it fills the lowest 37
        // rows at the left edge. Row 144 of 150 is well inside it.
        EXPECT_TRUE(redAt(left.Pixels(), 5, 144)) << "turned left, the top-left corner is at the bottom left";

        EXPECT_EQ(RunAndWait(ExpandProgramPath(p.RotateRightCommand), p.RotateRightParam, RotatePlaceholders(path)),
                  0);
        // The first right turn undoes the left one and this one goes a quarter further, so the
        // corner ends at the top right and the sides are swapped again.
        EXPECT_EQ(RunAndWait(ExpandProgramPath(p.RotateRightCommand), p.RotateRightParam, RotatePlaceholders(path)),
                  0);
        TJPEGImage right;
        right.LoadJpegFile(path);
        ASSERT_EQ(right.Width(), 113);
        EXPECT_TRUE(redAt(right.Pixels(), 107, 5)) << "turned right once more, the corner is at the top right";
    }
    // ImageMagick refuses a name with brackets when it runs outside the
    // photo's folder, as the program starts it; the photo stays as it was.
    const std::string bracketed = program.file("b[1].jpg");
    const std::string photo = test::encodeJpeg(markedCorner(320, 200));
    // The original bytes are kept for comparison, since decoding and encoding a JPEG again would
    // hardly give the same ones.
    test::writeFile(bracketed, photo);
    // The exit code is not looked at; what matters is that the file is unchanged afterwards.
    RunAndWait(ExpandProgramPath(p.RotateLeftCommand), p.RotateLeftParam, RotatePlaceholders(bracketed));
    EXPECT_EQ(test::readFile(bracketed), photo);
    // No file appeared under another name.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(program.path())) ++files;
    // Five pictures from the loop and the one with brackets. A result written beside its source
    // would make it seven or more.
    EXPECT_EQ(files, 6u);
}

// Quality --------------------------------------------------------------------

struct QualityRow {
    // The method as the preferences hold it, which may lie outside the three choices.
    int stored;
    std::string algorithm;
    int shown;  // -1: no method chosen
    // The filter list belongs to method 1 and is enabled for that method alone.
    bool algorithmEnabled;
    QString algorithmShown;
    // What is shown is what gets stored, so OK brings a value into range: 5 becomes 2 and -7
    // becomes -1.
    int storedOnOk;
    std::string algorithmOnOk;
};

class QualityPage : public TFormPreferencesTest, public testing::WithParamInterface<QualityRow> {};

// The thumbnails and the originals get the same values, so one row checks both halves of the page
// and would show if they were treated differently.
TEST_P(QualityPage, ShowsTheStoredMethodWithinRangeAndStoresWhatItShows) {
    const QualityRow& row = GetParam();
    preferences->ThumbsQuality = row.stored;
    preferences->ThumbsAlgorithm = row.algorithm;
    preferences->OriginalQuality = row.stored;
    preferences->OriginalAlgorithm = row.algorithm;
    open();
    for (TRadioGroup* group : {dialog->RGThumbs, dialog->RGOriginals}) {
        EXPECT_EQ(group->ItemIndex(), row.shown);
        // With -1 none of the three buttons may be checked, which the comparison with i covers
        // without a case of its own.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(group->Item(i)->isChecked(), i == row.shown);
    }
    for (QComboBox* list : {dialog->ComboBoxThumbAlg, dialog->ComboBoxOrigAlg}) {
        EXPECT_EQ(list->isEnabled(), row.algorithmEnabled);
        // A disabled list still shows the stored filter, and OK writes that filter back unchanged.
        EXPECT_EQ(list->currentText(), row.algorithmShown);
    }
    click(dialog->ButtonOK);
    EXPECT_EQ(preferences->ThumbsQuality, row.storedOnOk);
    EXPECT_EQ(preferences->OriginalQuality, row.storedOnOk);
    EXPECT_EQ(preferences->ThumbsAlgorithm, row.algorithmOnOk);
    EXPECT_EQ(preferences->OriginalAlgorithm, row.algorithmOnOk);
}

// The last two rows enable the list with a name it does not hold. It then shows Box, and OK stores
// Box in place of the old name.
INSTANTIATE_TEST_SUITE_P(Rows, QualityPage,
                         testing::Values(QualityRow{5, "Mitchell", 2, false, "Mitchell", 2, "Mitchell"},
                                         QualityRow{2, "Box", 2, false, "Box", 2, "Box"},
                                         QualityRow{1, "B-Spline", 1, true, "B-Spline", 1, "B-Spline"},
                                         QualityRow{0, "Hermite", 0, false, "Hermite", 0, "Hermite"},
                                         QualityRow{-1, "Bell", -1, false, "Bell", -1, "Bell"},
                                         QualityRow{-7, "Triangle", -1, false, "Triangle", -1, "Triangle"},
                                         // Names compare exactly; an unknown one shows the first filter.
                                         QualityRow{1, "lanczos3", 1, true, "Box", 1, "Box"},
                                         QualityRow{1, "", 1, true, "Box", 1, "Box"}));

TEST_F(TFormPreferencesTest, TheFilterListsHoldTheSevenFiltersAndFollowTheirMethod) {
    open();
    ASSERT_EQ(dialog->ComboBoxThumbAlg->count(), 7);
    const QString names[] = {"Box", "Triangle", "Hermite", "Bell", "B-Spline", "Lanczos3", "Mitchell"};
    // The order matters as well as the names, because the first entry stands in for an unknown
    // name.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(dialog->ComboBoxOrigAlg->itemText(i), names[i]);
    dialog->PageControl->setCurrentWidget(dialog->TabSheetQuality);
    EXPECT_TRUE(dialog->ComboBoxThumbAlg->isEnabled());
    // Each list follows its own method only: choosing item 2 for the thumbnails must leave the
    // list for the originals enabled.
    QTest::mouseClick(dialog->RGThumbs->Item(2), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_FALSE(dialog->ComboBoxThumbAlg->isEnabled());
    EXPECT_TRUE(dialog->ComboBoxOrigAlg->isEnabled());
    QTest::mouseClick(dialog->RGOriginals->Item(0), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_FALSE(dialog->ComboBoxOrigAlg->isEnabled());
    // Going back to item 1 enables the list again, so the state follows each change and not just
    // the first one.
    QTest::mouseClick(dialog->RGThumbs->Item(1), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(dialog->ComboBoxThumbAlg->isEnabled());
}

// The information file of the slide-name switch ---------------------------------

TEST_F(TFormPreferencesTest, TickingImageNamesShowsTheReadmeAndAbortUnticks) {
    // The folder has to exist before the readme is written into it, as the temporary program
    // folder starts without one.
    std::filesystem::create_directory(program.file("help"));
    test::writeFile(program.file("help/readme.txt"), "About slide names.\nSecond line.\n");
    open();
    // Abort comes first on purpose. It unticks the box, so the second round starts unticked again
    // and its click is another tick. OK then leaves the box ticked for the last part of the test.
    for (const bool ok : {false, true}) {
        std::string caption;
        QString text;
        // The locals can be taken by reference because the click below does not return before the
        // window has closed. If no window appeared, the caption would stay empty and fail the
        // comparison.
        answerNextDialog<TFormInfotext>([&caption, &text, ok](TFormInfotext& info) {
            caption = info.windowTitle().toStdString();
            text = info.MemoText->toPlainText();
            EXPECT_EQ(info.ButtonOK->text(), QStringLiteral("&OK"));
            EXPECT_EQ(info.ButtonAbort->text(), QStringLiteral("&Abort"));
            (ok ? info.ButtonOK : info.ButtonAbort)->click();
        });
        QTest::mouseClick(dialog->CheckBoxNamesInSlidefiles, Qt::LeftButton, {},
                          QPoint(8, dialog->CheckBoxNamesInSlidefiles->height() / 2));
        EXPECT_EQ(caption, program.file("help/readme.txt"));
        EXPECT_EQ(text, QStringLiteral("About slide names.\nSecond line.\n"));
        // The box shows the answer: Abort takes the tick back and OK keeps it.
        EXPECT_EQ(dialog->CheckBoxNamesInSlidefiles->isChecked(), ok);
    }
    // Unticking shows nothing.
    QTest::mouseClick(dialog->CheckBoxNamesInSlidefiles, Qt::LeftButton, {},
                      QPoint(8, dialog->CheckBoxNamesInSlidefiles->height() / 2));
    EXPECT_FALSE(dialog->CheckBoxNamesInSlidefiles->isChecked());
    // Had the last click raised the information window, it would have blocked or still be active
    // here.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Looks for a readme named after the language and otherwise takes the plain one. Each file has its
// own short text, but it is the window's title, the full path, that is checked.
TEST_F(TFormPreferencesTest, TheReadmeGoesWithTheLanguageAndFallsBackToTheEnglishOne) {
    std::filesystem::create_directory(program.file("help"));
    test::writeFile(program.file("help/readme.txt"), "english");
    test::writeFile(program.file("help/readme-de.txt"), "deutsch");
    struct Row {
        std::string language;
        std::string file;
    };
    // The language in use decides, not the stored choice: "fr" has no catalog.
    preferences->Language = "de";
    for (const Row& row : {Row{"de", "help/readme-de.txt"}, Row{"fr", "help/readme.txt"},
                           Row{"en", "help/readme.txt"}, Row{"C", "help/readme.txt"}}) {
        // Switches the language for the whole process before the dialog is built. The stored
        // choice stays "de" in every row, so a lookup that went by it would open the German file
        // each time.
        UseLanguage(row.language, test::BuiltCatalogDirectory());
        open();
        std::string caption;
        answerNextDialog<TFormInfotext>([&caption](TFormInfotext& info) {
            caption = info.windowTitle().toStdString();
            info.ButtonOK->click();
        });
        // The earlier dialogs were replaced without OK, so the box starts unticked in each row and
        // this click always ticks it.
        dialog->CheckBoxNamesInSlidefiles->click();
        EXPECT_EQ(caption, program.file(row.file)) << row.language;
    }
    // Puts the language back so that later tests see the untranslated texts they compare with.
    UseLanguage("C", test::BuiltCatalogDirectory());
}

// The program folder has no help folder here. The message names the plain readme, the last file
// tried, and the failure does not take the tick back as Abort would.
TEST_F(TFormPreferencesTest, WithoutAnyReadmeTheErrorIsShownAndTheBoxStaysTicked) {
    open();
    dialog->CheckBoxNamesInSlidefiles->click();
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Icon, QMessageBox::Critical);
    EXPECT_NE(boxes.Asked()[0].Text.find(program.file("help/readme.txt")), std::string::npos);
    EXPECT_TRUE(dialog->CheckBoxNamesInSlidefiles->isChecked());
}

// Setting the box from the stored value must not count as the user ticking it, neither when the
// dialog opens nor when a profile switch loads the controls again.
TEST_F(TFormPreferencesTest, LoadingATickedBoxShowsNoReadme) {
    preferences->ImageNamesInSlideNames = true;
    open();
    // Gives a window that was queued and not shown at once the time to appear before the checks.
    processEvents(20);
    EXPECT_TRUE(dialog->CheckBoxNamesInSlidefiles->isChecked());
    EXPECT_TRUE(boxes.Asked().empty());
    // A profile switch loads the controls again.
    clickProfile("table");
    processEvents(20);
    EXPECT_TRUE(boxes.Asked().empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Reads the two shipped files from the source tree, so no dialog or fixture is needed. It pins the
// phrases a reader needs to find the matching controls; changing a label means changing the readme
// with it.
TEST(ShippedReadme, ExplainsBothFormsOfSlideNamesInEachLanguage) {
    const std::string english = test::readFile(std::string(KAVEL_SOURCE_DIR) + "/data/help/readme.txt");
    for (const char* part : {"slide001.html", "slide001-house.html", "Prefix for slide files", "lower case", "Abort"})
        EXPECT_NE(english.find(part), std::string::npos) << part;
    // The German one names the dialog's controls as the German catalog does.
    const std::string german = test::readFile(std::string(KAVEL_SOURCE_DIR) + "/data/help/readme-de.txt");
    // The search compares bytes, so the umlaut is found only if the readme and this source use the
    // same encoding.
    for (const char* part : {"slide001.html", "slide001-house.html", "Präfix der Diashow-Dateien",
                             "Alle Dateien in Kleinbuchstaben speichern", "Abbrechen"})
        EXPECT_NE(german.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace kavel

#include "TFormPreferencesTest.moc"

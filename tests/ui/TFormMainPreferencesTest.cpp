/*
 * Opens the preferences dialog from the main window by shortcut, by action and by way of a message
 * box, and checks what the window and the session hold afterwards. The dialog's answer is arranged
 * before the step that opens it, and the results are read once that step has returned.
 */
#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "ui/TClickLabel.h"
#include "ui/TFormMain.h"
#include "ui/TFormPreferences.h"
#include "ui/WindowFixture.h"

namespace kavel {
namespace {

using test::answerNextDialog;
using test::WindowFixture;

class TFormMainPreferencesTest : public WindowFixture {};

TEST_F(TFormMainPreferencesTest, TheActionOpensTheDialogModallyOverTheStore) {
    EXPECT_EQ(window->ActionPreferences->text(), QStringLiteral("Preferences"));
    EXPECT_EQ(window->ActionPreferences->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F12));
    bool opened = false;
    // The handler has to be in place before the key press, because the modal dialog is opened,
    // answered and closed within it.
    answerNextDialog<TFormPreferences>([this, &opened](TFormPreferences& dialog) {
        opened = true;
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.parentWidget(), window.get());
        dialog.CheckBoxIndex->setChecked(false);
        dialog.ButtonOK->click();
    });
    QTest::keyClick(window.get(), Qt::Key_F12, Qt::ControlModifier);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(session().Preferences->CreateIndex);
}

TEST_F(TFormMainPreferencesTest, TheSlideShowEntryFollowsTheProfileTheDialogMadeCurrent) {
    // The flag is set while "slides" is selected and "default" is then selected again, so the
    // slide show can reach the window only through the profile chosen in the dialog.
    session().Preferences->SelectProfile("slides");
    session().Preferences->Slideshow = true;
    session().Preferences->SelectProfile("default");
    answerNextDialog<TFormPreferences>([](TFormPreferences& dialog) {
        dialog.ListBoxProfiles->setCurrentItem(dialog.ListBoxProfiles->findItems("slides", Qt::MatchExactly).front());
        // Cancel is pressed on purpose: the profile picked in the list stays current even so, and
        // the window has to follow it.
        dialog.ButtonCancel->click();
    });
    window->ActionPreferences->trigger();
    EXPECT_EQ(session().Preferences->ProfileName, "slides");
    EXPECT_TRUE(window->MenuSlideshow->isChecked());
    EXPECT_NE(window->LabelSaveOptions->text().indexOf(QStringLiteral("slide show")), -1);
}

TEST_F(TFormMainPreferencesTest, TheActionIsDisabledWhileTheWindowIsBusy) {
    window->SetBusy(true);
    EXPECT_FALSE(window->ActionPreferences->isEnabled());
    window->SetBusy(false);
    EXPECT_TRUE(window->ActionPreferences->isEnabled());
}

TEST_F(TFormMainPreferencesTest, YesToTheSkippedFilesQuestionOpensTheDialog) {
    photo("beach.jpg");
    photo("beach_th.jpg");
    boxes.Answer(QMessageBox::Yes);
    bool opened = false;
    answerNextDialog<TFormPreferences>([&opened](TFormPreferences& dialog) {
        opened = true;
        dialog.reject();
    });
    generate();
    ASSERT_FALSE(boxes.Asked().empty());
    EXPECT_EQ(boxes.Asked()[0].Caption, "Files Skipped");
    EXPECT_TRUE(opened);
    // The user goes to change the affix rather than scan with it.
    EXPECT_EQ(order(), "");
}

}  // namespace
}  // namespace kavel

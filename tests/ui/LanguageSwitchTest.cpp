/*
 * Checks that the main window, its dialogs and message boxes change between English and German
 * while the program runs. The tests work on a scratch program directory, mostly pick a language
 * through the menu items as a user does, and compare what the controls show before and after.
 * captions() takes a snapshot keyed by control, catalogText() turns a shown text back into a
 * catalog key, and sortedTexts() allows two windows to be compared. The language in use is shared
 * by the whole program, so an expected value from Translate() holds for the language chosen last.
 */
#include <algorithm>
#include <filesystem>
#include <map>

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "base/ProgramDirectory.h"
#include "i18n/FormatText.h"
#include "i18n/Languages.h"
#include "i18n/MessageCatalog.h"
#include "i18n/Translate.h"
#include "i18n/VersionText.h"
#include "support/CatalogFiles.h"
#include "ui/TClickLabel.h"
#include "ui/TFileGrid.h"
#include "ui/TFormAbout.h"
#include "ui/TFormCorrectTime.h"
#include "ui/TranslateWindow.h"
#include "ui/WindowFixture.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The program directory is a scratch copy of the build's: the compiled
// German catalog and nothing else, so no help page exists there.
struct GermanOnlyProgramDirectory {
    // The catalog is in place before the program is pointed at the directory. Dropping the active
    // catalog then lets the test start from English, whatever language was in use before.
    GermanOnlyProgramDirectory() {
        fs::create_directories(directory.path() / "locale/de/LC_MESSAGES");
        fs::copy_file(CatalogPath(test::BuiltCatalogDirectory(), "de"),
                      CatalogPath(directory.file("locale"), "de"));
        SetProgramDirectory(directory.path().string());
        ActivateCatalog(nullptr, "C");
    }
    // Runs before the member directory is destroyed, so the program no longer points at the
    // scratch directory when that goes.
    ~GermanOnlyProgramDirectory() {
        ActivateCatalog(nullptr, "C");
        SetProgramDirectory("./");
    }
    TempDir directory;
};

// The order of the bases matters: the program directory is set before WindowFixture is constructed
// and reset after it is destroyed. Swapped, the fixture would start up against whatever directory
// was set before.
class LanguageSwitchTest : public GermanOnlyProgramDirectory, public test::WindowFixture {
protected:
    // Matches the whole caption, including both blanks after the bracket. ADD_FAILURE() does not
    // stop the test, so the caller gets a null pointer and has to check it.
    QAction* languageItem(const QString& caption) const {
        for (QAction* item : window->MenuLanguages->actions())
            if (item->text() == caption) return item;
        ADD_FAILURE() << "no language item " << caption.toStdString();
        return nullptr;
    }
    void choose(const QString& caption) {
        if (QAction* item = languageItem(caption)) item->trigger();
    }
};

// Every caption, hint and item text the main window shows, by control.
std::map<std::string, QString> captions(TFormMain& window) {
    // A key is the control's address in hexadecimal, its class and the kind of text, such as
    // 7f10a0/QLabel/text. It finds the same control again after a switch, but it makes the maps of
    // two windows incomparable. Empty texts get no entry.
    std::map<std::string, QString> texts;
    const auto add = [&texts](const QObject* control, const char* what, const QString& text) {
        if (text.isEmpty()) return;
        texts[QStringLiteral("%1/%2/%3")
                  .arg(QString::number(reinterpret_cast<quintptr>(control), 16), control->metaObject()->className(),
                       QString::fromLatin1(what))
                  .toStdString()] = text;
    };
    // An action that opens a submenu is left out, since the QMenu gives the same title further
    // down.
    for (const QAction* action : window.findChildren<QAction*>()) {
        if (action->isSeparator() || action->menu()) continue;
        add(action, "text", action->text());
        // QAction::toolTip() falls back to the action's text when none was set, so a status tip is
        // taken as the sign of a real hint.
        if (!action->statusTip().isEmpty()) add(action, "hint", action->toolTip());
    }
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        add(widget, "hint", widget->toolTip());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) add(button, "text", button->text());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) add(label, "text", label->text());
        if (const auto* group = qobject_cast<const QGroupBox*>(widget)) add(group, "title", group->title());
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) add(menu, "title", menu->title());
        if (const auto* tabs = qobject_cast<const QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i) add(tabs, std::to_string(i).c_str(), tabs->tabText(i));
    }
    // The blank header of column 0 is left out. The others are filed under the grid's address as
    // header1, header2 and so on, which catalogText() looks for.
    for (int column = 1; column < TFileGrid::ColumnCount; ++column)
        add(window.FileGrid, ("header" + std::to_string(column)).c_str(), window.FileGrid->CellText(column, 0));
    return texts;
}

// The English source of a shown text as the catalog knows it: sort markers
// in front of a header and Qt's line breaks in hints are the window's own.
std::string catalogText(const std::string& key, const QString& shown) {
    // The header "  Size (KB)" becomes "Size (KB)", and a plain line feed in a hint becomes \r\n
    // as in the catalog. A shown text must not hold \r\n already, or it would end up as \r\r\n.
    QString text = shown;
    if (key.find("/header") != std::string::npos && (text.startsWith("< ") || text.startsWith("  "))) text = text.mid(2);
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text.toStdString();
}

TEST_F(LanguageSwitchTest, MenuOffersGermanFirstAndEnglishLast) {
    EXPECT_TRUE(window->MenuLanguages->isEnabled());
    QStringList items;
    for (const QAction* item : window->MenuLanguages->actions()) items << item->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("[de]  German"), QStringLiteral("[en]  English")}));
    QStringList menus;
    for (const QAction* menu : window->menuBar()->actions()) menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Languages", "&?"}));
    QStringList help;
    for (const QAction* item : window->MenuHelp->actions()) help << (item->isSeparator() ? "-" : item->text());
    EXPECT_EQ(help, (QStringList{"Launch HTML help", "-", "About Kavel..."}));
    EXPECT_EQ(window->ActionHelp->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(LanguageSwitchTest, SwitchingToGermanAndBackChangesEveryCaption) {
    photo("A.jpg");
    generate();
    std::map<std::string, QString> english = captions(*window);
    // Read from the build's own file, so the expected texts do not depend on the catalog the
    // program has active.
    const MessageCatalog german = MessageCatalog::FromFile(CatalogPath(test::BuiltCatalogDirectory(), "de"));
    const QString englishTitle = window->windowTitle();
    const QString englishSaveOptions = window->LabelSaveOptions->text();
    // The status line is cleared by the switch.
    const std::string statusLine =
        QString::number(reinterpret_cast<quintptr>(window->StatusLine), 16).toStdString() + "/";
    // The two entries are the text and the hint of the status line. Both are empty after the
    // switch and so missing from the later snapshots; left in, they would break the comparison of
    // sizes. The slash ending the prefix keeps longer addresses from matching.
    ASSERT_EQ(std::erase_if(english, [&statusLine](const auto& text) { return text.first.starts_with(statusLine); }),
              2u);

    choose(QStringLiteral("[de]  German"));
    EXPECT_EQ(session().Preferences->Language, "de");
    EXPECT_EQ(window->windowTitle().toStdString(), LongTitle());
    const std::map<std::string, QString> shown = captions(*window);
    // With equal sizes, and at() throwing on a missing key, no control can gain or lose a text
    // unnoticed.
    ASSERT_EQ(shown.size(), english.size());
    int translated = 0;
    for (const auto& [key, text] : english) {
        // Beside texts without words and data, the languages' own names
        // stay as they are.
        const bool wordless = !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
        const bool languageItem = text.startsWith(QLatin1Char('['));
        // This label adds a colon and a blank to the translated words, so it is checked by itself
        // after the loop.
        if (text == englishSaveOptions) continue;
        if (wordless || languageItem || text == englishTitle || text == "A.jpg") {
            EXPECT_EQ(shown.at(key), text) << key;
            continue;
        }
        const std::string* expected = german.Find(catalogText(key, text));
        ASSERT_NE(expected, nullptr) << "not in the German catalog: " << text.toStdString();
        EXPECT_EQ(catalogText(key, shown.at(key)), *expected) << key;
        ++translated;
    }
    // Guards against a loop that passes because nearly every text took the branch for untranslated
    // ones.
    EXPECT_GT(translated, 40);
    EXPECT_EQ(window->LabelSaveOptions->text().toStdString(), Translate("Save options") + ": ");
    EXPECT_EQ(window->MenuLanguages->title(), QString::fromStdString(*german.Find("&Languages")));

    choose(QStringLiteral("[en]  English"));
    EXPECT_EQ(session().Preferences->Language, "en");
    // The status line was erased from english, so this also demands that it is still empty.
    EXPECT_EQ(captions(*window), english);
    EXPECT_EQ(window->windowTitle().toStdString(), LongTitle());
}

TEST_F(LanguageSwitchTest, ChoosingTheLanguageInUseKeepsTheTexts) {
    choose(QStringLiteral("[de]  German"));
    const std::map<std::string, QString> german = captions(*window);
    choose(QStringLiteral("[de]  German"));
    EXPECT_EQ(captions(*window), german);
}

// Drops the keys, since the addresses in them differ between windows, and sorts because the map's
// order follows those addresses. Repeated texts are kept, so their number counts too.
std::vector<QString> sortedTexts(TFormMain& window) {
    std::vector<QString> texts;
    for (const auto& [key, text] : captions(window)) texts.push_back(text);
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A window made while German is in use knows its English texts too.
TEST_F(LanguageSwitchTest, WindowMadeInGermanSwitchesToEnglish) {
    // Taken before UseLanguage(), while the fixture's window is still English. The second window
    // is built after the change, so it has not shown English before ChooseLanguage().
    const std::vector<QString> english = sortedTexts(*window);
    UseLanguage("de", CatalogDirectory());
    TFormMain german(std::make_unique<TPreferences>(home.file("second.ini")));
    // Without this check, a window that had been English from the start would pass the last
    // comparison.
    EXPECT_NE(sortedTexts(german), english);
    german.ChooseLanguage(german.MenuLanguages->actions().back());
    EXPECT_EQ(CurrentLanguage(), "en");
    EXPECT_EQ(sortedTexts(german), english);
}

TEST_F(LanguageSwitchTest, MessageBoxButtonsFollowTheLanguage) {
    choose(QStringLiteral("[de]  German"));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kavel"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    TranslateWindow(&box);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
}

TEST_F(LanguageSwitchTest, TheDateDialogsResetQuestionAsksInTheLanguageInUse) {
    photo("A.jpg");
    generate();
    choose(QStringLiteral("[de]  German"));
    TFormCorrectTime dialog(window.get());
    dialog.ShowEntry(&entry("A.jpg"));
    dialog.show();
    dialog.OptionCurrent->click();
    // The answer has to be ready before the click, since the checks right after it expect the
    // question to be over.
    boxes.Answer(QMessageBox::No);
    dialog.ButtonReset->click();
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Caption, Translate("Confirmation"));
    EXPECT_EQ(boxes.Asked()[0].ButtonTexts, (std::vector<std::string>{"&Ja", "&Nein", "Abbrechen"}));
}

// A status put together in the old language cannot be translated; none stays.
TEST_F(LanguageSwitchTest, SwitchingTheLanguageClearsTheStatusLine) {
    photo("A.jpg");
    generate();
    // Makes sure there is a status to clear; an empty line would pass the checks below anyway.
    ASSERT_EQ(window->StatusLine->text(), QStringLiteral("Files processed: 1"));
    choose(QStringLiteral("[de]  German"));
    EXPECT_EQ(window->StatusLine->text(), QString());
    EXPECT_EQ(window->StatusLine->toolTip(), QString());
}

TEST_F(LanguageSwitchTest, MissingHelpPageIsReportedWithItsLanguageName) {
    // The path is joined without a separator, so ProgramDirectory() has to end in a slash.
    const std::string help = ProgramDirectory() + "help/";
    boxes.Answer(QMessageBox::Ok);
    window->ActionHelp->trigger();
    choose(QStringLiteral("[de]  German"));
    boxes.Answer(QMessageBox::Ok);
    window->ActionHelp->trigger();
    ASSERT_EQ(boxes.Asked().size(), 2u);
    EXPECT_EQ(boxes.Asked()[0].Caption, "Failure");
    EXPECT_EQ(boxes.Asked()[0].Text, "Failed to open " + help + "kavel-help.html");
    EXPECT_EQ(boxes.Asked()[0].Icon, QMessageBox::NoIcon);
    EXPECT_EQ(boxes.Asked()[0].Buttons, QMessageBox::Ok);
    // Translate() has to be called while German is still in use. The German page carries its
    // language code in the name, the English one does not.
    EXPECT_EQ(boxes.Asked()[1].Caption, Translate("Failure"));
    EXPECT_EQ(boxes.Asked()[1].Text, FormatText(Translate("Failed to open %s"), {help + "kavel-help-de.html"}));
}

TEST_F(LanguageSwitchTest, AboutBoxShowsTitleAddressAndTranslator) {
    choose(QStringLiteral("[de]  German"));
    TFormAbout about(window.get());
    EXPECT_EQ(about.windowTitle().toStdString(), Translate("About Kavel"));
    EXPECT_EQ(about.LabelTitle->text().toStdString(), LongTitle());
    // The project has no home page yet, so the box links nowhere.
    EXPECT_TRUE(HomePageAddress().isEmpty());
    EXPECT_TRUE(about.LabelHomePage->isHidden());
    EXPECT_TRUE(about.LabelHomePage->text().isEmpty());
    EXPECT_EQ(about.LabelTranslator->text().toStdString(), Translate("Translator: ") + "The Kavel project");
    EXPECT_EQ(about.ButtonOk->text().toStdString(), Translate("&Ok"));
    EXPECT_GE(about.width(), 400);
    EXPECT_GE(about.height(), 560);
    // exec() blocks in its own event loop, so the click is queued beforehand and runs once that
    // loop has started.
    QTimer::singleShot(0, &about, [&about] { about.ButtonOk->click(); });
    EXPECT_EQ(about.exec(), QDialog::Accepted);

    choose(QStringLiteral("[en]  English"));
    TFormAbout english(window.get());
    EXPECT_EQ(english.windowTitle(), QStringLiteral("About Kavel"));
    // English names no translator, so the label ends after the colon and the blank.
    EXPECT_EQ(english.LabelTranslator->text(), QStringLiteral("Translator: "));
}

}  // namespace
}  // namespace kavel

/*
 * Runs the main window against real photos in temporary folders and compares its controls, its
 * session and the files on disk. Input goes in as clicks, keys, triggered actions, drops or
 * command line arguments, while answers to dialogs and message boxes are set up before the step
 * that asks for them. A batch start or a drop only posts its scan, so those tests run the event
 * loop until the list has changed. Two subclasses of the window hook into its virtual methods to
 * watch a run from inside.
 */
#include "ui/TFormMain.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "app/BatchRun.h"
#include "base/ProgressText.h"
#include "gallery/SaveRun.h"
#include "i18n/VersionText.h"
#include "model/DirectoryScan.h"
#include "support/PhotoFiles.h"
#include "support/RecordingUserInterface.h"
#include "ui/TClickLabel.h"
#include "ui/TFileGrid.h"
#include "ui/TProgressLabel.h"
#include "ui/TThumbColumn.h"
#include "ui/WindowFixture.h"

namespace kavel {
namespace {

using test::answerNextDialog;
using test::processEvents;
using test::readFile;
using test::TempDir;
using test::WindowFixture;

namespace fs = std::filesystem;

// The files below a folder and their contents.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    // The keys are paths relative to the folder, so two galleries can be compared file by file
    // wherever they lie, and subfolders are included.
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file()) files[fs::relative(item.path(), folder).string()] = readFile(item.path().string());
    return files;
}

std::vector<std::string> captionsOf(const QList<QAction*>& actions) {
    std::vector<std::string> captions;
    // Hidden actions are left out and a separator becomes "-", so one list of strings checks the
    // order, the grouping and the visibility of a menu together.
    for (const QAction* action : actions)
        if (action->isVisible()) captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return captions;
}

class TFormMainTest : public WindowFixture {
protected:
    // The viewer writes this file from a process of its own, so it may not exist yet. A missing
    // file reads as empty text, which the caller counts as no lines.
    std::string readFileOrEmpty() const {
        return fs::exists(photos.file("viewed.txt")) ? readFile(photos.file("viewed.txt")) : std::string();
    }
    // Leaves A, B and C in the list, in this order and all active. In the grid they stand in rows
    // 1 to 3, which is why the tests expect one row more than there are entries.
    void scanThree() {
        photo("A.jpg");
        photo("B.jpg");
        photo("C.jpg");
        generate();
    }
    std::string galleryDir() const { return photos.file("gallery"); }
    // What the desktop sends: the drag enters the window, then it drops.
    void drop(QMimeData& data) {
        // Both events point at the caller's data, which must outlive this call. The enter event
        // has to be accepted before the drop is sent; if it is not, the assertion leaves this
        // helper and the caller goes on without a drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.get(), &dropped);
    }
};

TEST_F(TFormMainTest, NewWindowShowsItsCaptionMenusAndDefaults) {
    EXPECT_EQ(window->windowTitle().toStdString(), "Kavel " + VersionText());
    EXPECT_EQ(captionsOf(window->menuBar()->actions()),
              (std::vector<std::string>{"&File", "&Edit", "&Languages", "&?"}));
    // No catalog beside the test programs: nothing to choose.
    EXPECT_FALSE(window->MenuLanguages->isEnabled());
    EXPECT_TRUE(window->MenuLanguages->actions().isEmpty());
    const QList<QAction*> menus = window->menuBar()->actions();
    EXPECT_EQ(captionsOf(menus[0]->menu()->actions()),
              (std::vector<std::string>{"&Generate", "&Save...", "HTML &Output only", "-", "Rename File",
                                        "Hide inactive", "Reload current file", "Update all files", "-",
                                        "Preferences", "Exit"}));
    EXPECT_EQ(captionsOf(menus[1]->menu()->actions()),
              (std::vector<std::string>{"Rotate Left", "Rotate Right", "Turn Upright", "Turn All Upright",
                                        "View Image in IMP", "-", "Select All", "Toggle Selection", "-",
                                        "Convert all file names to lower case",
                                        "Store order and state", "Remove ordering and status prefixes",
                                        "Correct date/time information", "-",
                                        "Remove currently inactive images from the list"}));
    EXPECT_EQ(captionsOf(window->PopupMenuFiles->actions()),
              (std::vector<std::string>{"Rotate Left", "Rotate Right", "Turn Upright", "View Image in IMP",
                                        "Modify comment", "-", "Rename File", "Reload current file", "-", "Select All",
                                        "Toggle Selection"}));
    EXPECT_EQ(window->ActionHideinactive->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(window->ActionReloadAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F5));
    // The defaults belong together: the width limit is on with 150 and the height limit is off,
    // and since a fixed size needs both limits, its switch stays hidden.
    EXPECT_TRUE(window->CheckBoxMaxWidth->isChecked());
    EXPECT_FALSE(window->EditHeight->isEnabled());
    EXPECT_EQ(window->EditWidth->text(), QStringLiteral("150"));
    EXPECT_FALSE(window->CheckBoxFixSize->isVisible());
    EXPECT_FALSE(window->ButtonAbort->isEnabled());
    EXPECT_FALSE(window->ProgressLabel->isVisible());
    EXPECT_FALSE(window->LabelBatchMode->isVisible());
    EXPECT_GE(window->minimumWidth(), 780);
}

// The window frame and the task bar show the program's icon, sharp at each
// size of the icon theme.
TEST_F(TFormMainTest, WindowCarriesTheProgramIconAtEverySizeOfTheTheme) {
    QList<QSize> sizes = window->windowIcon().availableSizes();
    // The icon is not relied on to list its sizes in any order, so they are sorted by width before
    // the comparison with the ascending list.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
}

TEST_F(TFormMainTest, StartUpFillsTheControlsFromThePreferences) {
    // The preferences are changed behind the window's back, and the controls take them over in
    // StartUp. With both limits on, the fixed size switch and its colour label come into view as
    // well.
    TPreferences& p = *session().Preferences;
    p.ThumbConstrWidth = 120;
    p.ThumbConstrHeightFlag = true;
    p.ThumbConstrHeight = 90;
    p.ThumbFixSize = true;
    p.ThumbFixSizeColour = "FFFFFF";
    p.LastDir = "/some/where";
    window->StartUp({"kavel"});
    EXPECT_EQ(window->EditDir->text(), QStringLiteral("/some/where"));
    EXPECT_EQ(window->EditWidth->text(), QStringLiteral("120"));
    EXPECT_TRUE(window->EditHeight->isEnabled());
    EXPECT_TRUE(window->CheckBoxFixSize->isVisible());
    EXPECT_TRUE(window->CheckBoxFixSize->isChecked());
    EXPECT_TRUE(window->LabelColour->isVisible());
    EXPECT_EQ(window->LabelColour->palette().color(QPalette::Window), QColor(255, 255, 255));
    // The text colour is chosen against the fill: white gets black text here, while the dark blue
    // in the colour chooser test gets white.
    EXPECT_EQ(window->LabelColour->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_FALSE(window->LabelBatchMode->isVisible());
    EXPECT_EQ(window->LabelSaveOptions->text(), QStringLiteral("Save options: "));
}

TEST_F(TFormMainTest, OverridingOptionShowsTheHintBarAndAClickOnItKeepsThePreferences) {
    window->StartUp({"kavel", "-o", "web"});
    EXPECT_TRUE(window->LabelBatchMode->isVisible());
    EXPECT_TRUE(session().Preferences->CommandLineOverride);
    // The click is how the user accepts the command line's values: it clears the override flag and
    // takes the hint bar away with it.
    QTest::mouseClick(window->LabelBatchMode, Qt::LeftButton);
    EXPECT_FALSE(session().Preferences->CommandLineOverride);
    EXPECT_FALSE(window->LabelBatchMode->isVisible());
}

TEST_F(TFormMainTest, BothSaveOptionsFromTheCommandLineStayCheckedUntilAClick) {
    window->StartUp({"kavel", "--no-thumbs", "--no-originals"});
    EXPECT_TRUE(window->MenuOnlyOriginals->isChecked());
    EXPECT_TRUE(window->MenuOnlyThumbs->isChecked());
    EXPECT_EQ(window->LabelSaveOptions->text().toStdString(),
              "Save options: Do not create thumbs (modify originals only)   Write thumbs and index file only (don't "
              "touch originals)   ");
    // From the command line both options may be on together, but the first click on a save option
    // settles the conflict, even a click on a third one. "Only thumbs" survives and "only
    // originals" is cleared.
    window->MenuSlideshow->trigger();
    EXPECT_FALSE(window->MenuOnlyOriginals->isChecked());
    EXPECT_TRUE(window->MenuOnlyThumbs->isChecked());
    EXPECT_TRUE(window->MenuSlideshow->isChecked());
    EXPECT_TRUE(session().Preferences->Slideshow);
    // From here on the two exclude each other: switching "only originals" on switches "only
    // thumbs" off, in the menu and in the settings alike.
    window->MenuOnlyOriginals->trigger();
    EXPECT_TRUE(window->MenuOnlyOriginals->isChecked());
    EXPECT_FALSE(window->MenuOnlyThumbs->isChecked());
    EXPECT_TRUE(session().Settings.MenuOnlyOriginals);
    EXPECT_FALSE(session().Settings.MenuOnlyThumbs);
}

TEST_F(TFormMainTest, OneThumbnailLimitAlwaysStaysOn) {
    QTest::mouseClick(window->CheckBoxMaxWidth, Qt::LeftButton);  // height is off
    EXPECT_FALSE(window->CheckBoxMaxWidth->isChecked());
    EXPECT_TRUE(window->CheckBoxMaxHeight->isChecked());
    EXPECT_TRUE(window->EditHeight->isEnabled());
    EXPECT_FALSE(window->EditWidth->isEnabled());
    EXPECT_TRUE(session().Settings.ThumbHeight.Enabled);
    EXPECT_FALSE(session().Settings.ThumbWidth.Enabled);

    // The originals may have both off.
    QTest::mouseClick(window->CheckBoxImgMaxWidth, Qt::LeftButton);
    EXPECT_FALSE(window->CheckBoxImgMaxWidth->isChecked());
    EXPECT_FALSE(window->CheckBoxImgMaxHeight->isChecked());
    EXPECT_FALSE(session().Settings.OrigWidth.Enabled);
}

TEST_F(TFormMainTest, FixSizeIsOfferedOnlyWithBothLimitsAndItsColourOnlyWhenChecked) {
    QTest::mouseClick(window->CheckBoxMaxHeight, Qt::LeftButton);
    // Switching a limit on moves the focus into its field, so that the number can be typed
    // straight away.
    EXPECT_TRUE(window->EditHeight->hasFocus());
    EXPECT_TRUE(window->CheckBoxFixSize->isVisible());
    EXPECT_FALSE(window->LabelColour->isVisible());
    QTest::mouseClick(window->CheckBoxFixSize, Qt::LeftButton);
    EXPECT_TRUE(session().Preferences->ThumbFixSize);
    EXPECT_TRUE(window->LabelColour->isVisible());

    QTest::mouseClick(window->CheckBoxImgMaxHeight, Qt::LeftButton);
    QTest::mouseClick(window->CheckBoxImgFixSize, Qt::LeftButton);
    ASSERT_TRUE(window->LabelImgColour->isVisible());
    session().Settings.ImgFixSizeColour = 0;
    // A right click copies the other label's colour into this one.
    session().Preferences->ImgFixSizeColour = "000000";
    // StartUp fills the controls from the preferences again, which takes the height limits set
    // above away. Both have to be clicked once more before the colour labels can show.
    window->StartUp({"kavel", "--thumb-fixed-size-colour", "FF8000", "--orig-fixed-size"});
    QTest::mouseClick(window->CheckBoxMaxHeight, Qt::LeftButton);
    QTest::mouseClick(window->CheckBoxImgMaxHeight, Qt::LeftButton);
    ASSERT_TRUE(window->LabelColour->isVisible());
    ASSERT_TRUE(window->LabelImgColour->isVisible());
    QTest::mouseClick(window->LabelImgColour, Qt::RightButton);
    EXPECT_EQ(session().Preferences->ImgFixSizeColour, "FF8000");
    // The stored text holds two hexadecimal digits for each of red, green and blue: FF is 255, 80
    // is 128 and 00 is 0.
    EXPECT_EQ(window->LabelImgColour->palette().color(QPalette::Window), QColor(255, 128, 0));

    // Taking a limit away hides the switch and its colour.
    QTest::mouseClick(window->CheckBoxMaxHeight, Qt::LeftButton);
    EXPECT_FALSE(window->CheckBoxFixSize->isVisible());
    EXPECT_FALSE(window->LabelColour->isVisible());
}

TEST_F(TFormMainTest, ColourLabelOpensTheColourChooserAndStoresBothColours) {
    window->StartUp({"kavel", "--thumb-fixed-size"});
    QTest::mouseClick(window->CheckBoxMaxHeight, Qt::LeftButton);
    ASSERT_TRUE(window->LabelColour->isVisible());
    // The handler must be registered before the click, which does not return until the chooser is
    // closed. The chosen parts 20, 40 and F0 are then stored as the text "2040F0".
    answerNextDialog<QColorDialog>([](QColorDialog& dialog) {
        dialog.setCurrentColor(QColor(0x20, 0x40, 0xF0));
        dialog.accept();
    });
    QTest::mouseClick(window->LabelColour, Qt::LeftButton);
    EXPECT_EQ(session().Preferences->ThumbFixSizeColour, "2040F0");
    // Choosing the thumbnail colour must leave the colour of the originals as it was.
    EXPECT_EQ(session().Preferences->ImgFixSizeColour, "000000");
    EXPECT_EQ(window->LabelColour->palette().color(QPalette::Window), QColor(0x20, 0x40, 0xF0));
    // Dark fill, white text.
    EXPECT_EQ(window->LabelColour->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(TFormMainTest, DirectoryChooserPutsTheChosenFolderIntoTheField) {
    // The field starts with a different folder, so the final comparison cannot succeed merely
    // because nothing changed.
    window->EditDir->setText(QString::fromStdString(home.path().string()));
    const QString chosen = QString::fromStdString(photos.path().string());
    answerNextDialog<QFileDialog>([chosen](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Browse for base directory"));
        dialog.setDirectory(chosen);
        dialog.selectFile(chosen);
        // QFileDialog declares accept() as protected, so it is called by name through the meta
        // object.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    QTest::mouseClick(window->ButtonBrowse, Qt::LeftButton);
    EXPECT_EQ(window->EditDir->text(), chosen);
    EXPECT_EQ(session().Settings.Directory, photos.path().string());
}

TEST_F(TFormMainTest, ItsSmallDialogsHaveAFixedSizeAndOnlyACloseButton) {
    scanThree();
    struct Row {
        // A pointer to member lets the table name the action without a window; it is joined to the
        // fixture's window when the row is run.
        QAction* TFormMain::*action;
        const char* title;
    };
    const Row rows[] = {{&TFormMain::ActionRename, "Rename file"},
                        {&TFormMain::ActionAbout, "About Kavel"},
                        {&TFormMain::ActionCorrectTime, "Correct date/time information"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        QString title;
        Qt::WindowType type = Qt::Widget;
        Qt::WindowFlags flags;
        QSize minimum, maximum, size;
        // The values are copied while the dialog is open and compared after trigger() has
        // returned, so nothing below touches the dialog once it is closed.
        answerNextDialog<QDialog>([&](QDialog& dialog) {
            title = dialog.windowTitle();
            type = dialog.windowType();
            flags = dialog.windowFlags();
            minimum = dialog.minimumSize();
            maximum = dialog.maximumSize();
            size = dialog.size();
            dialog.reject();
        });
        (window.get()->*row.action)->trigger();
        EXPECT_EQ(title, QString::fromLatin1(row.title));
        EXPECT_EQ(type, Qt::Dialog);
        EXPECT_TRUE(
            flags.testFlags(Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint));
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes are what stops the user from resizing the dialog; the
        // window flags alone are a request to the window system.
        EXPECT_EQ(minimum, maximum);
        EXPECT_EQ(size, minimum);
    }
}

TEST_F(TFormMainTest, EnterInTheDirectoryFieldScansButNotWithShift) {
    photo("A.jpg");
    window->EditDir->setText(QString::fromStdString(photos.path().string()));
    window->EditDir->setFocus();
    // Shift+Enter comes first, while the list is still empty. In the other order, a list of one
    // file could not tell whether the second key had scanned again.
    QTest::keyClick(window->EditDir, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(list().Count(), 0);
    QTest::keyClick(window->EditDir, Qt::Key_Return);
    EXPECT_EQ(list().Count(), 1);
    EXPECT_EQ(window->StatusLine->text(), QStringLiteral("Files processed: 1"));
}

TEST_F(TFormMainTest, ArrowKeysOnTheFileListTabGoToTheGrid) {
    scanThree();
    window->EditDir->setFocus();
    QTest::keyClick(window->EditDir, Qt::Key_Down);
    EXPECT_TRUE(window->FileGrid->hasFocus());
}

// Watches the busy state from inside the scan and presses Abort while the
// second file is loading (the first call comes before any file).
class AbortingWindow : public TFormMain {
public:
    using TFormMain::TFormMain;
    // Counts the calls, samples the busy state and presses Abort before handing over to the base
    // class. The samples are joined with "and", so a single call that finds a control in the wrong
    // state leaves busyWhileRunning false for good.
    void ProcessEvents() override {
        ++calls;
        busyWhileRunning = busyWhileRunning && ButtonAbort->isEnabled() && !ActionGenerate->isEnabled() &&
                           !ActionSave->isEnabled() && !PageControl->isEnabled() && ProgressLabel->isVisible() &&
                           !LabelSaveOptions->isVisible();
        if (calls == abortAtCall) QTest::mouseClick(ButtonAbort, Qt::LeftButton);
        TFormMain::ProcessEvents();
    }
    int calls = 0;
    // With 3, call 1 comes before any file, call 2 belongs to the first file and call 3 to the
    // second. The second file is still finished, so two entries remain. With 0 no abort happens,
    // because the count is raised to 1 before the first comparison.
    int abortAtCall = 3;
    bool busyWhileRunning = true;
};

TEST_F(TFormMainTest, AbortDuringTheScanStopsAfterTheCurrentFile) {
    for (const char* name : {"A.jpg", "B.jpg", "C.jpg", "D.jpg"}) photo(name);
    // The fixture's window cannot be used here, since the override has to be part of the window's
    // own class. This one brings its own session, so the results are read from there.
    auto aborting = std::make_unique<AbortingWindow>(std::make_unique<TPreferences>(home.file("Kavel.ini")));
    aborting->show();
    aborting->EditDir->setText(QString::fromStdString(photos.path().string()));
    aborting->ActionGenerate->trigger();
    EXPECT_EQ(aborting->session().List.Count(), 2);
    EXPECT_TRUE(aborting->busyWhileRunning);
    EXPECT_EQ(aborting->StatusLine->text(), QStringLiteral("Files processed: 2 (ABORTED)"));
    EXPECT_FALSE(aborting->ButtonAbort->isEnabled());
    EXPECT_TRUE(aborting->ActionGenerate->isEnabled());
    EXPECT_FALSE(aborting->ProgressLabel->isVisible());
}

TEST_F(TFormMainTest, AbortDuringTheSaveKeepsWhatWasWrittenAndWritesNoIndex) {
    for (const char* name : {"A.jpg", "B.jpg", "C.jpg", "D.jpg"}) photo(name);
    auto aborting = std::make_unique<AbortingWindow>(std::make_unique<TPreferences>(home.file("Kavel.ini")));
    // Keeps the capitals in the written names, which the checks for B_th.jpg and C_th.jpg below
    // depend on.
    aborting->session().Preferences->LowerCaseSaving = false;
    aborting->show();
    aborting->EditDir->setText(QString::fromStdString(photos.path().string()));
    // The scan has to run to its end so that there are four photos to save. Abort is therefore
    // switched off for it, and the calls it made are cleared before the save is counted.
    aborting->abortAtCall = 0;
    aborting->ActionGenerate->trigger();
    aborting->calls = 0;
    aborting->abortAtCall = 2;  // once the second photo is written
    aborting->ActionSave->trigger();
    EXPECT_TRUE(aborting->busyWhileRunning);
    EXPECT_TRUE(fs::exists(photos.file("gallery/B_th.jpg")));
    EXPECT_FALSE(fs::exists(photos.file("gallery/C_th.jpg")));
    EXPECT_FALSE(fs::exists(photos.file("gallery/index.html")));
    // An aborted save does not count as saved, although some thumbnails are on disk. The window
    // must also be ready for another try, hence the checks that it is no longer busy and that Save
    // is enabled.
    EXPECT_FALSE(aborting->session().Process.ThumbsSaved);
    EXPECT_FALSE(aborting->Busy());
    EXPECT_TRUE(aborting->ActionSave->isEnabled());
}

TEST_F(TFormMainTest, SaveWritesTheSameGalleryAsTheBatchRunForTheSameState) {
    scanThree();
    entry("B.jpg").SetActive(false);
    window->FileGrid->SetCurrentRow(3);
    // One step up takes C to the next active entry, not just to the next row. C and A change
    // places around the inactive B, which keeps its row, so A B C becomes C B A.
    window->ActionMoveUp->trigger();  // past the inactive one: C B A
    ASSERT_EQ(order(), "C.jpg B.jpg A.jpg");
    window->ActionSave->trigger();
    EXPECT_TRUE(session().Process.ThumbsSaved);
    EXPECT_EQ(window->StatusLine->text(), QStringLiteral("Work done."));
    EXPECT_EQ(window->PageControl->currentWidget(), window->TabSheetHTML);
    const auto windowGallery = filesBelow(galleryDir());
    EXPECT_TRUE(windowGallery.count("A_th.jpg"));
    EXPECT_FALSE(windowGallery.count("B_th.jpg"));
    EXPECT_TRUE(windowGallery.count("index.html"));
    // The index page is the text the HTML tab shows.
    std::string shown = window->MemoHTML->toPlainText().toStdString();
    std::string written = windowGallery.at("index.html");
    // The file has carriage returns and one line end more than the tab's text. Dropping the former
    // and adding one "\n" to the latter makes the two comparable.
    std::erase(written, '\r');
    EXPECT_EQ(written, shown + "\n");

    // The core's own run on the same state, into a second gallery.
    fs::remove_all(galleryDir());
    test::RecordingUserInterface ui;
    Session batch(ui, std::make_unique<TPreferences>(home.file("Batch.ini")));
    batch.Preferences->LowerCaseSaving = false;
    batch.Settings.Directory = photos.path().string();
    ASSERT_EQ(Generate(batch), GenerateOutcome::Scanned);
    // Items counts from 0, so 1 is B.jpg. These three calls repeat on the bare list what the
    // window was made to do above.
    batch.List.Items(1).SetActive(false);
    batch.List.MakeCurrent("C.jpg");
    batch.List.MoveCurrentUp(true);
    ASSERT_TRUE(ActionSaveExecute(batch));
    const auto batchGallery = filesBelow(galleryDir());
    // The loop below looks up the window's files in the batch gallery and would miss a file that
    // the batch run alone had written. The equal count rules that out.
    EXPECT_EQ(batchGallery.size(), windowGallery.size());
    for (const auto& [name, bytes] : windowGallery) {
        const auto other = batchGallery.find(name);
        EXPECT_TRUE(other != batchGallery.end() && other->second == bytes) << name;
    }
}

TEST_F(TFormMainTest, ClosingAsksToSaveUnsavedThumbnails) {
    scanThree();
    // Cancel refuses the close altogether: the window stays open and nothing is written.
    boxes.Answer(QMessageBox::Cancel);
    EXPECT_FALSE(window->close());
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Caption, "Confirmation");
    EXPECT_EQ(boxes.Asked()[0].Text, "Do you want to save the thumbnails?");
    EXPECT_EQ(boxes.Asked()[0].Icon, QMessageBox::Question);
    EXPECT_EQ(boxes.Asked()[0].Buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(fs::exists(galleryDir()));

    // The second attempt asks again, since the list is still unsaved. With Yes the gallery is
    // written as part of closing, so the index is there as soon as close() returns.
    boxes.Answer(QMessageBox::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(fs::exists(photos.file("gallery/index.html")));
}

TEST_F(TFormMainTest, ClosingWithoutSavingOnNo) {
    scanThree();
    boxes.Answer(QMessageBox::No);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(boxes.Asked().size(), 1u);
    EXPECT_FALSE(fs::exists(galleryDir()));
}

TEST_F(TFormMainTest, ClosingAfterASaveOrWithAnEmptyListAsksNothing) {
    window->show();
    EXPECT_TRUE(window->close());
    // The first close hid the window, so it is shown again for the second half, where a finished
    // save takes the place of the empty list.
    window->show();
    scanThree();
    window->ActionSave->trigger();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(boxes.Asked().empty());
}

TEST_F(TFormMainTest, BatchStartScansAndSavesOnceTheEventLoopRuns) {
    scanThree();  // nothing to take over: a fresh window follows
    // The old window goes before the new one is built over the same preferences file. The photos
    // stay on disk, and the new window starts with an empty list.
    window.reset();
    window = std::make_unique<TFormMain>(std::make_unique<TPreferences>(home.file("Kavel.ini")));
    const StartUpResult result = window->StartUp({"kavel", "--no-convert-lowercase", photos.path().string()});
    EXPECT_TRUE(result.BatchStart);
    EXPECT_EQ(list().Count(), 0);  // posted, not run yet
    EXPECT_TRUE(test::processEventsUntil([this] { return list().Count() == 3; }));
    EXPECT_TRUE(window->BatchSucceeded());
    EXPECT_TRUE(fs::exists(photos.file("gallery/A_th.jpg")));
    // isVisibleTo asks whether the label would show if its window did. The fresh window has not
    // been shown by this test, so isVisible would be the wrong question.
    EXPECT_TRUE(window->LabelBatchMode->isVisibleTo(window.get()));
}

TEST_F(TFormMainTest, CommandLineErrorIsShownInAnErrorBoxAndStartsNoRun) {
    photo("A.jpg");
    window->StartUp({"kavel", "--thumb-max-width", "abc", photos.path().string()});
    // A run would be posted and not started at once, so the event loop gets some time first;
    // without it the empty list would prove nothing.
    processEvents(20);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.Asked()[0].Text, "'abc' is not a valid integer value\noption: thumb-max-width");
    EXPECT_EQ(list().Count(), 0);
    EXPECT_FALSE(window->BatchSucceeded());
}

struct MinimisedCase {
    // Also becomes the last part of the test's name, where GoogleTest accepts letters and digits
    // but no spaces or dashes.
    const char* name;
    std::vector<std::string> options;
    // A folder on the command line is what makes the start a batch start; without one the option
    // to minimise has no effect.
    bool withDirectory;
    bool minimised;
};

class TFormMainMinimisedTest : public TFormMainTest, public testing::WithParamInterface<MinimisedCase> {};

TEST_P(TFormMainMinimisedTest, MinimisedOnlyAtABatchStart) {
    const MinimisedCase& c = GetParam();
    // With -x the run scans without saving, so these cases write no gallery.
    std::vector<std::string> arguments{"kavel", "-x"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    if (c.withDirectory) arguments.push_back(photos.path().string());
    // The state is read right after StartUp, before the posted run had a turn, so the window must
    // be minimised by StartUp itself.
    window->StartUp(arguments);
    EXPECT_EQ(window->isMinimized(), c.minimised);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, TFormMainMinimisedTest,
    testing::Values(MinimisedCase{"BatchStart", {"--minimized"}, true, true},
                    MinimisedCase{"WithoutDirectory", {"--minimized"}, false, false},
                    MinimisedCase{"WithoutTheOption", {}, true, false}),
    [](const testing::TestParamInfo<MinimisedCase>& info) { return std::string(info.param.name); });

TEST_F(TFormMainTest, BatchStartWithQuitClosesTheWindow) {
    photo("A.jpg");
    window->StartUp({"kavel", "-q", photos.path().string()});
    // Closing comes at the end of the posted run, so the test waits for the window to disappear
    // and then asks whether the run succeeded.
    EXPECT_TRUE(test::processEventsUntil([this] { return !window->isVisible(); }));
    EXPECT_TRUE(window->BatchSucceeded());
}

TEST_F(TFormMainTest, BatchStartWithoutSaveKeepsTheWindowOpen) {
    photo("A.jpg");
    window->StartUp({"kavel", "-x", "-q", photos.path().string()});
    ASSERT_TRUE(test::processEventsUntil([this] { return list().Count() == 1; }));
    // The scan is done at this point, but a close could still be on its way. The extra time lets
    // it arrive, so that the check for an open window means something.
    processEvents(50);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(fs::exists(galleryDir()));
}

TEST_F(TFormMainTest, DroppedFileScansItsFolder) {
    photo("A.jpg");
    photo("B.jpg");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(photos.file("B.jpg")))});
    drop(data);
    // For a file the field gets its folder with a slash at the end, whereas a dropped folder is
    // entered as it is, without one.
    EXPECT_EQ(window->EditDir->text().toStdString(), photos.path().string() + "/");
    EXPECT_TRUE(test::processEventsUntil([this] { return list().Count() == 2; }));
}

TEST_F(TFormMainTest, DroppedFolderAsksToSaveFirstAndCancelKeepsTheList) {
    scanThree();
    TempDir other;
    test::writePhoto(other.file("Z.jpg"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(other.path().string()))});
    boxes.Answer(QMessageBox::Cancel);
    drop(data);
    ASSERT_TRUE(test::processEventsUntil([this] { return !boxes.Asked().empty(); }));
    processEvents(50);
    // The field takes the new folder although the question was cancelled; what Cancel protects is
    // the list with its three unsaved entries.
    EXPECT_EQ(window->EditDir->text().toStdString(), other.path().string());
    EXPECT_EQ(list().Count(), 3);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, "Do you want to save the thumbnails?");
}

// Remembers every progress text the window shows.
class ProgressWindow : public TFormMain {
public:
    using TFormMain::TFormMain;
    // The base class runs first so that the bar already has its new position when it is read
    // below. Calls with empty text carry no figure and are not recorded.
    void SetProgress(int position, int maximum, const std::string& text) override {
        TFormMain::SetProgress(position, maximum, text);
        if (text.empty()) return;
        texts.push_back(text);
        // What the bar fills, in the figure of its text.
        bars.push_back(ProgressText(ProgressLabel->Position(), ProgressLabel->Maximum()));
    }
    std::vector<std::string> texts;
    std::vector<std::string> bars;
};

TEST_F(TFormMainTest, UpdateAllFilesReloadsChangedFilesAtAPaceWithProgress) {
    photo("A.jpg");
    photo("B.jpg");
    photo("C.jpg");
    auto paced = std::make_unique<ProgressWindow>(std::make_unique<TPreferences>(home.file("Kavel.ini")));
    paced->show();
    paced->EditDir->setText(QString::fromStdString(photos.path().string()));
    paced->ActionGenerate->trigger();
    // The reference is used again after the update, so the test also relies on the entry being
    // refreshed in place and not replaced by a new one.
    TThumb& b = *paced->session().List.Find("B.jpg");
    const int oldSourceWidth = b.SourceWidth;
    // A newer, different file under the same name.
    test::writePhoto(photos.file("B.jpg"), 600, 400);
    // Ten seconds ahead of the clock makes the file clearly newer than the one scanned a moment
    // ago, even where file times are coarse.
    test::setFileTimes(photos.file("B.jpg"), std::time(nullptr) + 10, std::time(nullptr) + 10);
    // The scan has reported progress too; its texts are dropped so that the comparison covers the
    // update alone.
    paced->texts.clear();
    paced->bars.clear();

    QElapsedTimer timer;
    timer.start();
    paced->ActionReloadAll->trigger();
    // The update is paced: three files in at least 600 ms is an average of 200 ms for each,
    // unchanged files included.
    EXPECT_GE(timer.elapsed(), 600);
    // One text for each file: 1 of 3 is rounded to 33, 2 of 3 to 67, and the last one reaches 100.
    EXPECT_EQ(paced->texts, (std::vector<std::string>{"33 %", "67 %", "100 %"}));
    EXPECT_EQ(paced->bars, paced->texts);
    EXPECT_NE(b.SourceWidth, oldSourceWidth);
    EXPECT_EQ(paced->FileGrid->CellText(3, 2), QStringLiteral("600 x 400"));
    EXPECT_EQ(paced->session().List.CurrentEntry()->Filename(), "C.jpg");
    EXPECT_FALSE(paced->Busy());
}

TEST_F(TFormMainTest, EnterInTheGridAndDoubleClicksShowTheCurrentImageInTheViewer) {
    scanThree();
    // A viewer that notes which file it was asked to show, in the image folder.
    session().Preferences->ViewCommand = "/bin/sh";
    session().Preferences->ViewParam = "-c \"echo $$NAME$$ >> viewed.txt\"";
    // Runs the event loop in up to 200 short rounds until the viewer has written enough lines.
    // When the time is up it returns what is there, so a viewer that did not start shows up as a
    // failed comparison and not as a hang.
    const auto viewed = [this](std::size_t lines) {
        std::string text = readFileOrEmpty();
        for (int wait = 0; wait < 200 && static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) < lines;
             ++wait) {
            processEvents(10);
            text = readFileOrEmpty();
        }
        return text;
    };
    window->FileGrid->setFocus();
    window->FileGrid->SetCurrentRow(2);
    QTest::keyClick(window->FileGrid, Qt::Key_Return);
    EXPECT_EQ(viewed(1), "B.jpg\n");
    const QRect tile = window->ThumbColumn->TileInView(entry("C.jpg"));
    // An empty rectangle would mean that the tile is scrolled out of view, and the clicks at its
    // centre would then miss it.
    ASSERT_FALSE(tile.isNull());
    QTest::mouseClick(window->ThumbColumn->viewport(), Qt::LeftButton, {}, tile.center());
    QTest::mouseDClick(window->ThumbColumn->viewport(), Qt::LeftButton, {}, tile.center());
    EXPECT_EQ(viewed(2), "B.jpg\nC.jpg\n");
}

TEST_F(TFormMainTest, ScanMakesTheTileColumnAThumbnailWidePlusForty) {
    photo("A.jpg");
    window->EditWidth->setText(QStringLiteral("200"));
    generate();
    // The splitter's second pane holds the tiles: the width of 200 typed above plus 40 makes 240,
    // and the tile itself keeps the full 200.
    EXPECT_EQ(window->Splitter->sizes().at(1), 240);
    EXPECT_EQ(window->ThumbColumn->TileRect(entry("A.jpg")).width(), 200);
}

TEST_F(TFormMainTest, ReloadCurrentFileReadsItAgain) {
    scanThree();
    window->FileGrid->SetCurrentRow(2);
    test::writePhoto(photos.file("B.jpg"), 600, 300);
    QTest::keyClick(window.get(), Qt::Key_F5);
    // The new size shows that the file was read again. The thumbnail follows its shape: 600 by 300
    // limited to a width of 150 gives a height of 300 * 150 / 600 = 75.
    EXPECT_EQ(cell(3, 2), QStringLiteral("600 x 300"));
    EXPECT_EQ(cell(4, 2), QStringLiteral("150 x 75"));
}

TEST_F(TFormMainTest, HtmlTabShowsTheIndexPageAndLeavingItClearsTheStatus) {
    scanThree();
    window->PageControl->setCurrentWidget(window->TabSheetHTML);
    const QString html = window->MemoHTML->toPlainText();
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"A.jpg\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"C.jpg\"")));
    // Some text has to stand in the status line first, or its being empty after the change of tab
    // would show nothing.
    window->SetStatus("something");
    window->PageControl->setCurrentWidget(window->TabSheetFileList);
    EXPECT_TRUE(window->StatusLine->text().isEmpty());

    // Ctrl+A in the text selects the text, not every image.
    entry("B.jpg").SetActive(false);
    window->PageControl->setCurrentWidget(window->TabSheetHTML);
    window->MemoHTML->setFocus();
    QTest::keyClick(window->MemoHTML, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window->MemoHTML->textCursor().selectedText().size(), window->MemoHTML->toPlainText().size());
    EXPECT_FALSE(entry("B.jpg").Active());

    // Elsewhere it does.
    window->PageControl->setCurrentWidget(window->TabSheetFileList);
    window->FileGrid->setFocus();
    QTest::keyClick(window->FileGrid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(entry("B.jpg").Active());
}

TEST_F(TFormMainTest, HtmlTabFollowsTheListWhileItIsShown) {
    scanThree();
    window->PageControl->setCurrentWidget(window->TabSheetHTML);
    // Pending events run before the text is read, so a refresh of the page that was put off to the
    // event loop is included.
    const auto html = [this] {
        processEvents();
        return window->MemoHTML->toPlainText();
    };
    ASSERT_TRUE(html().contains(QStringLiteral("href=\"B.jpg\"")));

    // Entries switched off leave the page.
    QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(html().contains(QStringLiteral("href=\"B.jpg\"")));

    // A new scan shows the new folder's page.
    TempDir other;
    test::writePhoto(other.file("Z.jpg"), 300, 200);
    window->EditDir->setText(QString::fromStdString(other.path().string()));
    boxes.Answer(QMessageBox::Yes);
    window->ActionGenerate->trigger();
    ASSERT_EQ(order(), "Z.jpg");
    EXPECT_TRUE(html().contains(QStringLiteral("href=\"Z.jpg\"")));
    EXPECT_FALSE(html().contains(QStringLiteral("A.jpg")));

    // A scan that finds nothing leaves no page of the folder before.
    TempDir empty;
    window->EditDir->setText(QString::fromStdString(empty.path().string()));
    boxes.Answer(QMessageBox::Yes);
    window->ActionGenerate->trigger();
    ASSERT_EQ(list().Count(), 0);
    EXPECT_EQ(html(), QString());
}

TEST_F(TFormMainTest, ToggleSelectionAndRemovingInactiveEntries) {
    scanThree();
    entry("B.jpg").SetActive(false);
    QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
    // One character for each entry, in grid order. The states were "+-+" before the key, and
    // toggling turns each of them round.
    EXPECT_EQ(gridStates(), "-+-");
    boxes.Answer(QMessageBox::Yes);
    window->ActionRemoveActiveImages->trigger();
    EXPECT_EQ(order(), "B.jpg");
    EXPECT_EQ(window->FileGrid->RowCount(), 2);
    EXPECT_EQ(cell(1, 1), QStringLiteral("B.jpg"));
    // Removing an entry takes it out of the list alone; the photo stays on disk.
    EXPECT_TRUE(fs::exists(photos.file("A.jpg")));
}

TEST_F(TFormMainTest, RemovingTheCurrentEntryWhenInactiveLeavesTheOthers) {
    scanThree();
    setCurrentRow(3);
    // Space switches the current row, so the entry about to be removed is also the current one.
    QTest::keyClick(window->FileGrid, Qt::Key_Space);
    ASSERT_EQ(gridStates(), "++-");
    boxes.Answer(QMessageBox::Yes);
    window->ActionRemoveActiveImages->trigger();
    EXPECT_EQ(order(), "A.jpg B.jpg");
    EXPECT_EQ(window->FileGrid->RowCount(), 3);
    EXPECT_EQ(cell(1, 2), QStringLiteral("B.jpg"));
}

TEST_F(TFormMainTest, AfterRemovingTheInactiveCurrentEntryNoRowIsCurrent) {
    scanThree();
    window->FileGrid->setFocus();
    setCurrentRow(2);
    QTest::keyClick(window->FileGrid, Qt::Key_Space);
    boxes.Answer(QMessageBox::Yes);
    window->ActionRemoveActiveImages->trigger();
    ASSERT_EQ(order(), "A.jpg C.jpg");
    EXPECT_EQ(list().CurrentEntry(), nullptr);
    // Row 0 stands for no current row, matching the null entry in the list. The grid must not keep
    // a selection either, or it would show a choice that the list does not have.
    EXPECT_EQ(window->FileGrid->CurrentRow(), 0);
    EXPECT_TRUE(window->FileGrid->selectionModel()->selectedIndexes().isEmpty());
    // Space has no row to switch, as the date and comment actions have no entry.
    QTest::keyClick(window->FileGrid, Qt::Key_Space);
    EXPECT_EQ(gridStates(), "++");

    // The next row chosen is the current entry again.
    QTest::keyClick(window->FileGrid, Qt::Key_Down);
    // Compares addresses, not names: the list's current entry must be the very object that the
    // grid's row stands for.
    EXPECT_EQ(list().CurrentEntry(), &entry(window->FileGrid->NameAt(window->FileGrid->CurrentRow())));
    QTest::keyClick(window->FileGrid, Qt::Key_Space);
    EXPECT_FALSE(list().CurrentEntry()->Active());
}

}  // namespace
}  // namespace kavel

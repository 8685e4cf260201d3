/*
 * Builds the main window and ties its controls to one session, which holds the settings, the
 * preferences, the image list and the state of a run. Controls write to the session as they
 * change, and the list's callbacks bring the grid, the tiles and the HTML text back in line. The
 * window is also what the session's runs use to ask questions, show progress and process events.
 * Because runs process events, handlers can be entered while one is going on: busy_ guards them,
 * and Abort or closing only sets a flag that a run checks. Construction order matters: actions,
 * menus, panels, then connections and values.
 */
#include "ui/TFormMain.h"

#include <exception>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/BatchRun.h"
#include "base/ProgramDirectory.h"
#include "base/ProgressText.h"
#include "gallery/IndexPage.h"
#include "gallery/SaveOptions.h"
#include "gallery/SaveRun.h"
#include "i18n/FormatText.h"
#include "i18n/Languages.h"
#include "i18n/VersionText.h"
#include "imaging/SizeRules.h"
#include "imaging/ViewAction.h"
#include "model/CommentEdit.h"
#include "model/DateCorrection.h"
#include "model/DirectoryScan.h"
#include "model/RenameActions.h"
#include "prefs/StrToInt.h"
#include "ui/LanguageDisplayName.h"
#include "ui/ProgramIcon.h"
#include "ui/TClickLabel.h"
#include "ui/TFileGrid.h"
#include "ui/TFormAbout.h"
#include "ui/TFormCorrectTime.h"
#include "ui/TFormPreferences.h"
#include "ui/TFormPreferencesEditor.h"
#include "ui/TFormRename.h"
#include "ui/TProgressLabel.h"
#include "ui/TThumbColumn.h"
#include "ui/TranslateWindow.h"
#include "ui/UiText.h"
#include "ui/UprightActions.h"

namespace kavel {

namespace {

// Posted to the window at the end of start-up when a directory argument asks
// for a batch run.
class BatchStartEvent : public QEvent {
public:
    static QEvent::Type Kind() {
        // The static makes registration happen once, so the number stays the same for as long as
        // the program runs. Qt returns another free number if the suggested one is taken.
        static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + 1));
        return kind;
    }
    explicit BatchStartEvent(bool save) : QEvent(Kind()), Save(save) {}
    const bool Save;
};

// Room beside the thumbnail in the tile column: thumbnails 160 pixels wide get a column of 200.
constexpr int kTileColumnMargin = 40;
// Spent on each file looked at, so updating 50 files takes at least 10 seconds.
constexpr int kReloadPauseMilliseconds = 200;

QString lineBreaks(const std::string& text) {
    return ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QMessageBox::StandardButton standardButton(DialogAnswer answer) {
    switch (answer) {
        case DialogAnswer::Yes: return QMessageBox::Yes;
        case DialogAnswer::No: return QMessageBox::No;
        case DialogAnswer::Cancel: return QMessageBox::Cancel;
        case DialogAnswer::OK: return QMessageBox::Ok;
    }
    return QMessageBox::NoButton;
}

QMessageBox::StandardButtons standardButtons(DialogButtons buttons) {
    switch (buttons) {
        case DialogButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case DialogButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case DialogButtons::OK: return QMessageBox::Ok;
    }
    // Reached only by a value outside the enumeration; the box then still has a button to close
    // it.
    return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(DialogIcon icon) {
    switch (icon) {
        case DialogIcon::None: return QMessageBox::NoIcon;
        case DialogIcon::Question: return QMessageBox::Question;
        case DialogIcon::Warning: return QMessageBox::Warning;
        case DialogIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// A window closed without pressing a button answers like its escape button.
DialogAnswer answerOf(int button, DialogButtons buttons) {
    switch (button) {
        case QMessageBox::Yes: return DialogAnswer::Yes;
        case QMessageBox::No: return DialogAnswer::No;
        case QMessageBox::Cancel: return DialogAnswer::Cancel;
        case QMessageBox::Ok: return DialogAnswer::OK;
        default: break;
    }
    // Reached when the box reports none of the four buttons above. The answer is then the most
    // cautious one the box offered: No for Yes/No, Cancel for Yes/No/Cancel.
    switch (buttons) {
        case DialogButtons::YesNo: return DialogAnswer::No;
        case DialogButtons::YesNoCancel: return DialogAnswer::Cancel;
        case DialogButtons::OK: return DialogAnswer::OK;
    }
    return DialogAnswer::Cancel;
}

QAction* newAction(QObject* owner, std::string_view caption, const QKeySequence& shortcut = {},
                   std::string_view hint = {}) {
    // The owner deletes the action. An empty shortcut or hint leaves Qt's defaults, in which the
    // tool tip is made from the caption.
    auto* action = new QAction(UiText(caption), owner);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    if (!hint.empty()) {
        action->setToolTip(UiText(hint));
        action->setStatusTip(UiText(hint));
    }
    return action;
}

// A push button that shows an action's caption, hint and state and runs it.
QPushButton* actionButton(QAction* action, QWidget* parent) {
    auto* button = new QPushButton(action->text(), parent);
    // Copies the action's present state to the button. It captures both pointers by value because
    // it goes on being called after this function has returned.
    const auto follow = [button, action] {
        button->setText(action->text());
        button->setToolTip(action->toolTip());
        button->setEnabled(action->isEnabled());
    };
    // The changed signal reports only later changes, so the first state is copied by hand.
    follow();
    // With the button as the context, Qt drops the connection when the button is deleted, and
    // follow is not called on a dead button.
    QObject::connect(action, &QAction::changed, button, follow);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

// Red sits in the lowest byte, the reverse of the usual web order: 0xFF8000 gives red 0, green 128
// and blue 255.
QColor qColour(Colour colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

// The inverse of qColour: red 0, green 128 and blue 255 give 0xFF8000 again. Transparency is
// dropped.
Colour colourOf(const QColor& colour) {
    return static_cast<Colour>(colour.red()) | static_cast<Colour>(colour.green()) << 8 |
           static_cast<Colour>(colour.blue()) << 16;
}

// The pointer shape while an edit works on a photo; back to normal before
// an error is shown.
class OverrideCursor {
public:
    // Qt keeps override cursors on a stack, so each one set has to be restored exactly once; the
    // destructor sees to that on return and on an exception alike.
    explicit OverrideCursor(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the pointer a second time and take away a cursor someone else had set.
    OverrideCursor(const OverrideCursor&) = delete;
    OverrideCursor& operator=(const OverrideCursor&) = delete;
};

std::string withTrailingSlash(std::string path) {
    // A path that already ends in a slash is kept, so "/" stays "/"; an empty path becomes "/" as
    // well.
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

}  // namespace

TFormMain::TFormMain(std::unique_ptr<TPreferences> preferences, QWidget* parent)
    : QMainWindow(parent), session_(*this, std::move(preferences)) {
    setWindowTitle(QStringLiteral("Kavel ") + ToQString(VersionText()));
    setWindowIcon(ProgramIcon());
    // The actions come first, since the menus and the panels below put them into menus and
    // buttons.
    createActions();
    createMenus();

    Splitter = new QSplitter(Qt::Horizontal);
    PanelLeft = createLeftPanel();
    PanelRight = createRightPanel();
    Splitter->addWidget(PanelLeft);
    Splitter->addWidget(PanelRight);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    Splitter->setChildrenCollapsible(false);

    LabelBatchMode = new TClickLabel(
        UiText("Batch mode. Click on this text to have Kavel save the current preferences when exiting."));
    LabelBatchMode->setAutoFillBackground(true);
    LabelBatchMode->setBackgroundRole(QPalette::ToolTipBase);
    LabelBatchMode->setForegroundRole(QPalette::ToolTipText);
    LabelBatchMode->setContentsMargins(6, 3, 6, 3);
    LabelBatchMode->hide();
    connect(LabelBatchMode, &TClickLabel::Clicked, this, [this] {
        // Only this one switch is cleared; the rest of the batch settings stay as they are.
        session_.Preferences->CommandLineOverride = false;
        LabelBatchMode->hide();
    });

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Splitter, 1);
    layout->addWidget(LabelBatchMode);
    setCentralWidget(central);

    StatusLine = new QLabel;
    statusBar()->addWidget(StatusLine, 1);
    statusBar()->setSizeGripEnabled(true);

    // Connected before the controls are filled. That does no harm: the limit boxes listen to
    // clicked, which setChecked does not emit, and the text fields write back the value they were
    // just given.
    connectList();
    connectConstraintControls();
    setAcceptDrops(true);
    // The filter sits on the application, so it sees the events of every widget in the program;
    // eventFilter sorts out which of them concern this window.
    qApp->installEventFilter(this);

    setMinimumSize(780, 400);
    resize(792, 642);
    // Starts the tile column at 190 pixels and gives the left side the other 602.
    Splitter->setSizes({792 - 190, 190});
    loadControlsFromSettings();
    BuildLanguagesMenu();
    TranslateWindow(this);
}

TFormMain::~TFormMain() {
    // Removed first, so that the events of the teardown below no longer reach a window that is
    // half gone.
    qApp->removeEventFilter(this);
    // The callbacks use the grid, the tiles and the tabs, so they are cleared before those widgets
    // are deleted.
    session_.List.OnListChange = nullptr;
    session_.List.OnThumbChange = nullptr;
    session_.List.OnThumbClick = nullptr;
    session_.List.OnThumbSave = nullptr;
    // The grid and the tiles talk to the list while they are taken down, so
    // they go before the session and its list do.
    delete Splitter;
}

void TFormMain::createActions() {
    ActionGenerate =
        newAction(this, "&Generate", {}, TranslatableText("Read the directory and generate thumbnail preview"));
    ActionSave =
        newAction(this, "&Save...", {}, TranslatableText("Save the thumbnails into the images' directory"));
    ActionOutputOnly = newAction(this, "HTML &Output only");
    // Has no caption, as it serves only the small arrow button beside Save.
    ActionSaveOptions = new QAction(this);
    ActionSelectAll = newAction(this, "Select All", QKeySequence(Qt::CTRL | Qt::Key_A));
    ActionToggleSelect = newAction(this, "Toggle Selection", QKeySequence(Qt::CTRL | Qt::Key_T));
    ActionView = newAction(this, "View Image in IMP");
    ActionMoveUp = newAction(this, "Move file up", {}, TranslatableText("Move image up"));
    ActionMoveDown = newAction(this, "Move file down (Ctrl+PgDown)", {}, TranslatableText("Move image down"));
    ActionReload = newAction(this, "Reload current file", QKeySequence(Qt::Key_F5));
    ActionReloadAll = newAction(this, "Update all files", QKeySequence(Qt::CTRL | Qt::Key_F5));
    // Removes the inactive entries and keeps the active ones, as the caption says and not as the
    // member's name suggests.
    ActionRemoveActiveImages = newAction(this, "Remove currently inactive images from the list");
    ActionHideinactive = newAction(this, "Hide inactive", QKeySequence(Qt::Key_F3));
    ActionHideinactive->setCheckable(true);
    ActionPreferences = newAction(this, "Preferences", QKeySequence(Qt::CTRL | Qt::Key_F12));
    ActionExit = newAction(this, "Exit");
    // Called from here because createMenus, which runs next, needs the rename, rotate and order
    // actions too.
    createEditingActions();
    ActionHelp = newAction(this, "Launch HTML help", QKeySequence(Qt::Key_F1));
    // Help is asked for from any window of the program.
    ActionHelp->setShortcutContext(Qt::ApplicationShortcut);
    ActionAbout = newAction(this, "About Kavel...");
    connect(ActionHelp, &QAction::triggered, this, &TFormMain::actionHelpExecute);
    connect(ActionAbout, &QAction::triggered, this, &TFormMain::actionAboutExecute);

    connect(ActionGenerate, &QAction::triggered, this, &TFormMain::actionGenerateExecute);
    connect(ActionSave, &QAction::triggered, this, &TFormMain::actionSaveExecute);
    connect(ActionOutputOnly, &QAction::triggered, this, &TFormMain::actionOutputOnlyExecute);
    // The menu opens below the Save button, although the action belongs to the arrow beside it.
    connect(ActionSaveOptions, &QAction::triggered, this, [this] { openSaveOptions(ButtonSave); });
    connect(ActionSelectAll, &QAction::triggered, this, [this] { session_.List.SelectAll(); });
    connect(ActionToggleSelect, &QAction::triggered, this, [this] { session_.List.ToggleSelection(); });
    connect(ActionView, &QAction::triggered, this, &TFormMain::actionViewExecute);
    connect(ActionMoveUp, &QAction::triggered, this,
            [this] { session_.List.MoveCurrentUp(session_.Settings.IgnoreInactive); });
    connect(ActionMoveDown, &QAction::triggered, this,
            [this] { session_.List.MoveCurrentDown(session_.Settings.IgnoreInactive); });
    connect(ActionReload, &QAction::triggered, this, &TFormMain::actionReloadExecute);
    connect(ActionReloadAll, &QAction::triggered, this, &TFormMain::actionReloadAllExecute);
    connect(ActionRemoveActiveImages, &QAction::triggered, this, [this] { session_.List.RemoveInactive(*this); });
    // Listens to toggled rather than triggered, so a change made in code, such as by the check box
    // above the tiles, takes effect as well.
    connect(ActionHideinactive, &QAction::toggled, this, &TFormMain::actionHideinactiveExecute);
    connect(ActionPreferences, &QAction::triggered, this, &TFormMain::OpenPreferences);
    connect(ActionExit, &QAction::triggered, this, &QWidget::close);

    PopupMenuSaveOptions = new QMenu(this);
    MenuOnlyOriginals = PopupMenuSaveOptions->addAction(ToQString(SaveOptionCaption(SaveOption::OnlyOriginals)));
    MenuOnlyThumbs = PopupMenuSaveOptions->addAction(ToQString(SaveOptionCaption(SaveOption::OnlyThumbs)));
    MenuSlideshow = PopupMenuSaveOptions->addAction(ToQString(SaveOptionCaption(SaveOption::Slideshow)));
    const std::pair<QAction*, SaveOption> entries[] = {{MenuOnlyOriginals, SaveOption::OnlyOriginals},
                                                       {MenuOnlyThumbs, SaveOption::OnlyThumbs},
                                                       {MenuSlideshow, SaveOption::Slideshow}};
    // The entries listen to triggered, which only the user's choice emits. refreshSaveOptions can
    // therefore set the check marks without calling saveOptionClicked again.
    for (const auto& [entry, option] : entries) {
        entry->setCheckable(true);
        connect(entry, &QAction::triggered, this,
                [this, option = option] { saveOptionClicked(static_cast<int>(option)); });
    }
}

// The menu bar, the file popup and the buttons share the same action objects, so disabling an
// action in SetBusy turns it off in all of them, shortcut included.
void TFormMain::createMenus() {
    QMenu* file = menuBar()->addMenu(UiText("&File"));
    file->addAction(ActionGenerate);
    file->addAction(ActionSave);
    file->addAction(ActionOutputOnly);
    file->addSeparator();
    file->addAction(ActionRename);
    file->addAction(ActionHideinactive);
    file->addAction(ActionReload);
    file->addAction(ActionReloadAll);
    file->addSeparator();
    file->addAction(ActionPreferences);
    file->addAction(ActionExit);

    QMenu* edit = menuBar()->addMenu(UiText("&Edit"));
    edit->addAction(ActionRotateLeft);
    edit->addAction(ActionRotateRight);
    edit->addAction(Upright->ActionTurnUpright);
    edit->addAction(Upright->ActionTurnAllUpright);
    edit->addAction(ActionView);
    edit->addSeparator();
    edit->addAction(ActionSelectAll);
    edit->addAction(ActionToggleSelect);
    edit->addSeparator();
    edit->addAction(ActionRenameToLowerCase);
    edit->addAction(ActionStoreOrder);
    edit->addAction(ActionRemoveOrder);
    edit->addAction(ActionCorrectTime);
    edit->addSeparator();
    edit->addAction(ActionRemoveActiveImages);

    MenuLanguages = menuBar()->addMenu(UiText("&Languages"));
    // Stays disabled until BuildLanguagesMenu finds more than one language to choose from.
    MenuLanguages->setEnabled(false);
    MenuHelp = menuBar()->addMenu(UiText("&?"));
    MenuHelp->addAction(ActionHelp);
    MenuHelp->addSeparator();
    MenuHelp->addAction(ActionAbout);

    // Opened by a right click in the grid. Its entries act on the current row or entry, apart from
    // the two that change the selection.
    PopupMenuFiles = new QMenu(this);
    PopupMenuFiles->addAction(ActionRotateLeft);
    PopupMenuFiles->addAction(ActionRotateRight);
    PopupMenuFiles->addAction(Upright->ActionTurnUpright);
    PopupMenuFiles->addAction(ActionView);
    PopupMenuFiles->addAction(ActionModifyComment);
    PopupMenuFiles->addSeparator();
    PopupMenuFiles->addAction(ActionRename);
    PopupMenuFiles->addAction(ActionReload);
    PopupMenuFiles->addSeparator();
    PopupMenuFiles->addAction(ActionSelectAll);
    PopupMenuFiles->addAction(ActionToggleSelect);
}

QWidget* TFormMain::createLeftPanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 6, 4, 4);
    layout->addWidget(createDirectoryRow());

    auto* middle = new QHBoxLayout;
    middle->addWidget(createConstraints(), 1);
    middle->addWidget(createButtons());
    layout->addLayout(middle);

    // Progress and the save options label take turns: SetBusy shows the one and hides the other.
    ProgressLabel = new TProgressLabel;
    ProgressLabel->hide();
    LabelSaveOptions = new TClickLabel;
    connect(LabelSaveOptions, &TClickLabel::Clicked, this, [this] { openSaveOptions(LabelSaveOptions); });
    layout->addWidget(ProgressLabel);
    layout->addWidget(LabelSaveOptions);

    PageControl = new QTabWidget;
    PageControl->setDocumentMode(true);
    TabSheetFileList = createFileListTab();
    TabSheetHTML = createHtmlTab();
    PageControl->addTab(TabSheetFileList, UiText("File list"));
    PageControl->addTab(TabSheetHTML, UiText("HTML code"));
    // Connected after both tabs are in, because adding the first one already changes the current
    // index and would call pageChanged before the window is complete.
    connect(PageControl, &QTabWidget::currentChanged, this, &TFormMain::pageChanged);
    layout->addWidget(PageControl, 1);
    return panel;
}

QWidget* TFormMain::createDirectoryRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(UiText("&Directory"));
    EditDir = new QLineEdit;
    label->setBuddy(EditDir);
    ButtonBrowse = new QToolButton;
    ButtonBrowse->setText(QStringLiteral("+"));
    connect(ButtonBrowse, &QToolButton::clicked, this, &TFormMain::browseForDirectory);
    // The one place where the directory reaches the settings. Browsing, dropping a folder and
    // filling in the working directory just set this text and rely on the connection.
    connect(EditDir, &QLineEdit::textChanged, this,
            [this](const QString& text) { session_.Settings.Directory = ToStdString(text); });
    layout->addWidget(label);
    layout->addWidget(EditDir, 1);
    layout->addWidget(ButtonBrowse);
    return row;
}

QWidget* TFormMain::createConstraints() {
    GroupConstraints = new QGroupBox(UiText(" Constraints (in pixels) "));
    auto* outer = new QHBoxLayout(GroupConstraints);

    // The two check boxes must exist before the call, as only their place in the grid is set here.
    // The edits, the fix box and the colour label are created here and handed back through the
    // pointer references.
    const auto limitGroup = [](const QString& title, QCheckBox*& width, QLineEdit*& widthEdit, QCheckBox*& height,
                               QLineEdit*& heightEdit, QCheckBox*& fix, TClickLabel*& colour) {
        auto* group = new QGroupBox(title);
        auto* grid = new QGridLayout(group);
        widthEdit = new QLineEdit;
        heightEdit = new QLineEdit;
        for (QLineEdit* edit : {widthEdit, heightEdit}) {
            edit->setMaximumWidth(60);
            edit->setAlignment(Qt::AlignRight);
        }
        fix = new QCheckBox(UiText("Fix size"));
        fix->hide();
        colour = new TClickLabel(UiText("Colour"));
        colour->setToolTip(UiText("Side strips will be filled with this colour"));
        colour->setAutoFillBackground(true);
        colour->setAlignment(Qt::AlignCenter);
        colour->setFrameShape(QFrame::Box);
        colour->hide();
        grid->addWidget(width, 0, 0);
        grid->addWidget(widthEdit, 0, 1);
        grid->addWidget(height, 1, 0);
        grid->addWidget(heightEdit, 1, 1);
        // The row keeps its room while hidden, so that offering the switch
        // moves nothing else.
        for (QWidget* hidden : {static_cast<QWidget*>(fix), static_cast<QWidget*>(colour)}) {
            QSizePolicy policy = hidden->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            hidden->setSizePolicy(policy);
        }
        grid->addWidget(fix, 2, 0);
        grid->addWidget(colour, 2, 1);
        return group;
    };

    // The boxes are made here rather than in limitGroup because their captions and hints differ
    // between thumbnails and originals.
    CheckBoxMaxWidth = new QCheckBox(UiText("Maximal &width"));
    CheckBoxMaxWidth->setToolTip(UiText("Limit the thumbnail images in width"));
    CheckBoxMaxHeight = new QCheckBox(UiText("Maximal &height"));
    CheckBoxMaxHeight->setToolTip(UiText("Limit the thumbnail images in height"));
    CheckBoxImgMaxWidth = new QCheckBox(UiText("Maximal width"));
    CheckBoxImgMaxWidth->setToolTip(UiText("Limit the original images in width"));
    CheckBoxImgMaxHeight = new QCheckBox(UiText("Maximal height"));
    CheckBoxImgMaxHeight->setToolTip(UiText("Limit the original images in height"));

    outer->addWidget(limitGroup(UiText(" Thumbnails "), CheckBoxMaxWidth, EditWidth, CheckBoxMaxHeight, EditHeight,
                                CheckBoxFixSize, LabelColour));
    outer->addWidget(limitGroup(UiText(" Original images "), CheckBoxImgMaxWidth, EditMaxOrigWidth,
                                CheckBoxImgMaxHeight, EditMaxOrigHeight, CheckBoxImgFixSize, LabelImgColour));
    return GroupConstraints;
}

QWidget* TFormMain::createButtons() {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 6, 0, 0);
    ButtonGenerate = actionButton(ActionGenerate, column);
    ButtonAbort = new QPushButton(UiText("&Abort"));
    ButtonAbort->setEnabled(false);
    // Only raises a flag. The run goes on until it next checks it, which actionReloadAllExecute
    // does after each file.
    connect(ButtonAbort, &QPushButton::clicked, this, [this] { session_.Process.AbortRequested = true; });
    ButtonSave = actionButton(ActionSave, column);
    ButtonSaveOptions = new QToolButton;
    ButtonSaveOptions->setDefaultAction(ActionSaveOptions);
    ButtonSaveOptions->setArrowType(Qt::DownArrow);
    ButtonOutputOnly = actionButton(ActionOutputOnly, column);

    auto* saveRow = new QHBoxLayout;
    saveRow->setSpacing(0);
    saveRow->addWidget(ButtonSave, 1);
    saveRow->addWidget(ButtonSaveOptions);
    // Takes the height of the Save button, so that the two look like one split button.
    ButtonSaveOptions->setFixedHeight(ButtonSave->sizeHint().height());
    ButtonSaveOptions->setFixedWidth(18);

    layout->addWidget(ButtonGenerate);
    layout->addWidget(ButtonAbort);
    layout->addLayout(saveRow);
    layout->addWidget(ButtonOutputOnly);
    layout->addStretch(1);
    return column;
}

QWidget* TFormMain::createFileListTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 4, 0, 0);

    auto* strip = new QHBoxLayout;
    auto* down = new QToolButton;
    down->setDefaultAction(ActionMoveDown);
    down->setArrowType(Qt::DownArrow);
    auto* up = new QToolButton;
    up->setDefaultAction(ActionMoveUp);
    up->setArrowType(Qt::UpArrow);
    CheckBoxIgnoreInactive = new QCheckBox(UiText("&Ignore inactive thumbs when moving images"));
    connect(CheckBoxIgnoreInactive, &QCheckBox::toggled, this, [this](bool ignore) {
        // Kept in two places that are read separately: the move actions use the settings, the
        // wheel in the grid asks the preferences through the IgnoreInactive callback. Writing only
        // one would make them disagree.
        session_.Settings.IgnoreInactive = ignore;
        session_.Preferences->IgnoreInactive = ignore;
    });
    auto* note = new QLabel(UiText("Space toggles an image on/off"));
    note->setForegroundRole(QPalette::PlaceholderText);
    ButtonShowDates = new QPushButton(QStringLiteral("»"));
    ButtonShowDates->setFixedWidth(28);
    connect(ButtonShowDates, &QPushButton::clicked, this,
            [this] { FileGrid->SetShowDateColumns(!FileGrid->ShowDateColumns()); });
    strip->addWidget(down);
    strip->addWidget(up);
    strip->addWidget(CheckBoxIgnoreInactive);
    strip->addSpacing(12);
    strip->addWidget(note);
    strip->addStretch(1);
    strip->addWidget(ButtonShowDates);
    layout->addLayout(strip);

    FileGrid = new TFileGrid(session_.List);
    // A callback rather than a copied value, so the grid sees a change of the option at once.
    FileGrid->IgnoreInactive = [this] { return session_.Preferences->IgnoreInactive; };
    connect(FileGrid, &TFileGrid::ViewRequested, this, &TFormMain::actionViewExecute);
    connect(FileGrid, &QAbstractItemView::doubleClicked, this, &TFormMain::actionViewExecute);
    // The grid only asks for the move; going through the action means that a request made while
    // the action is disabled does nothing.
    connect(FileGrid, &TFileGrid::MoveUpRequested, ActionMoveUp, &QAction::trigger);
    connect(FileGrid, &TFileGrid::MoveDownRequested, ActionMoveDown, &QAction::trigger);
    // The position comes in coordinates of the grid's viewport, below the header, so the viewport
    // has to convert it to the screen.
    connect(FileGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuFiles->popup(FileGrid->viewport()->mapToGlobal(at)); });
    layout->addWidget(FileGrid, 1);
    return tab;
}

// The text field is itself the tab page, so TabSheetHTML and MemoHTML point to the same widget.
QWidget* TFormMain::createHtmlTab() {
    MemoHTML = new QPlainTextEdit;
    MemoHTML->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoHTML->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoHTML->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoHTML->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return MemoHTML;
}

QWidget* TFormMain::createRightPanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QFrame;
    strip->setFrameShape(QFrame::Panel);
    strip->setFrameShadow(QFrame::Raised);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 4, 6, 4);
    CheckBoxHideInactive = new QCheckBox(UiText("Hide inactive"));
    // The click runs through the action: its toggled signal calls actionHideinactiveExecute, which
    // sets this box again. That does not loop, because setChecked emits no clicked signal.
    connect(CheckBoxHideInactive, &QCheckBox::clicked, ActionHideinactive, &QAction::setChecked);
    stripLayout->addWidget(CheckBoxHideInactive);
    ThumbColumn = new TThumbColumn(session_.List);
    ThumbColumn->OnTileDoubleClick = [this](TThumb&) { actionViewExecute(); };
    layout->addWidget(strip);
    layout->addWidget(ThumbColumn, 1);
    panel->setMinimumWidth(60);
    return panel;
}

void TFormMain::connectList() {
    TThumbScrollBox& list = session_.List;
    list.OnThumbClick = [this](TThumb& entry) {
        // A click on a tile brings the file list forward first, so that the row selected next is
        // in view.
        if (PageControl->currentWidget() != TabSheetFileList) PageControl->setCurrentWidget(TabSheetFileList);
        FileGrid->SelectEntryRow(entry);
        FileGrid->setFocus();
    };
    list.OnThumbChange = [this](TThumb& entry) {
        const int row = FileGrid->FindRow(entry.Filename());
        // FindRow gives -1 for a name no row shows, and row 0 is the header, so only rows from 1
        // are filled.
        if (row > 0) FileGrid->FillRow(entry, row);
        ThumbColumn->RepaintTile(entry);
        // While inactive images are hidden, a change of one entry's state can add or remove a
        // tile, so the tiles are placed anew.
        if (session_.List.HideInactive()) session_.List.Arrange();
        htmlFollowsList();
    };
    // The grid moves along with the image being saved.
    list.OnThumbSave = [this](TThumb& entry) { FileGrid->SelectEntryRow(entry); };
    list.OnListChange = [this] {
        // Grid and tiles follow at once, while the HTML text is only marked as due and rebuilt
        // later.
        FileGrid->SyncWithList();
        ThumbColumn->SyncWithList();
        htmlFollowsList();
    };
}

// Constraint controls -------------------------------------------------------

void TFormMain::connectConstraintControls() {
    WorkingSettings& s = session_.Settings;
    // The lambda keeps a reference to the setting, not a copy. It lies in the session, which
    // outlives the edits because the destructor deletes the splitter first. The text is stored
    // unchecked, so a field may hold something that is no number.
    const auto bindEdit = [](QLineEdit* edit, LimitSetting& setting) {
        QObject::connect(edit, &QLineEdit::textChanged, edit,
                         [&setting](const QString& text) { setting.Value = ToStdString(text); });
    };
    bindEdit(EditWidth, s.ThumbWidth);
    bindEdit(EditHeight, s.ThumbHeight);
    bindEdit(EditMaxOrigWidth, s.OrigWidth);
    bindEdit(EditMaxOrigHeight, s.OrigHeight);

    connect(CheckBoxMaxWidth, &QCheckBox::clicked, this,
            [this] { applyLimitSwitch(CheckBoxMaxWidth, CheckBoxMaxHeight, true); });
    connect(CheckBoxMaxHeight, &QCheckBox::clicked, this,
            [this] { applyLimitSwitch(CheckBoxMaxHeight, CheckBoxMaxWidth, true); });
    // Both limits of the originals may be off, which leaves their size alone; for thumbnails the
    // true above keeps at least one on.
    connect(CheckBoxImgMaxWidth, &QCheckBox::clicked, this,
            [this] { applyLimitSwitch(CheckBoxImgMaxWidth, CheckBoxImgMaxHeight, false); });
    connect(CheckBoxImgMaxHeight, &QCheckBox::clicked, this,
            [this] { applyLimitSwitch(CheckBoxImgMaxHeight, CheckBoxImgMaxWidth, false); });

    // The stored switch follows a click whether or not the box is offered.
    connect(CheckBoxFixSize, &QCheckBox::clicked, this, [this](bool checked) {
        session_.Settings.ThumbFixSize = checked;
        session_.Preferences->ThumbFixSize = checked;
        checkColourVisibility();
    });
    connect(CheckBoxImgFixSize, &QCheckBox::clicked, this, [this](bool checked) {
        session_.Settings.ImgFixSize = checked;
        session_.Preferences->ImgFixSize = checked;
        checkColourVisibility();
    });
    connect(LabelColour, &TClickLabel::Clicked, this,
            [this](Qt::MouseButton button) { colourClicked(LabelColour, button); });
    connect(LabelImgColour, &TClickLabel::Clicked, this,
            [this](Qt::MouseButton button) { colourClicked(LabelImgColour, button); });
}

void TFormMain::applyLimitSwitch(QCheckBox* clicked, QCheckBox* other, bool keepOneOn) {
    // Switching off the width while the height is already off turns the height on. setChecked
    // emits no clicked signal, so this function is not entered again.
    if (keepOneOn && !clicked->isChecked() && !other->isChecked()) other->setChecked(true);
    WorkingSettings& s = session_.Settings;
    // All four switches are copied, not just the clicked one, because the line above may have
    // changed the other box.
    s.ThumbWidth.Enabled = CheckBoxMaxWidth->isChecked();
    s.ThumbHeight.Enabled = CheckBoxMaxHeight->isChecked();
    s.OrigWidth.Enabled = CheckBoxImgMaxWidth->isChecked();
    s.OrigHeight.Enabled = CheckBoxImgMaxHeight->isChecked();
    // Has to come before the focus is set below, since a disabled edit cannot take it.
    updateLimitEdits();
    if (clicked->isChecked()) {
        const std::pair<QCheckBox*, QLineEdit*> pairs[] = {{CheckBoxMaxWidth, EditWidth},
                                                           {CheckBoxMaxHeight, EditHeight},
                                                           {CheckBoxImgMaxWidth, EditMaxOrigWidth},
                                                           {CheckBoxImgMaxHeight, EditMaxOrigHeight}};
        for (const auto& [box, edit] : pairs)
            if (box == clicked) edit->setFocus();
    }
    checkColourVisibility();
}

void TFormMain::updateLimitEdits() {
    EditWidth->setEnabled(CheckBoxMaxWidth->isChecked());
    EditHeight->setEnabled(CheckBoxMaxHeight->isChecked());
    EditMaxOrigWidth->setEnabled(CheckBoxImgMaxWidth->isChecked());
    EditMaxOrigHeight->setEnabled(CheckBoxImgMaxHeight->isChecked());
}

void TFormMain::checkColourVisibility() {
    WorkingSettings& s = session_.Settings;
    // Whether the fix boxes are offered follows from the limits, so it is worked out anew before
    // anything is shown.
    s.UpdateFixSizeOffers();
    CheckBoxFixSize->setVisible(s.ThumbFixSizeOffered);
    CheckBoxImgFixSize->setVisible(s.ImgFixSizeOffered);
    // The strip colour matters only with a fixed size, so its label needs both the offer and the
    // check mark. isChecked() is used because a hidden box keeps its mark.
    LabelColour->setVisible(s.ThumbFixSizeOffered && CheckBoxFixSize->isChecked());
    LabelImgColour->setVisible(s.ImgFixSizeOffered && CheckBoxImgFixSize->isChecked());
}

// Shows the colour and also makes it the working setting. It leaves the preferences alone, so
// loading the controls at start-up stores nothing; storeColours does that after a user's choice.
void TFormMain::showColour(TClickLabel* label, Colour colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, qColour(colour));
    // Dark colours up to a brightness of 128 get white text and lighter ones black, so the caption
    // stays readable.
    palette.setColor(QPalette::WindowText, ColourBrightness(colour) <= 128 ? Qt::white : Qt::black);
    label->setPalette(palette);
    if (label == LabelColour)
        session_.Settings.ThumbFixSizeColour = colour;
    else
        session_.Settings.ImgFixSizeColour = colour;
}

void TFormMain::storeColours() {
    // The preferences hold the colours as hex text, the settings as numbers.
    session_.Preferences->ThumbFixSizeColour = ColourToHex(session_.Settings.ThumbFixSizeColour);
    session_.Preferences->ImgFixSizeColour = ColourToHex(session_.Settings.ImgFixSizeColour);
}

void TFormMain::colourClicked(TClickLabel* label, Qt::MouseButton button) {
    // Written for both labels: whichever was clicked, other is its counterpart.
    TClickLabel* other = label == LabelColour ? LabelImgColour : LabelColour;
    if (button == Qt::LeftButton) {
        const QColor chosen = QColorDialog::getColor(label->palette().color(QPalette::Window), this);
        // The colour dialog returns an invalid colour when it is cancelled; nothing is changed or
        // stored then.
        if (!chosen.isValid()) return;
        showColour(label, colourOf(chosen));
    } else if (button == Qt::RightButton) {
        // A right click takes over the colour of the other label, which makes sense only while
        // both are on show.
        if (!label->isVisible() || !other->isVisible()) return;
        showColour(label, colourOf(other->palette().color(QPalette::Window)));
        showColour(other, colourOf(other->palette().color(QPalette::Window)));
    } else {
        return;
    }
    storeColours();
}

// Save options ----------------------------------------------------------------

void TFormMain::saveOptionClicked(int option) {
    // Qt has already flipped the clicked entry's mark by itself. The settings decide what is
    // really on, and the refresh sets all three marks from them.
    ClickSaveOption(session_.Settings, *session_.Preferences, static_cast<SaveOption>(option));
    refreshSaveOptions();
}

void TFormMain::refreshSaveOptions() {
    const WorkingSettings& s = session_.Settings;
    MenuOnlyOriginals->setChecked(s.MenuOnlyOriginals);
    MenuOnlyThumbs->setChecked(s.MenuOnlyThumbs);
    MenuSlideshow->setChecked(s.MenuSlideshow);
    // The captions' mnemonic marks mean nothing on a label.
    LabelSaveOptions->setText(ToQString(SaveOptionsLabel(s)).remove(QLatin1Char('&')));
}

void TFormMain::openSaveOptions(QWidget* below) {
    // Opens at the lower left corner of the widget and returns at once; the choice arrives later
    // through the entries' triggered signals.
    PopupMenuSaveOptions->popup(below->mapToGlobal(QPoint(0, below->height())));
}

// Start-up ------------------------------------------------------------------

void TFormMain::loadControlsFromSettings() {
    const WorkingSettings& s = session_.Settings;
    // s refers to the live settings. Setting the text emits textChanged, which writes the same
    // text back, so nothing is lost on the way.
    EditDir->setText(ToQString(s.Directory));
    const std::pair<QCheckBox*, QLineEdit*> pairs[] = {{CheckBoxMaxWidth, EditWidth},
                                                       {CheckBoxMaxHeight, EditHeight},
                                                       {CheckBoxImgMaxWidth, EditMaxOrigWidth},
                                                       {CheckBoxImgMaxHeight, EditMaxOrigHeight}};
    // Runs parallel to pairs: both lists must keep the order thumbnail width, thumbnail height,
    // original width, original height, and the loop's 4 must match their length.
    const LimitSetting* limits[] = {&s.ThumbWidth, &s.ThumbHeight, &s.OrigWidth, &s.OrigHeight};
    for (std::size_t i = 0; i < 4; ++i) {
        pairs[i].first->setChecked(limits[i]->Enabled);
        pairs[i].second->setText(ToQString(limits[i]->Value));
    }
    updateLimitEdits();
    CheckBoxFixSize->setChecked(s.ThumbFixSize);
    CheckBoxImgFixSize->setChecked(s.ImgFixSize);
    showColour(LabelColour, s.ThumbFixSizeColour);
    showColour(LabelImgColour, s.ImgFixSizeColour);
    // Comes after the fix boxes are set, because the colour labels depend on their check marks.
    checkColourVisibility();
    CheckBoxIgnoreInactive->setChecked(s.IgnoreInactive);
    refreshSaveOptions();
}

// kavel:: is needed to reach the free function, as the plain name would mean this member. The
// controls are loaded once more because the constructor filled them before the arguments were
// read.
StartUpResult TFormMain::StartUp(const std::vector<std::string>& arguments) {
    const StartUpResult result = kavel::StartUp(session_, arguments);
    // Posted rather than called, so the batch run begins from the event loop after this function
    // has returned its result. Qt deletes the event once it is delivered. A faulty command line
    // starts no batch.
    if (result.BatchStart && !result.CommandLineError)
        QCoreApplication::postEvent(this, new BatchStartEvent(result.BatchSave));
    LabelBatchMode->setVisible(result.ShowBatchHint);
    loadControlsFromSettings();
    if (result.Minimise) Minimise();
    translateComposedTexts();
    return result;
}

// Texts put together at run time, which the window translation cannot take
// apart again.
void TFormMain::translateComposedTexts() {
    const QString outputOnlyHint = UiText(
        "This only creates HTML code and files without touching the images.\r\nThis is practical when you only "
        "changed the HTML templates.");
    // The text is written with CR LF breaks, which is the form its translation is looked up by;
    // they are turned into line feeds only for display.
    ActionOutputOnly->setToolTip(QString(outputOnlyHint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    MenuOnlyOriginals->setText(ToQString(SaveOptionCaption(SaveOption::OnlyOriginals)));
    MenuOnlyThumbs->setText(ToQString(SaveOptionCaption(SaveOption::OnlyThumbs)));
    MenuSlideshow->setText(ToQString(SaveOptionCaption(SaveOption::Slideshow)));
    // The label below the buttons is put together from the settings, so it has to be made anew in
    // the current language too.
    refreshSaveOptions();
}

// Languages, help and about -------------------------------------------------

void TFormMain::BuildLanguagesMenu() {
    const std::vector<std::string> codes = kavel::MenuLanguages(CatalogDirectory());
    // With one language or none there is nothing to choose, and the menu stays disabled.
    if (codes.size() <= 1) return;
    MenuLanguages->setEnabled(true);
    // Deletes the old entries, so that calling this again does not list the languages twice.
    MenuLanguages->clear();
    for (const std::string& code : codes) {
        QAction* item = MenuLanguages->addAction(ToQString(LanguageMenuCaption(code, LanguageDisplayName(code))));
        // The entry itself is passed on, and ChooseLanguage recognises the language by its
        // caption; a caption changed here would have to be understood there.
        connect(item, &QAction::triggered, this, [this, item] { ChooseLanguage(item); });
    }
}

void TFormMain::ChooseLanguage(QAction* item) {
    // Runs before the language changes, while the window still shows its texts in the old one.
    RememberWindowTexts(this);
    if (kavel::ChooseLanguage(ToStdString(item->text()), *session_.Preferences, CatalogDirectory())) {
        // A status put together in the old language has no source to translate from.
        SetStatus(std::string());
        TranslateWindow(this);
    }
    setWindowTitle(ToQString(LongTitle()));
}

void TFormMain::actionHelpExecute() {
    const std::string page = HelpPagePath(ProgramDirectory());
    // The file is checked first, so a missing page gives the program's own message. A desktop that
    // cannot open the page ends in the same message.
    const bool opened =
        QFileInfo(ToQString(page)).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(page)));
    if (!opened)
        Ask(FormatText(Translate("Failed to open %s"), {page}), Translate("Failure"), DialogButtons::OK,
            DialogIcon::None, DialogAnswer::OK);
}

void TFormMain::actionAboutExecute() {
    TFormAbout about(this);
    about.exec();
}

bool TFormMain::event(QEvent* event) {
    if (event->type() == BatchStartEvent::Kind()) {
        // Runs inside the event handler, so event() does not return until the batch run is over.
        runBatch(static_cast<BatchStartEvent*>(event)->Save);
        return true;
    }
    return QMainWindow::event(event);
}

void TFormMain::runBatch(bool save) {
    fitTileColumn();
    // The batch run gets the same saveRun as the Save button, so both switch tabs and save in the
    // same way. Its outcome is kept in batchSucceeded_.
    batchSucceeded_ = BatchRun(session_, save, [this](Session&) { return saveRun(); });
}

// Actions -------------------------------------------------------------------

void TFormMain::fitTileColumn() {
    const LimitSetting& width = session_.Settings.ThumbWidth;
    if (!width.Enabled) return;
    // Text that is no number counts as 160. Zero and negative widths leave the window as it is.
    const int thumbWidth = TryStrToInt(width.Value).value_or(160);
    if (thumbWidth <= 0) return;
    const int columnWidth = thumbWidth + kTileColumnMargin;
    const int leftWidth = PanelLeft->width();
    const int frame = this->width() - Splitter->width();
    // With a left side of 600, a handle of 5, a thumbnail width of 160 and no frame, the window
    // becomes 600 + 5 + 200 = 805 wide. The left side keeps its width unless the window's minimum
    // forces more.
    resize(std::max(minimumWidth(), leftWidth + Splitter->handleWidth() + columnWidth + frame), height());
    // Uses the splitter's width after the resize: 805 - 5 - 200 leaves 600 for the left side.
    Splitter->setSizes({Splitter->width() - Splitter->handleWidth() - columnWidth, columnWidth});
}

void TFormMain::actionGenerateExecute() {
    // A run processes events, so a request can arrive while one is going on; a second run on the
    // same list must not start then.
    if (busy_) return;
    fitTileColumn();
    try {
        Generate(session_);
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
    // A new list shows every tile again.
    if (!session_.List.HideInactive() && ActionHideinactive->isChecked()) {
        // Unchecking would otherwise call actionHideinactiveExecute and arrange the list again,
        // although the list has already stopped hiding. With the signal blocked, the check box has
        // to be cleared by hand.
        const QSignalBlocker blocker(ActionHideinactive);
        ActionHideinactive->setChecked(false);
        CheckBoxHideInactive->setChecked(false);
    }
}

bool TFormMain::saveRun() {
    // The list comes forward first, because the grid selects each entry as the run reports it
    // through OnThumbSave.
    PageControl->setCurrentWidget(TabSheetFileList);
    const bool saved = ActionSaveExecute(session_);
    // The HTML text is shown only when the save succeeded and an index page belongs to it, so not
    // when just the originals were saved. Changing the tab makes pageChanged rebuild the text.
    if (saved && session_.Preferences->CreateIndex && !session_.Settings.MenuOnlyOriginals) {
        PageControl->setCurrentWidget(TabSheetHTML);
        MemoHTML->setFocus();
    }
    return saved;
}

void TFormMain::actionSaveExecute() {
    if (busy_) return;
    try {
        saveRun();
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
}

void TFormMain::actionOutputOnlyExecute() {
    if (busy_) return;
    // Raised just before the ordinary save, which tells from it that only the HTML is wanted. The
    // busy test stands before it, so that a refused request leaves no flag behind.
    session_.Flags.OutputOnlyRequest = true;
    actionSaveExecute();
}

void TFormMain::actionViewExecute() { ActionViewExecute(session_.List, *session_.Preferences, session_.Ui); }

void TFormMain::actionReloadExecute() {
    TThumb* entry = session_.List.CurrentEntry();
    if (!entry || busy_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        entry->Reload();
        session_.List.Arrange();
    } catch (const std::exception& error) {
        // Restored before the message, so that the box does not appear under a waiting pointer.
        QApplication::restoreOverrideCursor();
        ShowError(error.what());
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TFormMain::actionReloadAllExecute() {
    if (busy_) return;
    TThumbScrollBox& list = session_.List;
    // Set for the whole loop, as events are processed in it: the user can press Abort but cannot
    // change the list.
    SetBusy(true);
    session_.Process.AbortRequested = false;
    // Only the total for the progress display; the loop asks for the present count each time.
    const int count = list.Count();
    try {
        for (int i = 0; i < list.Count(); ++i) {
            TThumb& entry = list.Items(i);
            // Just the files written since they were last read are loaded again; the others are
            // only stepped through.
            if (entry.FileLastWriteTime < entry.LastWriteTimeOnDisk()) {
                entry.Reload();
                list.Arrange();
            }
            list.MakeCurrent(entry.Filename());
            FileGrid->SelectEntryRow(entry);
            // Paced so that the user can follow which file is looked at.
            QEventLoop pause;
            QTimer::singleShot(kReloadPauseMilliseconds, &pause, &QEventLoop::quit);
            // User input is held back during the pause and delivered by ProcessEvents below, so a
            // click on Abort is seen by the test that follows it, before the next file.
            pause.exec(QEventLoop::ExcludeUserInputEvents);
            SetProgress(i + 1, count, ProgressText(i + 1, count));
            ProcessEvents();
            if (session_.Process.AbortRequested) break;
        }
    } catch (const std::exception& error) {
        // Ends the busy state before the message, which restores the pointer and the controls.
        SetBusy(false);
        ShowError(error.what());
        return;
    }
    SetBusy(false);
}

void TFormMain::actionHideinactiveExecute(bool hide) {
    // Keeps the box in step when the change came from the menu or F3.
    CheckBoxHideInactive->setChecked(hide);
    session_.List.SetHideInactive(hide);
    session_.List.Arrange();
}

void TFormMain::browseForDirectory() {
    const QString chosen = QFileDialog::getExistingDirectory(this, UiText("Browse for base directory"),
                                                             EditDir->text(), QFileDialog::ShowDirsOnly);
    // An empty result means the dialog was cancelled, and the directory stays. A chosen folder
    // reaches the settings through the edit's textChanged.
    if (!chosen.isEmpty()) EditDir->setText(chosen);
}

void TFormMain::pageChanged(int index) {
    // The signal names only the new tab, so the one being left is remembered in previousPage_.
    // Leaving the HTML tab clears the status line.
    if (PageControl->widget(previousPage_) == TabSheetHTML) {
        StatusLine->clear();
        StatusLine->setToolTip(QString());
    }
    previousPage_ = index;
    // With false, a list that yields no page leaves the text that is already there.
    if (PageControl->widget(index) == TabSheetHTML) rebuildHtml(false);
}

// One rebuild for all the changes of one pass of the event loop, and none
// while a run holds the list: the end of the busy state rebuilds then.
void TFormMain::htmlFollowsList() {
    // If 100 entries change in one pass, the first call marks the rebuild and starts the timer,
    // and the other 99 return here. When the tab is hidden nothing is marked, as pageChanged
    // rebuilds once it is shown.
    if (htmlRebuildDue_ || PageControl->currentWidget() != TabSheetHTML) return;
    htmlRebuildDue_ = true;
    if (!busy_) QTimer::singleShot(0, this, &TFormMain::rebuildDueHtml);
}

// The text shown is that of the list as it is now: a list that a new scan
// left empty shows none rather than the previous folder's page.
void TFormMain::rebuildDueHtml() {
    // A run may have begun between the timer's start and this call. The mark is then left
    // standing, and SetBusy starts the timer again when the run ends.
    if (!htmlRebuildDue_ || busy_) return;
    // Cleared before the rebuild, so that a change arriving during it can mark a new one.
    htmlRebuildDue_ = false;
    // The user may have changed tabs in the meantime, and a hidden text needs no rebuild.
    if (PageControl->currentWidget() == TabSheetHTML) rebuildHtml(true);
}

void TFormMain::rebuildHtml(bool clearWhenNothing) {
    try {
        // The result is empty when there is no page to show, which is different from a page
        // without lines.
        const auto lines = BuildIndexPage(session_.List, *session_.Preferences, session_.Flags.CreateEmpty);
        if (!lines) {
            if (clearWhenNothing) MemoHTML->clear();
            return;
        }
        QStringList text;
        for (const std::string& line : *lines) text << ToQString(line);
        // The same text again keeps the reader's place in it.
        const QString page = text.join(QLatin1Char('\n'));
        if (page != MemoHTML->toPlainText()) MemoHTML->setPlainText(page);
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
}

// Editing the photos and their names ---------------------------------------

void TFormMain::createEditingActions() {
    ActionRename = newAction(this, "Rename File", QKeySequence(Qt::Key_F2));
    ActionRotateLeft = newAction(this, "Rotate Left", QKeySequence(Qt::CTRL | Qt::Key_L));
    ActionRotateRight = newAction(this, "Rotate Right", QKeySequence(Qt::CTRL | Qt::Key_R));
    ActionModifyComment = newAction(this, "Modify comment", QKeySequence(Qt::ALT | Qt::Key_C));
    ActionStoreOrder = newAction(this, "Store order and state", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_O),
                                 "This prefixes all file names with a running number");
    ActionRenameToLowerCase = newAction(this, "Convert all file names to lower case");
    ActionRemoveOrder = newAction(this, "Remove ordering and status prefixes");
    ActionCorrectTime = newAction(this, "Correct date/time information");
    // Needs a photo to measure from; SetBusy enables it when a run ends with entries in the list.
    ActionCorrectTime->setEnabled(false);
    // The grid is passed as a function because it does not exist yet: the actions are made before
    // the panels, and FileGrid is set only in createFileListTab.
    Upright = new UprightActions(this, session_.List, [this]() -> TFileGrid& { return *FileGrid; }, *this);
    // In no menu of the bar, only in the file popup: the window itself keeps
    // its shortcut live.
    addAction(ActionModifyComment);

    connect(ActionRename, &QAction::triggered, this, &TFormMain::actionRenameExecute);
    connect(ActionRotateLeft, &QAction::triggered, this, [this] { actionRotateExecute(RotateDirection::Left); });
    connect(ActionRotateRight, &QAction::triggered, this, [this] { actionRotateExecute(RotateDirection::Right); });
    connect(ActionModifyComment, &QAction::triggered, this, &TFormMain::actionModifyCommentExecute);
    // StoreOrder, RenameAllToLowerCase and RemoveOrder share one signature, so renameAll can take
    // any of them and refresh the grid in one place.
    connect(ActionStoreOrder, &QAction::triggered, this, [this] { renameAll(StoreOrder); });
    connect(ActionRenameToLowerCase, &QAction::triggered, this, [this] { renameAll(RenameAllToLowerCase); });
    connect(ActionRemoveOrder, &QAction::triggered, this, [this] { renameAll(RemoveOrder); });
    connect(ActionCorrectTime, &QAction::triggered, this, &TFormMain::actionCorrectTimeExecute);
}

std::string TFormMain::currentRowName() const {
    // Without a current row this asks for row 0, the header, whose name is empty. Callers
    // therefore have to expect an empty name.
    return FileGrid->NameAt(FileGrid->CurrentRow());
}

void TFormMain::actionRotateExecute(RotateDirection direction) {
    if (busy_) return;
    const std::string name = currentRowName();
    try {
        // Lives inside the try block, so an exception destroys it before the handler runs and the
        // error box has a normal pointer. The shape tells an outside program at work from a turn
        // done here.
        const OverrideCursor pointer(RotatesWithProgramme(*session_.Preferences, direction) ? Qt::BusyCursor
                                                                                              : Qt::WaitCursor);
        // A null result means there is no entry to show anew. Grid rows start at 1, so the entry
        // at index 0 fills row 1.
        if (TThumb* entry = RotateEntry(session_.List, *session_.Preferences, name, direction))
            FileGrid->FillRow(*entry, session_.List.IndexOf(*entry) + 1);
    } catch (const std::exception& error) {
        ShowError(TurnFailureText(name, error));
    }
}

void TFormMain::actionRenameExecute() {
    // Row and name are read before the dialog opens, since they identify the photo the dialog was
    // opened for.
    const int row = FileGrid->CurrentRow();
    const std::string name = currentRowName();
    TThumb* entry = name.empty() ? nullptr : session_.List.Find(name);
    if (!entry || busy_) return;
    TFormRename dialog(this);
    dialog.CheckBoxConverter->setChecked(session_.Preferences->ConvertSpacesWhenTyping);
    dialog.SetExpectedExtension(".jpg");
    dialog.SetFileName(name);
    // A refused rename keeps both names as they were and says nothing.
    if (dialog.exec() == QDialog::Accepted && entry->RenameFile(dialog.NewName())) FileGrid->FillRow(*entry, row);
    // Remembered even when the dialog was cancelled, as the box is a habit of typing and not part
    // of the rename.
    session_.Preferences->ConvertSpacesWhenTyping = dialog.CheckBoxConverter->isChecked();
}

void TFormMain::renameAll(void (*rename)(TThumbScrollBox&)) {
    if (busy_) return;
    TThumbScrollBox& list = session_.List;
    rename(list);
    // Any name may have changed, so all rows are filled again; the entry at index i stands in row
    // i + 1.
    for (int i = 0; i < list.Count(); ++i) FileGrid->FillRow(list.Items(i), i + 1);
}

// Opened only with a current entry: a bias against no date would move every
// chosen photo by decades.
void TFormMain::actionCorrectTimeExecute() {
    TThumb* current = session_.List.CurrentEntry();
    if (!current || busy_) return;
    TFormCorrectTime dialog(this);
    dialog.ShowEntry(current);
    // The return value is not needed: a cancelled dialog leaves Result() at Cancel, and that is
    // what is passed on below.
    dialog.exec();
    try {
        const OverrideCursor pointer(Qt::WaitCursor);
        const int leftOut = ApplyDateCorrection(session_.List, dialog.Result(), dialog.ResetMode, dialog.Bias);
        // leftOut counts the chosen photos the correction did not apply to; zero leaves the status
        // line as it is.
        if (leftOut > 0) SetStatus(LeftOutStatus(leftOut));
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
}

void TFormMain::actionModifyCommentExecute() {
    TThumb* entry = session_.List.CurrentEntry();
    if (!entry || busy_) return;
    TFormPreferencesEditor editor(this);
    editor.SetOptionChecked(session_.Preferences->CommentsToOriginal);
    editor.SetOptionCaption(Translate("Save comment to original file as well"));
    editor.SetMultiLine(true);
    editor.SetTitle(CommentEditorTitle(entry->Filename()));
    editor.SetNote(CommentEditorNote(entry->Comment()));
    // The editor works on an editable form of the comment, and FinishCommentEdit receives the text
    // it gives back.
    editor.SetPlainText(CommentForEditing(entry->Comment()));
    const bool accepted = editor.Execute();
    try {
        // Called after a cancel too, with accepted telling the two cases apart, so the decision
        // what to store is made in one place.
        FinishCommentEdit(*entry, *session_.Preferences, {accepted, editor.GetPlainText(), editor.OptionChecked()});
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
}

// Closing and dropped files ------------------------------------------------

void TFormMain::closeEvent(QCloseEvent* event) {
    // The scan and the save run hold the list while they process events;
    // closing then asks them to stop instead.
    if (busy_) {
        // The run ends at its next check of the flag; the window stays open, and the user has to
        // close it again.
        session_.Process.AbortRequested = true;
        event->ignore();
        return;
    }
    // The question appears only when there is something to lose: images in the list, not yet
    // saved, and no run that was aborted.
    if (!session_.Process.ThumbsSaved && !session_.Flags.RunAborted && session_.List.Count() > 0) {
        const DialogAnswer answer = Ask(Translate("Do you want to save the thumbnails?"), Translate("Confirmation"),
                                        DialogButtons::YesNoCancel, DialogIcon::Question, DialogAnswer::Yes);
        if (answer == DialogAnswer::Cancel) {
            event->ignore();
            return;
        }
        if (answer == DialogAnswer::Yes) actionSaveExecute();
    }
    event->accept();
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
    // Only the first item dragged is looked at, and only a local file or folder is accepted; a web
    // address is refused.
    if (!busy_ && event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty() &&
        event->mimeData()->urls().front().isLocalFile())
        event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Tested again because a run may have started since the drag entered the window.
    if (busy_ || urls.isEmpty() || !urls.front().isLocalFile()) return;
    // A dropped folder is used as it is, while a file stands for the folder it lies in:
    // /photos/a.jpg gives /photos/.
    const QFileInfo dropped(urls.front().toLocalFile());
    if (dropped.isDir())
        EditDir->setText(dropped.filePath());
    else
        EditDir->setText(ToQString(withTrailingSlash(ToStdString(dropped.absolutePath()))));
    event->acceptProposedAction();
    raise();
    activateWindow();
    // The desktop's drag ends before the scan starts.
    QTimer::singleShot(0, this, &TFormMain::generateAfterDrop);
}

void TFormMain::generateAfterDrop() {
    // Called from a timer, so the state may differ from what it was at the drop.
    if (busy_) return;
    if (!session_.Process.ThumbsSaved) {
        const DialogAnswer answer = Ask(Translate("Do you want to save the thumbnails?"), Translate("Confirmation"),
                                        DialogButtons::YesNoCancel, DialogIcon::Question, DialogAnswer::Yes);
        // Cancel keeps the present list, but the directory field already shows the dropped folder.
        if (answer == DialogAnswer::Cancel) return;
        if (answer == DialogAnswer::Yes) actionSaveExecute();
    }
    actionGenerateExecute();
}

void TFormMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Qt sends this event when the language changes; the composed texts need it because
    // translating the window does not cover them.
    if (event->type() == QEvent::LanguageChange) translateComposedTexts();
    // An empty directory field is filled with the working directory when the window becomes
    // active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && EditDir->text().isEmpty())
        EditDir->setText(QDir::currentPath());
}

// Keys reach the window before its controls.
bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    // Looked at before the tests below, as the dialogs are windows of their own and would be
    // sorted out there. The event itself is still passed on.
    if (event->type() == QEvent::Hide) dialogHidden(watched);
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QMainWindow::eventFilter(watched, event);
    auto* receiver = qobject_cast<QWidget*>(watched);
    // Dialogs have their own window, so their keys are left alone.
    if (!receiver || receiver->window() != this)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::ShortcutOverride) {
        // In the HTML text, Ctrl+A selects the text rather than all images.
        if (receiver == MemoHTML && key->matches(QKeySequence::SelectAll)) {
            // An accepted override tells Qt to deliver the key to the text field as an ordinary
            // key press instead of running the shortcut of Select All.
            event->accept();
            return true;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    // True stops the key here; otherwise it goes on to the control that has the focus.
    return keyFirst(receiver, key) || QMainWindow::eventFilter(watched, event);
}

// A modal dialog of this window, or of one of its dialogs, that goes hands
// the keys back to the window it was opened from, whose focus is where it
// was. Without a window manager nobody else does, and no window would take
// a key or a shortcut until a click. A minimised batch window stays down.
void TFormMain::dialogHidden(QObject* watched) {
    auto* dialog = qobject_cast<QDialog*>(watched);
    // Other hidden widgets, and dialogs without an owner, have no window to hand the keys back to.
    if (!dialog || !dialog->isModal() || !dialog->parentWidget()) return;
    QWidget* opener = dialog->parentWidget()->window();
    // Walks up the chain of owners, so a message box opened by the rename dialog counts as
    // belonging to this window. The focus goes to the direct opener, not to the main window.
    for (QWidget* owner = opener; owner; owner = owner->parentWidget())
        if (owner == this) {
            if (opener->isVisible() && !opener->isMinimized()) opener->activateWindow();
            return;
        }
}

bool TFormMain::keyFirst(QWidget* receiver, QKeyEvent* key) {
    // Keys on the number pad carry an extra modifier; masking it makes that Enter count as pressed
    // without modifiers.
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier &&
        receiver == EditDir) {
        if (ActionGenerate->isEnabled()) ActionGenerate->trigger();
        // Swallowed even while Generate is disabled, so Enter in the directory field does nothing
        // else.
        return true;
    }
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && PageControl->currentWidget() == TabSheetFileList &&
        receiver != FileGrid && PageControl->isEnabled()) {
        // The first arrow press outside the grid only moves the focus there; the row changes from
        // the next press on.
        FileGrid->setFocus();
        return true;
    }
    return false;
}

// What the actions need from the window ------------------------------------

DialogAnswer TFormMain::Ask(const std::string& text, const std::string& caption, DialogButtons buttons,
                            DialogIcon icon, DialogAnswer defaultAnswer) {
    QMessageBox box(messageIcon(icon), ToQString(caption), lineBreaks(text), standardButtons(buttons), this);
    // Enter gives this answer. It should be one of the buttons the box was given, as Qt ignores a
    // default button that is not in the box.
    box.setDefaultButton(standardButton(defaultAnswer));
    TranslateWindow(&box);
    // The buttons are needed again to find the answer for a box closed without one.
    return answerOf(box.exec(), buttons);
}

void TFormMain::ShowError(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kavel"), lineBreaks(message), QMessageBox::Ok, this);
    TranslateWindow(&box);
    box.exec();
}

void TFormMain::SetStatus(const std::string& text) {
    // One line in the status bar; the whole text in its hint.
    QString shown = ToQString(text);
    // "A", an empty line, "B", then "C" on the next line shows as "A  B C": paragraphs stay apart
    // by two spaces, lines by one.
    shown.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("  "));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    StatusLine->setText(shown);
    StatusLine->setToolTip(lineBreaks(text));
}

void TFormMain::SetProgress(int position, int maximum, const std::string& text) {
    ProgressLabel->SetProgress(position, maximum, ToQString(text));
}

std::string TFormMain::Title() const { return ToStdString(windowTitle()); }

void TFormMain::SetTitle(const std::string& title) { setWindowTitle(ToQString(title)); }

void TFormMain::SetBusy(bool busy) {
    // Asking for the present state again does nothing. This keeps the calls that set and restore
    // the pointer in pairs, since Qt stacks them.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    // Everything that could start another run or change the list while one
    // runs and processes events.
    for (QAction* action : {ActionSave, ActionSaveOptions, ActionGenerate, ActionOutputOnly, ActionReload,
                            ActionReloadAll, ActionRemoveActiveImages, ActionSelectAll, ActionToggleSelect,
                            ActionMoveUp, ActionMoveDown, ActionHideinactive, ActionPreferences, ActionRename,
                            ActionRotateLeft, ActionRotateRight, Upright->ActionTurnUpright,
                            Upright->ActionTurnAllUpright, ActionModifyComment, ActionStoreOrder,
                            ActionRenameToLowerCase, ActionRemoveOrder})
        action->setEnabled(!busy);
    // Handled apart from the others, because it also needs at least one entry.
    ActionCorrectTime->setEnabled(!busy && session_.List.Count() > 0);
    LabelSaveOptions->setVisible(!busy);
    ButtonAbort->setEnabled(busy);
    // The controls around it are about to be disabled, so the focus moves to the one button that
    // still works.
    if (busy) ButtonAbort->setFocus();
    // Clears the figures of the previous run before the label is shown.
    ProgressLabel->SetProgress(0, 0, QString());
    ProgressLabel->setVisible(busy);
    // Named one by one because the left panel as a whole cannot be disabled: it holds the Abort
    // button.
    for (QWidget* widget : {static_cast<QWidget*>(PageControl), static_cast<QWidget*>(GroupConstraints), PanelRight,
                            static_cast<QWidget*>(EditDir), static_cast<QWidget*>(ButtonBrowse)})
        widget->setEnabled(!busy);
    // Changes to the list during the run only marked the HTML text as due. The timer lets the
    // caller finish before the text is rebuilt.
    if (!busy && htmlRebuildDue_) QTimer::singleShot(0, this, &TFormMain::rebuildDueHtml);
}

// Delivers user input as well, which is how a click on Abort gets through during a run and why the
// handlers test busy_.
void TFormMain::ProcessEvents() { QCoreApplication::processEvents(); }

// Closing takes effect once the handler that asked for it has returned.
void TFormMain::CloseWindow() { QTimer::singleShot(0, this, &QWidget::close); }

void TFormMain::Minimise() { showMinimized(); }

void TFormMain::OpenPreferences() {
    // A scan may open the dialog while the window shows that it is busy.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The dialog works on the live preferences, so there is nothing to copy back after exec().
    TFormPreferences dialog(*session_.Preferences, this);
    dialog.exec();
    // Takes off only the arrow set above, so during a scan the waiting pointer underneath comes
    // back.
    QApplication::restoreOverrideCursor();
    // The slide-show entry mirrors the profile's switch, and the dialog may
    // have made another profile current.
    session_.Settings.MenuSlideshow = session_.Preferences->Slideshow;
    // Brings the check marks and the label below the buttons in line with the value just taken
    // over.
    refreshSaveOptions();
}

}  // namespace kavel

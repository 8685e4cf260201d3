#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

#include "app/StartUp.h"
#include "base/UserInterface.h"
#include "imaging/Rotation.h"
#include "model/Session.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace kavel {

class TClickLabel;
class TFileGrid;
class TProgressLabel;
class TThumbColumn;
class UprightActions;

// The program's main window: the directory and the size limits a scan and a
// save run read, the buttons and menus that start the actions, the file grid
// and the HTML text on two tabs, and the column of tiles. It is the front end
// the actions talk to while it is open.
class TFormMain : public QMainWindow, public UserInterface {
    Q_OBJECT
public:
    explicit TFormMain(std::unique_ptr<TPreferences> preferences, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Reads the command line into the session and the controls, and posts
    // itself the batch start when a directory was given.
    StartUpResult StartUp(const std::vector<std::string>& arguments);
    Session& session() { return session_; }
    // The batch run did what was asked: false when none ran.
    bool BatchSucceeded() const { return batchSucceeded_; }
    bool Busy() const { return busy_; }

    DialogAnswer Ask(const std::string& text, const std::string& caption, DialogButtons buttons, DialogIcon icon,
                     DialogAnswer defaultAnswer) override;
    void ShowError(const std::string& message) override;
    void SetStatus(const std::string& text) override;
    void SetProgress(int position, int maximum, const std::string& text) override;
    std::string Title() const override;
    void SetTitle(const std::string& title) override;
    void SetBusy(bool busy) override;
    void ProcessEvents() override;
    void CloseWindow() override;
    void Minimise() override;
    void OpenPreferences() override;

    // The languages menu: one item per catalog and English, or disabled
    // when there is nothing to choose.
    void BuildLanguagesMenu();
    void ChooseLanguage(QAction* item);

    // Actions shown in menus, buttons and shortcuts.
    QAction* ActionGenerate;
    QAction* ActionSave;
    QAction* ActionOutputOnly;
    QAction* ActionSaveOptions;
    QAction* ActionSelectAll;
    QAction* ActionToggleSelect;
    QAction* ActionView;
    QAction* ActionMoveUp;
    QAction* ActionMoveDown;
    QAction* ActionReload;
    QAction* ActionReloadAll;
    QAction* ActionRemoveActiveImages;
    QAction* ActionHideinactive;
    QAction* ActionPreferences;
    QAction* ActionExit;
    // The edits of the photos themselves and of their names.
    QAction* ActionRename;
    QAction* ActionRotateLeft;
    QAction* ActionRotateRight;
    UprightActions* Upright;
    QAction* ActionModifyComment;
    QAction* ActionStoreOrder;
    QAction* ActionRenameToLowerCase;
    QAction* ActionRemoveOrder;
    QAction* ActionCorrectTime;
    QAction* ActionHelp;
    QAction* ActionAbout;
    QMenu* MenuLanguages;
    QMenu* MenuHelp;

    QLineEdit* EditDir;
    QToolButton* ButtonBrowse;
    QGroupBox* GroupConstraints;
    QCheckBox* CheckBoxMaxWidth;
    QLineEdit* EditWidth;
    QCheckBox* CheckBoxMaxHeight;
    QLineEdit* EditHeight;
    QCheckBox* CheckBoxFixSize;
    TClickLabel* LabelColour;
    QCheckBox* CheckBoxImgMaxWidth;
    QLineEdit* EditMaxOrigWidth;
    QCheckBox* CheckBoxImgMaxHeight;
    QLineEdit* EditMaxOrigHeight;
    QCheckBox* CheckBoxImgFixSize;
    TClickLabel* LabelImgColour;
    QPushButton* ButtonGenerate;
    QPushButton* ButtonAbort;
    QPushButton* ButtonSave;
    QToolButton* ButtonSaveOptions;
    QPushButton* ButtonOutputOnly;
    TProgressLabel* ProgressLabel;
    TClickLabel* LabelSaveOptions;
    QMenu* PopupMenuSaveOptions;
    QAction* MenuOnlyOriginals;
    QAction* MenuOnlyThumbs;
    QAction* MenuSlideshow;
    QTabWidget* PageControl;
    QWidget* TabSheetFileList;
    QWidget* TabSheetHTML;
    QCheckBox* CheckBoxIgnoreInactive;
    QPushButton* ButtonShowDates;
    TFileGrid* FileGrid;
    QMenu* PopupMenuFiles;
    QPlainTextEdit* MemoHTML;
    QWidget* PanelRight;
    QCheckBox* CheckBoxHideInactive;
    TThumbColumn* ThumbColumn;
    QSplitter* Splitter;
    QWidget* PanelLeft;
    TClickLabel* LabelBatchMode;
    QLabel* StatusLine;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createEditingActions();
    void createMenus();
    QWidget* createLeftPanel();
    QWidget* createDirectoryRow();
    QWidget* createConstraints();
    QWidget* createButtons();
    QWidget* createFileListTab();
    QWidget* createHtmlTab();
    QWidget* createRightPanel();
    void connectList();
    void connectConstraintControls();

    void loadControlsFromSettings();
    void applyLimitSwitch(QCheckBox* clicked, QCheckBox* other, bool keepOneOn);
    void updateLimitEdits();
    void checkColourVisibility();
    void showColour(TClickLabel* label, Colour colour);
    void storeColours();
    void colourClicked(TClickLabel* label, Qt::MouseButton button);
    void saveOptionClicked(int option);
    void refreshSaveOptions();
    void openSaveOptions(QWidget* below);

    void actionGenerateExecute();
    void actionSaveExecute();
    void actionOutputOnlyExecute();
    void actionViewExecute();
    void actionReloadExecute();
    void actionReloadAllExecute();
    void actionHideinactiveExecute(bool hide);
    void actionHelpExecute();
    void actionAboutExecute();
    void translateComposedTexts();
    void browseForDirectory();
    void pageChanged(int index);
    // clearWhenNothing: an empty list without CreateEmpty empties the text
    // instead of keeping it.
    void rebuildHtml(bool clearWhenNothing);
    void htmlFollowsList();
    void rebuildDueHtml();
    void runBatch(bool save);
    bool saveRun();
    void fitTileColumn();
    void generateAfterDrop();
    bool keyFirst(QWidget* receiver, QKeyEvent* key);
    void dialogHidden(QObject* watched);

    // The name in the file grid's current row; empty on the header or a blank row.
    std::string currentRowName() const;
    void actionRotateExecute(RotateDirection direction);
    void actionRenameExecute();
    void renameAll(void (*rename)(TThumbScrollBox&));
    void actionCorrectTimeExecute();
    void actionModifyCommentExecute();

    Session session_;
    bool busy_ = false;
    bool batchSucceeded_ = false;
    int previousPage_ = 0;
    bool htmlRebuildDue_ = false;
};

}  // namespace kavel

#pragma once

#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace kavel {

class TClickLabel;
class TPreferences;
class TRadioGroup;
struct CommandSet;

// The preferences dialog. Most fields reach the store only when it closes
// with OK; the profile operations and the code editor change the store at
// once, and Cancel does not take them back.
class TFormPreferences : public QDialog {
    Q_OBJECT
public:
    explicit TFormPreferences(TPreferences& preferences, QWidget* parent = nullptr);

    // Fills every control from the store, in page order.
    void LoadControls();
    // With all, stores every field (on OK); otherwise only the profile's
    // fields that a profile switch must not lose: the template, the slide
    // prefix, the index file name and the between-images count.
    void StoreControls(bool all);

    QTabWidget* PageControl;
    QWidget* TabSheetGeneral;
    QWidget* TabSheetHTML;
    QWidget* TabSheetIMP;
    QWidget* TabSheetQuality;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    // General
    TRadioGroup* RadioGroupSuffix;  // 0 "Prefix", 1 "Suffix"
    QLabel* LabelSuffix;
    QLineEdit* EditSuffix;
    QCheckBox* CheckBoxCreateDir;
    QLineEdit* EditDirectoryName;
    QCheckBox* CheckBoxIndex;
    QCheckBox* CheckBoxIncremental;
    QCheckBox* CheckBoxLowerCase;
    QCheckBox* CheckBoxEXIF2thumb;
    QCheckBox* CheckBoxEXIF2Original;
    QCheckBox* CheckBoxNamesInSlidefiles;
    QCheckBox* CheckBoxHonourOrientation;
    QListWidget* ListBoxProfiles;
    QLineEdit* EditNewProfile;
    QPushButton* ButtonAddProfile;
    QPushButton* ButtonCopyToNew;
    QPushButton* ButtonDeleteProfile;
    TClickLabel* LabelPrefsFile;

    // HTML profile
    QPushButton* ButtonBeforeImg;
    QPushButton* ButtonImg;
    QPushButton* ButtonBetweenImg;
    QPushButton* ButtonAfterImg;
    QLineEdit* EditMidNum;
    QPushButton* ButtonSlidePrev;
    QPushButton* ButtonSlideImg;
    QPushButton* ButtonSlideNext;
    QPushButton* ButtonPrev1;
    QPushButton* ButtonNextLast;
    QPushButton* ButtonFirst;
    QPushButton* ButtonLast;
    QLineEdit* EditSSTemplateFile;
    QToolButton* ButtonSSTemplateFile;
    QPushButton* Button4;
    QPushButton* ButtonBrowseSlideshowfile;
    QLineEdit* EditSlidePrefix;
    QLineEdit* EditIndexFilename;
    QCheckBox* CheckBoxDoubleSizeThumbs;
    QCheckBox* CheckBoxRemoveLocation;

    // Image manipulation programme
    QLineEdit* EditViewPrg;
    QToolButton* ButtonViewPrg;
    QLineEdit* EditViewParam;
    QLineEdit* EditResizePrg;
    QToolButton* ButtonResizePrg;
    QLineEdit* EditResizeParam;
    QLineEdit* EditRLeftPrg;
    QToolButton* ButtonRLeftPrg;
    QLineEdit* EditRLeftParam;
    QCheckBox* CheckBoxUseRotL;
    QLineEdit* EditRRightPrg;
    QToolButton* ButtonRRightPrg;
    QLineEdit* EditRRightParam;
    QCheckBox* CheckBoxUseRotR;
    QPushButton* ButtonResetIrfanView;
    QPushButton* ButtonResetImageMagick;

    // Quality
    TRadioGroup* RGThumbs;  // 0 "Poor", 1 "Resample", 2 "External programme"
    QComboBox* ComboBoxThumbAlg;
    TRadioGroup* RGOriginals;
    QComboBox* ComboBoxOrigAlg;
    QLineEdit* EditJPEGQuality;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createGeneralPage();
    QWidget* createProfileGroup();
    QWidget* createHtmlPage();
    QWidget* createImpPage();
    QWidget* createQualityPage();
    QWidget* createButtons();
    void connectCodeButtons();

    void loadProfileList();
    void selectListEntry(const std::string& name);
    std::string selectedProfile() const;
    void profileClicked();
    bool addProfile();
    void copyProfile();
    void deleteProfile();
    void newProfileNameChanged();

    void suffixChoiceClicked();
    void refillBlankSuffix();
    void namesInSlidefilesClicked(bool checked);
    void chooseTemplate();
    void browseTemplateFolder();
    void chooseProgramme(QLineEdit* field);
    void resetCommands(const std::string& question, const CommandSet& commands);
    void openPreferencesFile();
    void updateAlgorithmLists();

    TPreferences& preferences_;
    // Set while the list is refilled, so that no selection made by the
    // program counts as the user's click.
    bool fillingList_ = false;
};

}  // namespace kavel

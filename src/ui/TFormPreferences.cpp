/*
 * Builds the preferences dialog and moves values between its controls and the preferences object
 * it is given by reference. Construction makes the four tab pages first, then wires the code
 * buttons, then fills the controls through LoadControls; OK takes the opposite way through
 * StoreControls. The HTML page belongs to the current profile, so switching, adding, copying or
 * deleting a profile stores that page before the switch and reloads the controls after it. A flag,
 * fillingList_, keeps changes the code makes to the profile list from being taken for a user's
 * click. The buttons for HTML code bypass this round trip and write their text straight into the
 * preferences.
 */
#include "ui/TFormPreferences.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "base/ProgramDirectory.h"
#include "base/TextFile.h"
#include "i18n/Languages.h"
#include "i18n/FormatText.h"
#include "i18n/NameCollation.h"
#include "imaging/FilterTable.h"
#include "prefs/CommaText.h"
#include "prefs/Preferences.h"
#include "prefs/StrToInt.h"
#include "ui/TClickLabel.h"
#include "ui/TFormInfotext.h"
#include "ui/TFormPreferencesEditor.h"
#include "ui/TRadioGroup.h"
#include "ui/TranslateWindow.h"
#include "ui/UiText.h"

namespace kavel {

// The eight texts of the external programmes, as a reset puts them in.
struct CommandSet {
    // The two command sets below fill these fields by position, as four pairs of programme and
    // parameters: view, resample, rotate left, rotate right. Reordering the fields or putting one
    // in between would silently shift the later texts, since they are all plain strings.
    std::string ViewCommand;
    std::string ViewParam;
    std::string ResampleCommand;
    std::string ResampleParam;
    std::string RotateLeftCommand;
    std::string RotateLeftParam;
    std::string RotateRightCommand;
    std::string RotateRightParam;
};

namespace {

// The dialog opens at this width unless its layout asks for more, as it may with longer translated
// captions: a size hint of 540 opens at 600, one of 700 at 700.
constexpr int kStartWidth = 600;
constexpr int kMinimumWidth = 511;
constexpr int kMinimumHeight = 560;
// deleteProfile compares the selected name with this one exactly and refuses to remove it.
const std::string kDefaultProfile = "default";
// This is appended to ProgramDirectory() without a separator in between, so that directory text
// has to end with one. The same holds for kReadmeFolder further down.
const std::string kExampleTemplate = "help/slideshow_example.html";

// kIrfanViewCommands copies this string while the program's static objects are initialised. Within
// one source file that happens in order of definition, so this constant has to stay above the set
// that uses it.
const std::string kIrfanView = "%PROGRAMFILES%\\IrfanView\\i_view32.exe";
// The placeholders stand unquoted: each one is replaced inside an argument
// that was split off before, so a path with blanks is still one argument.
const CommandSet kIrfanViewCommands{
    kIrfanView, "$$NAME$$ /one",
    kIrfanView, "$$NAME$$ /resample=($$WIDTH$$,$$HEIGHT$$) /convert=$$NAME$$",
    kIrfanView, "$$NAME$$ /rotate_l /convert=$$NAME$$",
    kIrfanView, "$$NAME$$ /rotate_r /convert=$$NAME$$",
};
// ImageMagick reads "%d" and "[...]" in a file name as a frame pattern and
// would write a differently named file; filename:literal keeps names as
// they are. "!" asks for exactly the size given.
const CommandSet kImageMagickCommands{
    "xdg-open", "$$NAME$$",
    "mogrify",  "-define filename:literal=true -resize $$WIDTH$$x$$HEIGHT$$! $$NAME$$",
    "mogrify",  "-define filename:literal=true -rotate -90 $$NAME$$",
    "mogrify",  "-define filename:literal=true -rotate 90 $$NAME$$",
};

// The values a copy takes over from the profile it was made from.
struct ProfileCopy {
    // The members are held by value and not as references into the preferences: copyProfile fills
    // them, then switches the preferences object to the new profile, and only afterwards reads
    // them back.
    std::vector<std::string> HTMLImg;
    std::vector<std::string> HTMLPre;
    std::vector<std::string> HTMLMid;
    std::vector<std::string> HTMLAfter;
    std::string SlideshowPrevFirst;
    std::string SlideshowNextLast;
    std::string SlideshowPrev;
    std::string SlideshowNext;
    // This dialog has no control for this switch, so a copy takes it from the preferences, unlike
    // the template and the double-size switch, which are read from their controls.
    bool Slideshow;
    std::string SlideshowTemplate;
    // A copy of a profile that writes double-size thumbnails for its srcset
    // code is to write them too.
    bool DoubleSizeThumbs;
};

// Codes 0 to 32 count, which are the control characters and the ordinary space. A no-break space
// (160) does not, so a name made of one is not blank here.
bool isControlOrBlank(QChar c) { return c.unicode() <= 32; }

// An empty text counts as blank too, because all_of is true for an empty range. The callers that
// refill a field rely on this.
bool isBlank(const QString& text) { return std::all_of(text.begin(), text.end(), isControlOrBlank); }

// Blanks and control characters go from both ends; other white space stays.
QString trimmed(const QString& text) {
    // Both ends move inwards and stop at the first character that stays. For "  a b " with 6
    // characters, first ends at 2 and last at 5, so 3 characters from position 2 remain: "a b".
    // With nothing but blanks, first runs up to last, the second loop does not start, and the
    // result is empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isControlOrBlank(text[first])) ++first;
    while (last > first && isControlOrBlank(text[last - 1])) --last;
    return text.mid(first, last - first);
}

std::vector<std::string> sortedNames(std::vector<std::string> names) {
    // One collation object serves the whole sort, so it is not set up again for each comparison.
    const NameCollation collation;
    std::sort(names.begin(), names.end(), [&collation](const std::string& a, const std::string& b) {
        // Names the collation calls equal are ordered by their bytes. Without this second key,
        // identical names could end up apart with a merely equivalent one between them, and the
        // unique step below, which looks at neighbours only, would leave a duplicate in the list.
        const int order = collation.Compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    // Exact duplicates go, so "b", "a", "b" becomes "a", "b". Names that differ in their bytes
    // both stay, even when the collation treats them as equal.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string exampleTemplate() { return ProgramDirectory() + kExampleTemplate; }

// The information files lie with the help pages and go with the language in
// use: "readme-de.txt" for German, "readme.txt" for English and when no
// translation is active.
const std::string kReadmeFolder = "help/";

std::string readmeName() { return ProgramDirectory() + kReadmeFolder + "readme" + LanguageFileSuffix() + ".txt"; }

// A failure to read is turned into an empty result, so that a caller with a second file to try can
// go on instead of handling an exception.
std::optional<std::string> readIfPossible(const std::string& path) {
    try {
        return ReadWholeFile(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool confirmed(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Question, UiText("Confirmation"), ToQString(text), QMessageBox::Yes | QMessageBox::No,
                    parent);
    // The texts are translated before exec, which does not return until the box is closed.
    TranslateWindow(&box);
    // An answer other than Yes, including closing the box, counts as a refusal, so what the caller
    // asked about is not done.
    return box.exec() == QMessageBox::Yes;
}

void showError(QWidget* parent, const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kavel"), ToQString(message), QMessageBox::Ok, parent);
    TranslateWindow(&box);
    box.exec();
}

QLabel* noteLabel(std::string_view text) {
    auto* label = new QLabel(UiText(text));
    // Without wrapping, a long note would be laid out as one line and force the whole dialog to
    // that width.
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QToolButton* plusButton() {
    auto* button = new QToolButton;
    button->setText(QStringLiteral("+"));
    return button;
}

QPushButton* pushButton(std::string_view caption) { return new QPushButton(UiText(caption)); }

// A field for a number: narrow, with its digits at the right.
QLineEdit* numberField() {
    // The field has no validator and takes whatever is typed. StoreControls parses the text and
    // puts in a fixed number when it is not one.
    auto* field = new QLineEdit;
    field->setAlignment(Qt::AlignRight);
    field->setMaximumWidth(56);
    return field;
}

QComboBox* filterList() {
    auto* list = new QComboBox;
    // The entries go in by the order of FilterTable, so a position in the list is also an index
    // into the table. filterIndex and filterName depend on that; sorting the list or adding an
    // entry of its own would make them pick the wrong filter.
    for (const ResampleFilter& filter : FilterTable) list->addItem(ToQString(std::string(filter.name)));
    return list;
}

// A long text shows from its start, where the programme or placeholder is.
void showText(QLineEdit* field, const std::string& text) {
    field->setText(ToQString(text));
    field->setCursorPosition(0);
}

// A negative result from the lookup is raised to 0, so the list shows the first filter of the
// table instead of nothing selected.
int filterIndex(const std::string& name) { return std::max(0, FindFilter(name)); }

std::string filterName(const QComboBox* list) {
    // A list without a selection reports -1, which the clamp turns into 0; the upper bound is the
    // table's last index. The table must hold at least one filter, since otherwise the bounds
    // would be reversed.
    const int index = std::clamp(list->currentIndex(), 0, static_cast<int>(FilterTable.size()) - 1);
    return std::string(FilterTable[static_cast<std::size_t>(index)].name);
}

// A method number outside 0 to 2 shows as the nearest one, a negative one as
// none chosen.
int shownMethod(int stored) { return stored < 0 ? -1 : std::min(stored, 2); }

// The position of "Resample" in the list of methods that createQualityPage builds, counted from 0.
// Changing the order there means changing this number and the upper bound in shownMethod where
// needed.
constexpr int kResampleMethod = 1;

}  // namespace

TFormPreferences::TFormPreferences(TPreferences& preferences, QWidget* parent)
    : QDialog(parent), preferences_(preferences) {
    setWindowTitle(UiText("Preferences"));
    PageControl = new QTabWidget;
    // The page functions create the controls and assign the members that point to them. Nothing
    // that reads a control may run before its page exists, which is why loading waits until all
    // four are made.
    TabSheetGeneral = createGeneralPage();
    TabSheetHTML = createHtmlPage();
    TabSheetIMP = createImpPage();
    TabSheetQuality = createQualityPage();
    PageControl->addTab(TabSheetGeneral, UiText("&General"));
    PageControl->addTab(TabSheetHTML, UiText("&HTML Profile"));
    PageControl->addTab(TabSheetIMP, UiText("&IMP"));
    PageControl->addTab(TabSheetQuality, UiText("&Quality"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addWidget(createButtons());

    // This needs the buttons of the HTML page and therefore comes after createHtmlPage.
    connectCodeButtons();
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(std::max(kStartWidth, sizeHint().width()), std::max(kMinimumHeight, sizeHint().height()));
    // Filling the controls comes last, when the signal connections are in place, so that the
    // checkboxes and fields that depend on one another react to the loaded values as they do to
    // the user's.
    LoadControls();
    PageControl->setCurrentIndex(0);
}

QWidget* TFormPreferences::createButtons() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    ButtonOK = new QPushButton(UiText("&OK"));
    ButtonCancel = new QPushButton(UiText("&Cancel"));
    // Enter in a field presses OK without the field having to lose the focus first. StoreControls
    // takes account of this where it reads the suffix.
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        // The values are stored before the dialog is accepted, so a caller that continues after
        // exec finds them in the preferences. Cancel skips this step and leaves the controls'
        // values unread.
        StoreControls(true);
        accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addStretch(1);
    layout->addWidget(ButtonOK);
    layout->addWidget(ButtonCancel);
    return row;
}

// Page "General" -------------------------------------------------------------

QWidget* TFormPreferences::createGeneralPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* suffixRow = new QHBoxLayout;
    RadioGroupSuffix =
        new TRadioGroup(UiText(" Suffix or Prefix for Thumbs (pre-/appended to the original file name) "),
                        {TranslatableText("Prefix"), TranslatableText("Suffix")}, Qt::Horizontal);
    LabelSuffix = new QLabel;
    EditSuffix = new QLineEdit;
    EditSuffix->setMaximumWidth(90);
    LabelSuffix->setBuddy(EditSuffix);
    // Sends the field's events through eventFilter, which puts a default affix in when the field
    // is left blank.
    EditSuffix->installEventFilter(this);
    connect(RadioGroupSuffix, &TRadioGroup::Clicked, this, &TFormPreferences::suffixChoiceClicked);
    // The row is added to the radio group's own layout through an unchecked cast, so TRadioGroup
    // has to keep using a layout derived from QBoxLayout.
    auto* suffixField = new QHBoxLayout;
    suffixField->addWidget(LabelSuffix);
    suffixField->addWidget(EditSuffix);
    // The affix sits in the group, beside the choice that names it.
    static_cast<QBoxLayout*>(RadioGroupSuffix->layout())->addLayout(suffixField);
    suffixRow->addWidget(RadioGroupSuffix, 1);
    layout->addLayout(suffixRow);

    auto* directoryRow = new QHBoxLayout;
    CheckBoxCreateDir = new QCheckBox(UiText("Create directory when saving thumbs:"));
    EditDirectoryName = new QLineEdit;
    // Keeps the directory name editable only while the box is ticked. The signal comes on a change
    // of state alone, so LoadControls sets the enabled state once more by itself.
    connect(CheckBoxCreateDir, &QCheckBox::toggled, EditDirectoryName, &QWidget::setEnabled);
    directoryRow->addWidget(CheckBoxCreateDir);
    directoryRow->addWidget(EditDirectoryName, 1);
    layout->addLayout(directoryRow);
    layout->addWidget(
        noteLabel("(relative to the directory containing the images. I really encourage you to enable this option "
                  "or you might overwrite your original source files)"));

    CheckBoxIndex = new QCheckBox(UiText("Create index.html file with the HTML code after saving thumbs"));
    CheckBoxLowerCase = new QCheckBox(UiText("Save all files in lower case letters"));
    CheckBoxIncremental = new QCheckBox(UiText("Only write what changed"));
    CheckBoxEXIF2thumb = new QCheckBox(UiText("Copy EXIF information over to thumbnails"));
    CheckBoxEXIF2Original = new QCheckBox(UiText("Copy EXIF information over to new versions of originals"));
    CheckBoxNamesInSlidefiles =
        new QCheckBox(UiText("Save image names in slide file names (eg: slide001-house.jpg.html)"));
    // Only the user's click shows the information file; loading sets the
    // box without a click.
    connect(CheckBoxNamesInSlidefiles, &QCheckBox::clicked, this, &TFormPreferences::namesInSlidefilesClicked);
    CheckBoxRemoveLocation = new QCheckBox(UiText("Remove the location from published images"));
    CheckBoxHonourOrientation = new QCheckBox(UiText("Honour the Exif orientation"));
    for (QCheckBox* box : {CheckBoxIndex, CheckBoxIncremental, CheckBoxLowerCase, CheckBoxEXIF2thumb, CheckBoxEXIF2Original})
        layout->addWidget(box);
    layout->addWidget(CheckBoxRemoveLocation);
    layout->addWidget(noteLabel("(thumbnails and copies carry no GPS position; the photos themselves keep it)"));
    layout->addWidget(CheckBoxHonourOrientation);
    layout->addWidget(noteLabel("(tiles, thumbnails and copies show phone photos upright, and a turn composes with "
                                "the orientation; the photos themselves are not changed by saving)"));
    layout->addWidget(CheckBoxNamesInSlidefiles);

    layout->addWidget(createProfileGroup());
    layout->addStretch(1);

    layout->addWidget(noteLabel(
        "Preferences file used (click the name to edit it manually and close Kavel before saving it)"));
    LabelPrefsFile = new TClickLabel;
    LabelPrefsFile->setForegroundRole(QPalette::Link);
    QFont underlined = LabelPrefsFile->font();
    underlined.setUnderline(true);
    LabelPrefsFile->setFont(underlined);
    // The name cannot be selected or followed like a link; the click is handled by the connection
    // below, for the left button only.
    LabelPrefsFile->setTextInteractionFlags(Qt::NoTextInteraction);
    connect(LabelPrefsFile, &TClickLabel::Clicked, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton) openPreferencesFile();
    });
    layout->addWidget(LabelPrefsFile);
    return page;
}

QWidget* TFormPreferences::createProfileGroup() {
    auto* group = new QGroupBox(UiText(" HTML Profiles "));
    auto* layout = new QHBoxLayout(group);
    ListBoxProfiles = new QListWidget;
    // At most one profile can be selected, which lets selectedProfile take the first selected item
    // as the only one.
    ListBoxProfiles->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for a handful of names; more scroll.
    ListBoxProfiles->setFixedHeight(ListBoxProfiles->fontMetrics().height() * 7 + 2 * ListBoxProfiles->frameWidth());
    // The list reports a new selection whether it comes from the mouse, the keyboard or the code.
    // The flag separates the last case; without it, filling the list would store and switch
    // profiles, and the reload that follows would start the same round again.
    connect(ListBoxProfiles, &QListWidget::itemSelectionChanged, this, [this] {
        if (!fillingList_) profileClicked();
    });
    layout->addWidget(ListBoxProfiles, 1);

    auto* column = new QVBoxLayout;
    EditNewProfile = new QLineEdit;
    ButtonAddProfile = pushButton("Add new profile");
    ButtonCopyToNew = pushButton("Copy selected");
    ButtonCopyToNew->setToolTip(UiText("Copies the selected profile to a new one"));
    ButtonDeleteProfile = pushButton("Delete");
    // The slot sets both buttons made above, so they have to exist by the time the field first
    // changes.
    connect(EditNewProfile, &QLineEdit::textChanged, this, &TFormPreferences::newProfileNameChanged);
    // Whether a profile was really added does not matter here and the result is dropped;
    // copyProfile is the caller that needs it.
    connect(ButtonAddProfile, &QPushButton::clicked, this, [this] { addProfile(); });
    connect(ButtonCopyToNew, &QPushButton::clicked, this, &TFormPreferences::copyProfile);
    connect(ButtonDeleteProfile, &QPushButton::clicked, this, &TFormPreferences::deleteProfile);
    column->addWidget(EditNewProfile);
    column->addWidget(ButtonAddProfile);
    column->addWidget(ButtonCopyToNew);
    column->addStretch(1);
    column->addWidget(ButtonDeleteProfile);
    layout->addLayout(column);
    // The field starts empty and has sent no signal yet, so the two buttons are disabled here by a
    // direct call.
    newProfileNameChanged();
    return group;
}

// Page "HTML Profile" --------------------------------------------------------

QWidget* TFormPreferences::createHtmlPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* indexGroup = new QGroupBox(UiText(" HTML Code for the gallery index file "));
    auto* indexGrid = new QGridLayout(indexGroup);
    ButtonBeforeImg = pushButton("Before all images");
    ButtonImg = pushButton("Image code");
    ButtonBetweenImg = pushButton("Between images");
    ButtonAfterImg = pushButton("After the images");
    EditMidNum = numberField();
    auto* every = new QHBoxLayout;
    every->addWidget(new QLabel(UiText("...inserted every")));
    every->addWidget(EditMidNum);
    every->addWidget(new QLabel(UiText("images.")));
    every->addStretch(1);
    indexGrid->addWidget(ButtonBeforeImg, 0, 0);
    indexGrid->addWidget(ButtonImg, 0, 1);
    indexGrid->addWidget(ButtonBetweenImg, 1, 0);
    indexGrid->addLayout(every, 1, 1);
    indexGrid->addWidget(ButtonAfterImg, 2, 0);
    indexGrid->setColumnStretch(0, 1);
    indexGrid->setColumnStretch(1, 1);
    layout->addWidget(indexGroup);

    auto* slideGroup = new QGroupBox(UiText(" HTML code for the slide show files "));
    auto* slideGrid = new QGridLayout(slideGroup);
    ButtonSlidePrev = pushButton("<!-- KAVEL_prev -->");
    ButtonSlideImg = pushButton("<!-- KAVEL_img -->");
    ButtonSlideNext = pushButton("<!-- KAVEL_next -->");
    ButtonPrev1 = pushButton("<!-- KAVEL_prev --> (on the 1st slide)");
    ButtonNextLast = pushButton("<!-- KAVEL_next --> (on the last slide)");
    ButtonFirst = pushButton("<!-- KAVEL_first -->");
    ButtonLast = pushButton("<!-- KAVEL_last -->");
    slideGrid->addWidget(ButtonSlidePrev, 0, 0);
    slideGrid->addWidget(ButtonPrev1, 0, 1);
    slideGrid->addWidget(ButtonSlideImg, 1, 0);
    slideGrid->addWidget(ButtonSlideNext, 2, 0);
    slideGrid->addWidget(ButtonNextLast, 2, 1);
    slideGrid->addWidget(ButtonFirst, 3, 0);
    slideGrid->addWidget(ButtonLast, 3, 1);
    layout->addWidget(slideGroup);

    auto* templateGroup = new QGroupBox(UiText("Slide show template"));
    auto* templateLayout = new QVBoxLayout(templateGroup);
    auto* templateRow = new QHBoxLayout;
    EditSSTemplateFile = new QLineEdit;
    ButtonSSTemplateFile = plusButton();
    connect(ButtonSSTemplateFile, &QToolButton::clicked, this, &TFormPreferences::chooseTemplate);
    templateRow->addWidget(EditSSTemplateFile, 1);
    templateRow->addWidget(ButtonSSTemplateFile);
    templateLayout->addLayout(templateRow);
    auto* templateButtons = new QHBoxLayout;
    Button4 = pushButton("Use the example template from the help");
    ButtonBrowseSlideshowfile = pushButton("Browse template's folder");
    connect(Button4, &QPushButton::clicked, this,
            [this] { EditSSTemplateFile->setText(ToQString(exampleTemplate())); });
    connect(ButtonBrowseSlideshowfile, &QPushButton::clicked, this, &TFormPreferences::browseTemplateFolder);
    templateButtons->addWidget(Button4);
    templateButtons->addWidget(ButtonBrowseSlideshowfile);
    templateButtons->addStretch(1);
    templateLayout->addLayout(templateButtons);
    layout->addWidget(templateGroup);

    auto* names = new QGridLayout;
    EditSlidePrefix = new QLineEdit;
    EditIndexFilename = new QLineEdit;
    auto* prefixLabel = new QLabel(UiText("Prefix for slide files:"));
    auto* indexLabel = new QLabel(UiText("Index file name:"));
    prefixLabel->setBuddy(EditSlidePrefix);
    indexLabel->setBuddy(EditIndexFilename);
    names->addWidget(prefixLabel, 0, 0);
    names->addWidget(EditSlidePrefix, 0, 1);
    names->addWidget(indexLabel, 1, 0);
    names->addWidget(EditIndexFilename, 1, 1);
    CheckBoxDoubleSizeThumbs = new QCheckBox(UiText("Also write double-size thumbnails"));
    // The box spans three columns. The third is otherwise empty and takes the spare width through
    // the stretch below, so the two name fields keep their natural size at the left.
    names->addWidget(CheckBoxDoubleSizeThumbs, 2, 0, 1, 3);
    names->setColumnStretch(2, 1);
    // A slide or index file must have a name: an emptied field shows the
    // default name again at once.
    const auto refillWhenBlank = [this](QLineEdit* field, const QString& fallback) {
        // Setting the fallback changes the text and so calls this handler again. The second call
        // sees a text that is not blank and returns, which ends the recursion as long as the
        // fallback itself is not blank. Selecting it lets the next key typed replace it.
        connect(field, &QLineEdit::textChanged, this, [field, fallback](const QString& text) {
            if (!isBlank(text)) return;
            field->setText(fallback);
            field->selectAll();
        });
    };
    refillWhenBlank(EditSlidePrefix, QStringLiteral("slide"));
    refillWhenBlank(EditIndexFilename, QStringLiteral("index.html"));
    layout->addLayout(names);

    layout->addWidget(noteLabel(
        "To create a slide show, simply author a plain HTML file that contains the above HTML comments at separate "
        "lines. Kavel will take the file and create slide files from this template by filling in the appropriate "
        "code."));
    layout->addStretch(1);
    return page;
}

void TFormPreferences::connectCodeButtons() {
    using Block = std::vector<std::string> TPreferences::*;
    using Line = std::string TPreferences::*;
    // Each button is paired with a pointer to a member, not to a value, so one handler can serve a
    // whole table. These four are lists of lines, the seven below single strings.
    const std::pair<QPushButton*, Block> blocks[] = {{ButtonBeforeImg, &TPreferences::HTMLPre},
                                                     {ButtonImg, &TPreferences::HTMLImg},
                                                     {ButtonBetweenImg, &TPreferences::HTMLMid},
                                                     {ButtonAfterImg, &TPreferences::HTMLAfter}};
    const std::pair<QPushButton*, Line> lines[] = {{ButtonSlidePrev, &TPreferences::SlideshowPrev},
                                                   {ButtonSlideImg, &TPreferences::SlideshowImg},
                                                   {ButtonSlideNext, &TPreferences::SlideshowNext},
                                                   {ButtonPrev1, &TPreferences::SlideshowPrevFirst},
                                                   {ButtonNextLast, &TPreferences::SlideshowNextLast},
                                                   {ButtonFirst, &TPreferences::SlideshowFirstSlide},
                                                   {ButtonLast, &TPreferences::SlideshowLastSlide}};
    for (const auto& [button, block] : blocks) {
        // The member pointer is copied into the handler under its own name, because a structured
        // binding cannot be captured directly before C++20, and because the table is gone when the
        // button is clicked. The value is looked up in preferences_ at the click, so the editor
        // shows the code of whichever profile is current then.
        connect(button, &QPushButton::clicked, this, [this, block = block] {
            TFormPreferencesEditor editor(this);
            editor.SetMultiLine(true);
            editor.ShowVariableMenu();
            // The editor takes and returns one string, so the list of lines is packed as comma
            // text on the way in and unpacked on the way out. Both calls have to use the same
            // form.
            editor.SetCodeValue(EncodeCommaText(preferences_.*block));
            // The result goes into the preferences at once and does not wait for OK. Leaving the
            // editor without accepting keeps the old lines.
            if (editor.Execute()) preferences_.*block = DecodeCommaText(editor.GetCodeValue());
        });
    }
    for (const auto& [button, line] : lines) {
        connect(button, &QPushButton::clicked, this, [this, line = line] {
            TFormPreferencesEditor editor(this);
            // These values are single strings and pass to the editor and back as they are, without
            // the comma text of the blocks above.
            editor.SetMultiLine(false);
            editor.ShowVariableMenu();
            editor.SetCodeValue(preferences_.*line);
            if (editor.Execute()) preferences_.*line = editor.GetCodeValue();
        });
    }
}

// Page "IMP" -----------------------------------------------------------------

QWidget* TFormPreferences::createImpPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* outer = new QGroupBox(UiText(" Commands for your Image Manipulation Programme (IMP) "));
    auto* outerLayout = new QVBoxLayout(outer);

    const auto commandGroup = [this, outerLayout](std::string_view title, QLineEdit*& programme,
                                                   QToolButton*& choose, QLineEdit*& parameters,
                                                   QCheckBox** useProgramme) {
        // The pointers come in as references to the dialog's members, and the assignments here are
        // what sets them. A call therefore has to happen before anything reads the fields it
        // names.
        auto* group = new QGroupBox(UiText(title));
        auto* grid = new QGridLayout(group);
        programme = new QLineEdit;
        choose = plusButton();
        parameters = new QLineEdit;
        // The click handler gets its own copy of the pointer, so it still refers to this group's
        // field after the function has returned and been called for the next group.
        QLineEdit* field = programme;
        connect(choose, &QToolButton::clicked, this, [this, field] { chooseProgramme(field); });
        grid->addWidget(new QLabel(UiText("Programme")), 0, 0);
        grid->addWidget(programme, 0, 1);
        grid->addWidget(choose, 0, 2);
        grid->addWidget(new QLabel(UiText("Parameters")), 1, 0);
        grid->addWidget(parameters, 1, 1, 1, 2);
        // A null pointer means the action has no choice between the built-in way and the
        // programme, and no box is made. Viewing and resampling pass null; the two rotations pass
        // the address of their member.
        if (useProgramme) {
            *useProgramme = new QCheckBox(UiText("Use programme"));
            grid->addWidget(*useProgramme, 2, 1, 1, 2);
        }
        grid->setColumnStretch(1, 1);
        outerLayout->addWidget(group);
    };
    commandGroup(" View an image... ", EditViewPrg, ButtonViewPrg, EditViewParam, nullptr);
    commandGroup(" Resample/Resize an image... ", EditResizePrg, ButtonResizePrg, EditResizeParam, nullptr);
    commandGroup(" Rotate left by 90\xc2\xb0... ", EditRLeftPrg, ButtonRLeftPrg, EditRLeftParam, &CheckBoxUseRotL);
    commandGroup(" Rotate right by 90\xc2\xb0... ", EditRRightPrg, ButtonRRightPrg, EditRRightParam,
                 &CheckBoxUseRotR);

    auto* resets = new QHBoxLayout;
    ButtonResetIrfanView = pushButton("Reset To IrfanView");
    ButtonResetImageMagick = pushButton("Reset To ImageMagick");
    ButtonResetImageMagick->setToolTip(
        UiText("mogrify of ImageMagick resamples and rotates, the desktop's default viewer shows the image"));
    // The question is translated at the click, and the command set is passed by reference, which
    // is sound because it lives as long as the program.
    connect(ButtonResetIrfanView, &QPushButton::clicked, this, [this] {
        resetCommands(Translate("Really reset the commands to use IrfanView?"), kIrfanViewCommands);
    });
    connect(ButtonResetImageMagick, &QPushButton::clicked, this, [this] {
        resetCommands(Translate("Really reset the commands to use ImageMagick and the desktop's viewer?"),
                      kImageMagickCommands);
    });
    resets->addStretch(1);
    resets->addWidget(ButtonResetImageMagick);
    resets->addWidget(ButtonResetIrfanView);
    outerLayout->addLayout(resets);

    layout->addWidget(outer);
    layout->addStretch(1);
    return page;
}

// Page "Quality" -------------------------------------------------------------

QWidget* TFormPreferences::createQualityPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    const std::vector<std::string_view> methods = {TranslatableText("Poor"), TranslatableText("Resample"),
                                                    TranslatableText("External programme")};

    // The group's layout is handed back through the last parameter, so that the caller can add a
    // note under the controls, as it does for the thumbnails. The list of methods is shared by
    // both groups, which gives their indexes the same meaning.
    const auto methodGroup = [this, &methods](std::string_view title, TRadioGroup*& method, QComboBox*& algorithm,
                                              QVBoxLayout*& groupLayout) {
        auto* group = new QGroupBox(UiText(title));
        groupLayout = new QVBoxLayout(group);
        auto* row = new QHBoxLayout;
        method = new TRadioGroup(UiText(" Method "), methods);
        algorithm = filterList();
        // A click in either group updates both lists, as the slot reads both groups. It must not
        // run until the second group exists; no click can arrive while the page is still being
        // built.
        connect(method, &TRadioGroup::Clicked, this, &TFormPreferences::updateAlgorithmLists);
        auto* algorithmColumn = new QVBoxLayout;
        auto* label = new QLabel(UiText("Resampling algorithm"));
        label->setBuddy(algorithm);
        algorithmColumn->addWidget(label);
        algorithmColumn->addWidget(algorithm);
        algorithmColumn->addStretch(1);
        row->addWidget(method);
        row->addLayout(algorithmColumn, 1);
        groupLayout->addLayout(row);
        return group;
    };
    QVBoxLayout* thumbsLayout = nullptr;
    QVBoxLayout* originalsLayout = nullptr;
    QGroupBox* thumbs = methodGroup(" Thumbnails ", RGThumbs, ComboBoxThumbAlg, thumbsLayout);
    thumbsLayout->addWidget(noteLabel("Note: If you choose an external programme to create the thumbs, the preview "
                                      "will only show a poor preview of the thumb."));
    QGroupBox* originals = methodGroup(" Original images ", RGOriginals, ComboBoxOrigAlg, originalsLayout);
    layout->addWidget(thumbs);
    layout->addWidget(originals);

    auto* jpegGroup = new QGroupBox(UiText(" JPEG Quality settings "));
    auto* jpegLayout = new QHBoxLayout(jpegGroup);
    EditJPEGQuality = numberField();
    auto* jpegLabel = new QLabel(UiText("JPEG Quality"));
    jpegLabel->setBuddy(EditJPEGQuality);
    jpegLayout->addWidget(jpegLabel);
    jpegLayout->addWidget(EditJPEGQuality);
    jpegLayout->addStretch(1);
    layout->addWidget(jpegGroup);
    layout->addStretch(1);
    return page;
}

void TFormPreferences::updateAlgorithmLists() {
    // The filter can be chosen only for method 1. With another method or none the list is greyed
    // but keeps its entry, and StoreControls still saves it, so the choice is there again when the
    // method is changed back.
    ComboBoxThumbAlg->setEnabled(RGThumbs->ItemIndex() == kResampleMethod);
    ComboBoxOrigAlg->setEnabled(RGOriginals->ItemIndex() == kResampleMethod);
}

// Loading and storing --------------------------------------------------------

void TFormPreferences::LoadControls() {
    const TPreferences& p = preferences_;
    // The choice is set before the label is updated by a direct call, since suffixChoiceClicked
    // reads the choice back from the radio group.
    RadioGroupSuffix->SetItemIndex(p.UseSuffix ? 1 : 0);
    suffixChoiceClicked();
    showText(EditSuffix, p.Suffix);
    CheckBoxCreateDir->setChecked(p.CreateDir);
    showText(EditDirectoryName, p.DirectoryName);
    // A box that already has the loaded state sends no toggled signal. It starts unticked, so with
    // CreateDir false the name field would stay enabled without this line.
    EditDirectoryName->setEnabled(p.CreateDir);
    CheckBoxIndex->setChecked(p.CreateIndex);
    CheckBoxIncremental->setChecked(p.IncrementalSave);
    CheckBoxLowerCase->setChecked(p.LowerCaseSaving);
    CheckBoxEXIF2thumb->setChecked(p.ExifToOriginals);
    CheckBoxEXIF2Original->setChecked(p.ExifToThumbs);
    CheckBoxRemoveLocation->setChecked(p.RemoveLocation);
    CheckBoxNamesInSlidefiles->setChecked(p.ImageNamesInSlideNames);
    CheckBoxHonourOrientation->setChecked(p.HonourOrientation);
    // Besides filling the list this selects the current profile. It does so under the flag, so
    // loading does not start a switch of profiles.
    loadProfileList();
    LabelPrefsFile->setText(ToQString(p.IniFileName));

    EditMidNum->setText(QString::number(p.MidNum));
    showText(EditSSTemplateFile, p.SlideshowTemplate.empty() ? exampleTemplate() : p.SlideshowTemplate);
    showText(EditSlidePrefix, p.SlidePrefix);
    showText(EditIndexFilename, p.IndexFileName);
    CheckBoxDoubleSizeThumbs->setChecked(p.DoubleSizeThumbs);

    showText(EditViewPrg, p.ViewCommand);
    showText(EditViewParam, p.ViewParam);
    showText(EditResizePrg, p.ResampleCommand);
    showText(EditResizeParam, p.ResampleParam);
    showText(EditRLeftPrg, p.RotateLeftCommand);
    showText(EditRLeftParam, p.RotateLeftParam);
    CheckBoxUseRotL->setChecked(p.UseRotLProgramme);
    showText(EditRRightPrg, p.RotateRightCommand);
    showText(EditRRightParam, p.RotateRightParam);
    CheckBoxUseRotR->setChecked(p.UseRotRProgramme);

    RGThumbs->SetItemIndex(shownMethod(p.ThumbsQuality));
    // The filter is stored by name and shown by position, so a change in the order of the table
    // does not alter what a stored preference means.
    ComboBoxThumbAlg->setCurrentIndex(filterIndex(p.ThumbsAlgorithm));
    RGOriginals->SetItemIndex(shownMethod(p.OriginalQuality));
    ComboBoxOrigAlg->setCurrentIndex(filterIndex(p.OriginalAlgorithm));
    // Called directly so the two lists match the methods just loaded, whatever the user had
    // clicked before.
    updateAlgorithmLists();
    EditJPEGQuality->setText(QString::number(p.JPEGQuality));
}

void TFormPreferences::StoreControls(bool all) {
    TPreferences& p = preferences_;
    // False is the call made before a switch of profiles: just the five values of the HTML page,
    // below this block, are written then. True is the call made by OK and writes the other pages
    // as well.
    if (all) {
        p.UseSuffix = RadioGroupSuffix->ItemIndex() == 1;
        // OK can be reached with Enter while the suffix field still has the focus and has not been
        // refilled, so the check is repeated here, before the text is read.
        refillBlankSuffix();
        p.Suffix = ToStdString(EditSuffix->text());
        p.CreateDir = CheckBoxCreateDir->isChecked();
        p.DirectoryName = ToStdString(EditDirectoryName->text());
        p.CreateIndex = CheckBoxIndex->isChecked();
        p.IncrementalSave = CheckBoxIncremental->isChecked();
        p.LowerCaseSaving = CheckBoxLowerCase->isChecked();
        p.ExifToOriginals = CheckBoxEXIF2thumb->isChecked();
        p.ExifToThumbs = CheckBoxEXIF2Original->isChecked();
        p.RemoveLocation = CheckBoxRemoveLocation->isChecked();
        p.ImageNamesInSlideNames = CheckBoxNamesInSlidefiles->isChecked();
        p.HonourOrientation = CheckBoxHonourOrientation->isChecked();

        p.ViewCommand = ToStdString(EditViewPrg->text());
        p.ViewParam = ToStdString(EditViewParam->text());
        p.ResampleCommand = ToStdString(EditResizePrg->text());
        p.ResampleParam = ToStdString(EditResizeParam->text());
        p.RotateLeftCommand = ToStdString(EditRLeftPrg->text());
        p.RotateLeftParam = ToStdString(EditRLeftParam->text());
        p.UseRotLProgramme = CheckBoxUseRotL->isChecked();
        p.RotateRightCommand = ToStdString(EditRRightPrg->text());
        p.RotateRightParam = ToStdString(EditRRightParam->text());
        p.UseRotRProgramme = CheckBoxUseRotR->isChecked();

        // What is written is the method shown, not the one loaded: a stored 7 appears as 2 through
        // shownMethod and is saved as 2.
        p.ThumbsQuality = RGThumbs->ItemIndex();
        p.ThumbsAlgorithm = filterName(ComboBoxThumbAlg);
        p.OriginalQuality = RGOriginals->ItemIndex();
        p.OriginalAlgorithm = filterName(ComboBoxOrigAlg);
        // A text that is not a number gives 85, so clearing the field sets 85 and does not keep
        // the earlier quality.
        p.JPEGQuality = TryStrToInt(ToStdString(EditJPEGQuality->text())).value_or(85);
    }
    p.SlideshowTemplate = ToStdString(EditSSTemplateFile->text());
    p.SlidePrefix = ToStdString(EditSlidePrefix->text());
    p.IndexFileName = ToStdString(EditIndexFilename->text());
    p.DoubleSizeThumbs = CheckBoxDoubleSizeThumbs->isChecked();
    // A text that is not a number gives 1.
    p.MidNum = TryStrToInt(ToStdString(EditMidNum->text())).value_or(1);
}

// Profiles -------------------------------------------------------------------

// The names of the file's profiles and the current one, which has no section
// yet while it is new, in sorted order.
void TFormPreferences::loadProfileList() {
    std::vector<std::string> names = preferences_.ProfileNames;
    // When the current profile is already among the names this adds it a second time, and
    // sortedNames takes the duplicate out again. Adding it without a check covers both cases.
    names.push_back(preferences_.ProfileName);
    names = sortedNames(std::move(names));
    QStringList shown;
    for (const std::string& name : names) shown << ToQString(name);
    fillingList_ = true;
    // The list is rebuilt only when its names or their order differ from what is to be shown. In
    // the usual switch between existing profiles they do not, so the items stay in place, with the
    // scroll position, while the list is still reporting the click.
    QStringList listed;
    for (int i = 0; i < ListBoxProfiles->count(); ++i) listed << ListBoxProfiles->item(i)->text();
    if (listed != shown) {
        ListBoxProfiles->clear();
        ListBoxProfiles->addItems(shown);
    }
    fillingList_ = false;
    // The selection is set after the flag has been cleared, because selectListEntry raises and
    // clears it on its own.
    selectListEntry(preferences_.ProfileName);
}

void TFormPreferences::selectListEntry(const std::string& name) {
    // The flag is set to false at the end, not back to its former value. A caller that holds it up
    // itself would lose it here, so this is called outside such a stretch.
    fillingList_ = true;
    const QList<QListWidgetItem*> found = ListBoxProfiles->findItems(ToQString(name), Qt::MatchExactly);
    // With no item of that name, nothing is left selected, which is better than an old entry that
    // no longer matches the current profile.
    if (found.isEmpty())
        ListBoxProfiles->clearSelection();
    else
        ListBoxProfiles->setCurrentItem(found.front());
    fillingList_ = false;
}

std::string TFormPreferences::selectedProfile() const {
    const QList<QListWidgetItem*> selected = ListBoxProfiles->selectedItems();
    // An empty text stands for no selection. The callers that act on the name check for a
    // selection first, so they do not mistake it for a profile.
    return selected.isEmpty() ? std::string() : ToStdString(selected.front()->text());
}

void TFormPreferences::profileClicked() {
    // The list also reports when its selection is cleared, and then there is no profile to switch
    // to.
    if (ListBoxProfiles->selectedItems().isEmpty()) return;
    const std::string name = selectedProfile();
    // The page still shows the profile being left, so its values must be stored before
    // SelectProfile changes the current one. The other way round they would be written into the
    // profile just chosen.
    StoreControls(false);
    preferences_.SelectProfile(name);
    LoadControls();
}

// True when a new profile was made current.
bool TFormPreferences::addProfile() {
    const QString name = trimmed(EditNewProfile->text());
    // The trimmed name goes back into the field, so the user sees the name really used, and
    // copyProfile can read it from there afterwards.
    EditNewProfile->setText(name);
    // A name already in the list is only marked. The current profile is not switched, as
    // selectListEntry works under the flag, and false tells copyProfile not to overwrite anything.
    if (!ListBoxProfiles->findItems(name, Qt::MatchExactly).isEmpty()) {
        selectListEntry(ToStdString(name));
        return false;
    }
    if (name.isEmpty()) return false;
    // The place for the new item is found by sorting the shown names together with it and looking
    // up where it lands. With "default" and "zoo" in the list, "garden" gets index 1 and goes
    // between them. The name was just added, so the search always finds it.
    std::vector<std::string> names;
    for (int i = 0; i < ListBoxProfiles->count(); ++i) names.push_back(ToStdString(ListBoxProfiles->item(i)->text()));
    names.push_back(ToStdString(name));
    names = sortedNames(std::move(names));
    const auto at = std::find(names.begin(), names.end(), ToStdString(name)) - names.begin();
    // An insertion may move the selection by itself; under the flag that does not count as a
    // click.
    fillingList_ = true;
    ListBoxProfiles->insertItem(static_cast<int>(at), name);
    fillingList_ = false;
    selectListEntry(ToStdString(name));
    // The selection above was made silently, so the switch is started here by hand. It stores the
    // old profile's page, makes the new name current and reloads the controls, exactly once.
    profileClicked();
    return true;
}

void TFormPreferences::copyProfile() {
    // This refers to the live object, which describes the new profile after addProfile has
    // returned. The values are therefore taken out into the copy first.
    const TPreferences& p = preferences_;
    // The template and the double-size switch are the ones the profile being
    // left is stored with: the controls' values, which the switch stores
    // before it leaves.
    const ProfileCopy copy{p.HTMLImg,
                           p.HTMLPre,
                           p.HTMLMid,
                           p.HTMLAfter,
                           p.SlideshowPrevFirst,
                           p.SlideshowNextLast,
                           p.SlideshowPrev,
                           p.SlideshowNext,
                           p.Slideshow,
                           ToStdString(EditSSTemplateFile->text()),
                           CheckBoxDoubleSizeThumbs->isChecked()};
    // A copy onto a name that is there already only selects it.
    if (!addProfile()) return;
    const QString name = EditNewProfile->text();
    // The current profile is now the new one, so these assignments go into it and leave the source
    // profile as it was stored.
    TPreferences& target = preferences_;
    target.HTMLImg = copy.HTMLImg;
    target.HTMLPre = copy.HTMLPre;
    target.HTMLMid = copy.HTMLMid;
    target.HTMLAfter = copy.HTMLAfter;
    target.SlideshowPrevFirst = copy.SlideshowPrevFirst;
    target.SlideshowNextLast = copy.SlideshowNextLast;
    target.SlideshowPrev = copy.SlideshowPrev;
    target.SlideshowNext = copy.SlideshowNext;
    target.Slideshow = copy.Slideshow;
    target.SlideshowTemplate = copy.SlideshowTemplate;
    target.DoubleSizeThumbs = copy.DoubleSizeThumbs;
    // The controls still show what the new profile was loaded with. Without this reload, the next
    // StoreControls would write those older values over the template and the double-size switch
    // just copied.
    LoadControls();
    EditNewProfile->setText(name);
}

void TFormPreferences::deleteProfile() {
    if (ListBoxProfiles->selectedItems().isEmpty()) return;
    // The name is taken as a text of its own, because the item it comes from is deleted further
    // down.
    const std::string name = selectedProfile();
    if (name == kDefaultProfile) return;
    if (!confirmed(this, FormatText(Translate("Do you really want to delete profile \"%s\"?"), {name}))) return;
    preferences_.RemoveProfile(name);
    // Deleting the selected item changes the selection, and without the flag that would switch
    // profiles in the middle of the removal.
    fillingList_ = true;
    // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
    // The loop runs over the result of the search, which deleting does not disturb.
    for (QListWidgetItem* item : ListBoxProfiles->findItems(ToQString(name), Qt::MatchExactly)) delete item;
    fillingList_ = false;
    // profileClicked below begins by storing the controls, so they are first brought in line with
    // the preferences as they stand after the removal. Otherwise the deleted profile's page would
    // be written back.
    LoadControls();
    // The first profile in sorted order becomes the current one.
    try {
        // In an empty list item(0) is null, so this returns before it is used. An exception from
        // the switch that follows ends here as well; the removal has been done by then.
        if (ListBoxProfiles->count() == 0) return;
        selectListEntry(ToStdString(ListBoxProfiles->item(0)->text()));
        profileClicked();
    } catch (const std::exception&) {
    }
}

void TFormPreferences::newProfileNameChanged() {
    // Only a name without visible text disables the buttons. One that exists already leaves them
    // enabled, and addProfile then selects that profile instead of making another.
    const bool named = !trimmed(EditNewProfile->text()).isEmpty();
    ButtonAddProfile->setEnabled(named);
    ButtonCopyToNew->setEnabled(named);
}

// Controls with rules of their own --------------------------------------------

void TFormPreferences::suffixChoiceClicked() {
    // The ampersand marks the shortcut key, S or P, which moves the focus to the affix field
    // because that field is the label's buddy.
    LabelSuffix->setText(RadioGroupSuffix->ItemIndex() == 1 ? UiText("&Suffix") : UiText("&Prefix"));
}

// A thumbnail without an affix would take its original's name.
void TFormPreferences::refillBlankSuffix() {
    if (!isBlank(EditSuffix->text())) return;
    // The default follows the choice in the radio group: "_th" goes behind a name and "th_" in
    // front of it. A text that is not blank stays as typed, even after the choice is changed.
    EditSuffix->setText(RadioGroupSuffix->ItemIndex() == 1 ? QStringLiteral("_th") : QStringLiteral("th_"));
}

bool TFormPreferences::eventFilter(QObject* watched, QEvent* event) {
    // The field is refilled when it loses the focus and not at every change, so the user can empty
    // it and type a new affix without the default getting in the way.
    if (watched == EditSuffix && event->type() == QEvent::FocusOut) refillBlankSuffix();
    // The event is passed on and not swallowed, since the field needs its own focus handling as
    // well.
    return QDialog::eventFilter(watched, event);
}

void TFormPreferences::namesInSlidefilesClicked(bool checked) {
    // Unticking the box needs no information and stops here.
    if (!checked) return;
    std::string path = readmeName();
    // The file in the language in use comes first. If it cannot be read, "readme.txt" is tried,
    // and only a failure of that one is shown to the user; the box then stays ticked.
    std::optional<std::string> text = readIfPossible(path);
    if (!text) {
        path = ProgramDirectory() + kReadmeFolder + "readme.txt";
        try {
            text = ReadWholeFile(path);
            // An empty result without an exception is turned into one, so both kinds of failure
            // reach the same message below.
            if (!text) throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                               "cannot read " + path);
        } catch (const std::exception& error) {
            showError(this, error.what());
            return;
        }
    }
    // The text is present at this point, because the path without one has returned above.
    TFormInfotext info(path, *text, this);
    // Closing the window without accepting takes the tick back. setChecked sends toggled but not
    // clicked, so this method is not called again by it.
    if (info.exec() != QDialog::Accepted) CheckBoxNamesInSlidefiles->setChecked(false);
}

void TFormPreferences::chooseTemplate() {
    // The dialog opens at the template named in the field. When it is cancelled the result is
    // empty, and that empties the field too.
    const QString chosen = QFileDialog::getOpenFileName(
        this, UiText("Slide show template"), EditSSTemplateFile->text(),
        UiText("HTML files") + QStringLiteral(" (*.html *.htm);;") + UiText("All files") + QStringLiteral(" (*)"));
    // Without a template no slides are written, until one is chosen again.
    EditSSTemplateFile->setText(chosen);
}

void TFormPreferences::browseTemplateFolder() {
    const QString text = EditSSTemplateFile->text();
    // Everything up to and including the last slash is the folder: "help/a.html" has it at
    // position 4, so 5 characters stay, "help/". Without a slash the search gives -1, the length
    // becomes 0, and the method returns without opening anything.
    const QString folder = text.left(text.lastIndexOf(QLatin1Char('/')) + 1);
    if (folder.isEmpty()) return;
    // A relative folder is resolved against the current directory, as a file URL needs an absolute
    // path.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::current().absoluteFilePath(folder)));
}

void TFormPreferences::chooseProgramme(QLineEdit* field) {
    // A bare command name starts the search where the command lives.
    QString start = field->text();
    // A text with a slash is already a path and is used as it stands. Otherwise the search path is
    // consulted, so "mogrify" may start the dialog at "/usr/bin/mogrify"; a name not found there
    // is kept unchanged.
    if (!start.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(start);
        if (!found.isEmpty()) start = found;
    }
    const QString chosen = QFileDialog::getOpenFileName(this, UiText("Programme"), start);
    // Cancelling gives an empty text and leaves the field alone, unlike in chooseTemplate.
    if (!chosen.isEmpty()) field->setText(chosen);
}

void TFormPreferences::resetCommands(const std::string& question, const CommandSet& commands) {
    // After a refusal nothing is touched. After a yes only the eight fields change; the
    // preferences receive the commands when OK stores them, and Cancel still drops them. The "Use
    // programme" boxes keep their state.
    if (!confirmed(this, question)) return;
    showText(EditViewPrg, commands.ViewCommand);
    showText(EditViewParam, commands.ViewParam);
    showText(EditResizePrg, commands.ResampleCommand);
    showText(EditResizeParam, commands.ResampleParam);
    showText(EditRLeftPrg, commands.RotateLeftCommand);
    showText(EditRLeftParam, commands.RotateLeftParam);
    showText(EditRRightPrg, commands.RotateRightCommand);
    showText(EditRRightParam, commands.RotateRightParam);
}

void TFormPreferences::openPreferencesFile() {
    // The name of the file may be relative, so it is made absolute before it becomes a URL. The
    // desktop then chooses the programme that opens it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(ToQString(preferences_.IniFileName)).absoluteFilePath()));
}

}  // namespace kavel

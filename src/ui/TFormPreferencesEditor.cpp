/*
 * Builds a modal dialog around two inputs, a text area and a one-line field, and multiLine_
 * decides which of them is shown, filled and read. The same text can travel in two forms: the
 * code-value pair of methods goes through comma-text in multi-line mode, the plain-text pair keeps
 * the text as one string. A caller picks the mode first, then sets the value, and after Execute
 * reads it back through the matching getter. Title, note, option and variable menu are independent
 * of that choice.
 */
#include "ui/TFormPreferencesEditor.h"

#include <algorithm>

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "gallery/TemplateVariableList.h"
#include "prefs/CommaText.h"
#include "ui/UiText.h"

namespace kavel {

namespace {

// Pixels. The heights are what fitHeight asks for; contents that need more get more.
constexpr int kWidth = 520;
constexpr int kMultiLineHeight = 400;
constexpr int kOneLineHeight = 100;

// Qt keeps paragraphs apart with its own separator; the raw text keeps
// every other character as typed, non-breaking blanks included.
QString withNewlines(QString text) { return text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')); }

// Without a zero byte find gives npos, which min cuts down to the size, so the whole text is kept;
// "ab", a zero byte and "cd" give "ab".
QString beforeZeroByte(const std::string& text) {
    return QString::fromStdString(text.substr(0, std::min(text.find('\0'), text.size())));
}

// Each action's text is the variable name itself, because that text is what gets inserted. The
// parent owns the menu, and the menu owns its submenus.
QMenu* variableMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (const TemplateVariableGroup& group : TemplateVariableGroups()) {
        QMenu* groupMenu = menu->addMenu(UiText(group.Title));
        for (const std::string& name : group.Names) groupMenu->addAction(QString::fromStdString(name));
    }
    return menu;
}

}  // namespace

TFormPreferencesEditor::TFormPreferencesEditor(QWidget* parent) : QDialog(parent) {
    setWindowTitle(UiText("Edit HTML Code"));

    LabelNote = new QLabel;
    LabelNote->setWordWrap(true);
    // Hidden explicitly, so that showing the dialog does not bring up an empty label; SetNote
    // shows it.
    LabelNote->hide();
    MemoCode = new QPlainTextEdit;
    MemoCode->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoCode->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab types a tab character into the code instead of moving to the next control.
    MemoCode->setTabChangesFocus(false);
    EditCode = new QLineEdit;
    CheckBoxOption = new QCheckBox;
    CheckBoxOption->hide();

    ButtonOK = new QPushButton(UiText("&OK"));
    ButtonCancel = new QPushButton(UiText("&Cancel"));
    // Enter means OK wherever the focus is, the Cancel button included;
    // only the text area keeps it for a new line.
    for (QPushButton* button : {ButtonOK, ButtonCancel}) button->setAutoDefault(false);
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    ButtonVariables = new QToolButton;
    ButtonVariables->setText(QStringLiteral("+"));
    ButtonVariables->setToolTip(UiText("Insert a variable"));
    ButtonVariables->setAccessibleName(UiText("Insert a variable"));
    ButtonVariables->setPopupMode(QToolButton::InstantPopup);
    ButtonVariables->setMenu(variableMenu(ButtonVariables));
    ButtonVariables->hide();
    // One connection to the top menu is enough, as QMenu also reports the actions triggered in its
    // submenus.
    connect(ButtonVariables->menu(), &QMenu::triggered, this,
            [this](QAction* action) { insertVariable(action->text()); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonVariables);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelNote);
    layout->addWidget(MemoCode, 1);
    layout->addWidget(EditCode);
    layout->addWidget(CheckBoxOption);
    // Takes up the spare height in one-line mode; in multi-line mode the text area's stretch of 1
    // claims it.
    layout->addStretch(0);
    layout->addLayout(buttons);

    // Comes last, because it touches both inputs and, through fitHeight, the dialog's layout.
    SetMultiLine(true);
}

// Moves no text between the inputs: what the hidden one holds stays there and is not read until
// the mode changes back.
void TFormPreferencesEditor::SetMultiLine(bool on) {
    multiLine_ = on;
    MemoCode->setVisible(on);
    EditCode->setVisible(!on);
    (on ? static_cast<QWidget*>(MemoCode) : static_cast<QWidget*>(EditCode))->setFocus();
    fitHeight();
}

// Resizes to the mode's height unless the contents need more: in one-line mode a minimum of 130
// gives 130, one of 90 gives 100. A size the user has dragged is lost on each call.
void TFormPreferencesEditor::fitHeight() {
    const int wanted = multiLine_ ? kMultiLineHeight : kOneLineHeight;
    // A minimum left from taller contents would keep resize from shrinking the dialog.
    setMinimumHeight(0);
    // Brings the layout up to date with controls just shown or hidden, before its minimum is asked
    // for.
    layout()->activate();
    resize(kWidth, std::max(wanted, minimumSizeHint().height()));
}

void TFormPreferencesEditor::SetCodeValue(const std::string& value) {
    if (multiLine_)
        setLines(DecodeCommaText(value));
    else
        EditCode->setText(ToQString(value));
}

std::string TFormPreferencesEditor::GetCodeValue() const {
    return multiLine_ ? EncodeCommaText(lines()) : ToStdString(EditCode->text());
}

// Every line ends with a line break, so that a block of one empty line and
// an empty block stay apart.
void TFormPreferencesEditor::setLines(const std::vector<std::string>& lines) {
    QString text;
    // Lines "a" and "b" become "a\nb\n"; a single empty line becomes "\n", no line at all the
    // empty text.
    for (const std::string& line : lines) text += ToQString(line) + QLatin1Char('\n');
    MemoCode->setPlainText(text);
}

// Undoes setLines: "a\nb\n" splits into "a", "b" and an empty rest, which the count drops. "a\nb",
// typed without the last break, gives the same two lines.
std::vector<std::string> TFormPreferencesEditor::lines() const {
    const QString text = memoText();
    std::vector<std::string> result;
    // Splitting an empty text would yield one empty part and so turn no lines into one.
    if (text.isEmpty()) return result;
    const QStringList parts = text.split(QLatin1Char('\n'));
    // A line break at the very end closes the last line; it starts none.
    const qsizetype count = text.endsWith(QLatin1Char('\n')) ? parts.size() - 1 : parts.size();
    for (qsizetype i = 0; i < count; ++i) result.push_back(ToStdString(parts[i]));
    return result;
}

// Read raw because toPlainText would return non-breaking blanks as ordinary ones.
QString TFormPreferencesEditor::memoText() const { return withNewlines(MemoCode->document()->toRawText()); }

void TFormPreferencesEditor::SetPlainText(const std::string& text) {
    QString shown = beforeZeroByte(text);
    if (multiLine_) {
        // CR LF must go first: with lone CRs replaced before it, "a\r\nb" would gain an empty
        // line.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        MemoCode->setPlainText(shown);
    } else {
        EditCode->setText(shown);
    }
}

std::string TFormPreferencesEditor::GetPlainText() const {
    if (!multiLine_) return ToStdString(EditCode->text());
    // The memo's text holds bare LFs only, so no CR is doubled. A final line break is kept here,
    // unlike in lines().
    return ToStdString(memoText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

void TFormPreferencesEditor::SetTitle(const std::string& title) { setWindowTitle(ToQString(title)); }

// Hiding the box leaves its check state as it was. The height is fitted anew because the box takes
// a row of its own.
void TFormPreferencesEditor::SetOptionCaption(const std::string& caption) {
    CheckBoxOption->setText(ToQString(caption));
    CheckBoxOption->setVisible(!caption.empty());
    fitHeight();
}

void TFormPreferencesEditor::SetNote(const std::string& note) {
    LabelNote->setText(ToQString(note));
    LabelNote->setVisible(!note.empty());
    fitHeight();
}

void TFormPreferencesEditor::ShowVariableMenu() { ButtonVariables->show(); }

// Both inserts replace a selection. The focus returns to the input, so that typing goes on right
// after the name.
void TFormPreferencesEditor::insertVariable(const QString& name) {
    if (multiLine_) {
        MemoCode->insertPlainText(name);
        MemoCode->setFocus();
    } else {
        EditCode->insert(name);
        EditCode->setFocus();
    }
}

bool TFormPreferencesEditor::OptionChecked() const { return CheckBoxOption->isChecked(); }

void TFormPreferencesEditor::SetOptionChecked(bool checked) { CheckBoxOption->setChecked(checked); }

// False covers Cancel, Escape and closing the window. The inputs keep the edited text even then,
// so the result has to be checked before a value is read.
bool TFormPreferencesEditor::Execute() { return exec() == QDialog::Accepted; }

}  // namespace kavel

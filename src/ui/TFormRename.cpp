/*
 * Asks for a file name in a field that the dialog itself also edits, driven by the field's change
 * signal and by an event filter. SetFileName remembers the name in its own bytes and as the field
 * can show it, and NewName weighs the edited text against both. Each text change may replace
 * blanks, gaining the focus selects a part, and losing it or closing the dialog adds the
 * extension. The filter sits on the dialog and its controls alike, so Escape and Enter are handled
 * the same wherever the focus is.
 */
#include "ui/TFormRename.h"

#include <utility>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "model/RenameRules.h"
#include "ui/FixedDialogFlags.h"
#include "ui/UiText.h"

namespace kavel {

namespace {

// UTF-16 positions of the line edit from byte positions of the UTF-8 text.
int utf16Length(const std::string& utf8) { return static_cast<int>(QString::fromStdString(utf8).size()); }

// Key_Return is the main Enter key, Key_Enter the one on the keypad.
bool isEndKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

}  // namespace

TFormRename::TFormRename(QWidget* owner)
    : QDialog(owner, kFixedDialogFlags) {
    setWindowTitle(UiText("Rename file"));
    LabelPrompt = new QLabel(UiText("Enter new filename"));
    EditFilename = new QLineEdit;
    EditFilename->setMinimumWidth(320);
    LabelPrompt->setBuddy(EditFilename);
    CheckBoxIntelligent = new QCheckBox(UiText("Try to be intelligent"));
    // Checked but hidden and disabled, so the user cannot change it; selectIntelligently still
    // reads its state.
    CheckBoxIntelligent->setChecked(true);
    CheckBoxIntelligent->setEnabled(false);
    CheckBoxIntelligent->hide();
    CheckBoxConverter = new QCheckBox(UiText("&Convert spaces to underscores"));
    CheckBoxAddExt = new QCheckBox;
    CheckBoxAddExt->setChecked(true);
    ButtonOK = new QPushButton(UiText("&OK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(UiText("&Cancel"));
    // Needs CheckBoxAddExt to exist, as it writes the extension into that caption.
    SetExpectedExtension(".jpg");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelPrompt);
    layout->addWidget(EditFilename);
    layout->addWidget(CheckBoxIntelligent);
    layout->addWidget(CheckBoxConverter);
    layout->addWidget(CheckBoxAddExt);
    layout->addLayout(buttons);
    // Ties the dialog to its size hint: it follows a longer caption, and the user cannot resize
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditFilename, &QLineEdit::textChanged, this, &TFormRename::convertSpaces);
    installEventFilter(this);
    // Runs after the layout has made the controls children of the dialog; before that findChildren
    // would miss them. A control added later would need the filter installed too.
    for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
}

// The old extension has a say in the new one, so the caption shows the stored result and not the
// argument.
void TFormRename::SetExpectedExtension(const std::string& extension) {
    expectedExtension_ = ExpectedExtensionAfter(expectedExtension_, extension);
    CheckBoxAddExt->setText(UiText("&Automatically add extension to filename") + " (" +
                            ToQString(expectedExtension_) + ")");
}

void TFormRename::SetFileName(const std::string& name) {
    // Before the field sees it: blanks it turns into underscores are a change.
    fileName_ = name;
    // Converted there and back to equal what fieldText reads from an untouched field, even where
    // the bytes are no valid UTF-8. With conversion on, "a b.jpg" is remembered here while the
    // field goes on to hold "a_b.jpg", which counts as an edit.
    shownFileName_ = ToStdString(ToQString(name));
    EditFilename->setText(ToQString(name));
}

// Adds no extension itself; done has seen to that by the time the dialog is closed.
std::string TFormRename::NewName() const { return EditedName(fileName_, shownFileName_, fieldText()); }

std::string TFormRename::fieldText() const { return ToStdString(EditFilename->text()); }

void TFormRename::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Forgets a press left from an earlier showing whose release never came.
    pressedEndKey_ = Qt::Key_unknown;
    // Follows the base call, which places the dialog itself. With the owner's centre at (500,
    // 400), a dialog of 360 by 160 moves to (321, 321).
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
}

// Its setText emits textChanged and so calls it again; that inner call finds no blank and returns.
void TFormRename::convertSpaces() {
    if (!CheckBoxConverter->isChecked()) return;
    const QString text = EditFilename->text();
    if (!text.contains(QLatin1Char(' '))) return;
    // setText sends the caret to the end. Blank and underscore are both one character, so the old
    // position still fits.
    const int caret = EditFilename->cursorPosition();
    EditFilename->setText(QString(text).replace(QLatin1Char(' '), QLatin1Char('_')));
    EditFilename->setCursorPosition(caret);
}

void TFormRename::selectIntelligently() {
    EditFilename->selectAll();
    if (!CheckBoxIntelligent->isChecked()) return;
    const std::string text = fieldText();
    const TextRange range = IntelligentSelection(text, expectedExtension_);
    // The range counts UTF-8 bytes, the field UTF-16 units: after a leading "é", byte 2 is
    // position 1.
    const int start = utf16Length(text.substr(0, range.start));
    EditFilename->setSelection(start, utf16Length(text.substr(range.start, range.length)));
}

void TFormRename::addExtension() {
    if (!CheckBoxAddExt->isChecked()) return;
    const std::string text = fieldText();
    const std::string extended = WithExpectedExtension(text, expectedExtension_);
    // Setting an unchanged text would still move the caret and drop the selection.
    if (extended != text) EditFilename->setText(ToQString(extended));
}

// Accept and reject both end here, so the extension is added on Cancel as well. It is added before
// the base call, which hides the dialog and announces the result.
void TFormRename::done(int result) {
    addExtension();
    QDialog::done(result);
}

bool TFormRename::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditFilename && event->type() == QEvent::FocusIn) {
        // Catches blanks left from before the conversion was switched on, since the switch alone
        // changes no text.
        convertSpaces();
        // After the field's own handling of the focus, which may select too.
        QTimer::singleShot(0, this, [this] {
            if (EditFilename->hasFocus()) selectIntelligently();
        });
    } else if (watched == EditFilename && event->type() == QEvent::FocusOut) {
        addExtension();
    } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        // Escape and Enter act when released, so the press must not reach a control.
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEndKey(key)) {
            // A ShortcutOverride precedes the key press and is only swallowed; the press itself is
            // what a release must match.
            if (event->type() == QEvent::KeyPress) pressedEndKey_ = key->key();
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Holding a key can produce repeated releases; only the real one counts. Comparing also
        // clears the remembered key, so one press ends the dialog at most once.
        if (isEndKey(key) && !key->isAutoRepeat()) {
            // A release whose press went elsewhere (the Enter that chose this
            // dialog in a menu) ends nothing.
            if (key->key() != std::exchange(pressedEndKey_, Qt::Key_unknown)) return true;
            if (key->key() == Qt::Key_Escape)
                reject();
            else
                accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace kavel

/*
 * Puts a text into a read-only, fixed-width view and reports the user's choice through the
 * dialog's result: accepted for OK, rejected for Abort or a closed window.
 */
#include "ui/TFormInfotext.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/UiText.h"

namespace kavel {

TFormInfotext::TFormInfotext(const std::string& path, const std::string& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(ToQString(path));
    MemoText = new QPlainTextEdit;
    MemoText->setReadOnly(true);
    MemoText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Long lines scroll sideways instead of wrapping, which keeps the text's own layout.
    MemoText->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoText->setPlainText(ToQString(text));

    ButtonOK = new QPushButton(UiText("&OK"));
    ButtonAbort = new QPushButton(UiText("&Abort"));
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonAbort, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonAbort);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MemoText, 1);
    layout->addLayout(buttons);

    // Wide enough for a text file's usual 80 columns.
    const QFontMetrics metrics(MemoText->font());
    // With characters 8 pixels wide this gives 84 * 8 + 40 = 712 pixels; the extra is room for
    // margins and the scroll bar.
    resize(metrics.horizontalAdvance(QLatin1Char('x')) * 84 + 40, 520);
    // Otherwise the text view, first in the layout, could take the keys.
    ButtonOK->setFocus();
}

}  // namespace kavel

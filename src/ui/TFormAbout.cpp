/*
 * Builds the about box once, in the constructor: title, home page link, description, translator,
 * credits and an OK button stacked in a window of fixed size. The texts are looked up when the
 * dialog is made, so a dialog made after a change of language shows the new one.
 */
#include "ui/TFormAbout.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "i18n/Translate.h"
#include "i18n/VersionText.h"
#include "ui/FixedDialogFlags.h"
#include "ui/TranslateWindow.h"
#include "ui/UiText.h"

namespace kavel {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 560;

// Wraps long text and keeps it at the top left. The label starts without a parent; the layout it
// is added to hands it to the dialog, which then deletes it.
QLabel* wrappedLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

// KAVEL_HOME_PAGE is set by the build and has to be a string literal, because QStringLiteral joins
// it at compile time; it may be empty.
QString HomePageAddress() { return QStringLiteral(KAVEL_HOME_PAGE); }

TFormAbout::TFormAbout(QWidget* owner)
    : QDialog(owner, kFixedDialogFlags) {
    setWindowTitle(UiText("About Kavel"));
    setModal(true);

    LabelTitle = new QLabel(ToQString(LongTitle()));
    QFont titleFont = LabelTitle->font();
    // The title scales with the user's font: 10 points become 16.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    LabelTitle->setFont(titleFont);
    LabelTitle->setAlignment(Qt::AlignCenter);

    // A build that names no home page shows no link rather than a placeholder.
    const QString address = HomePageAddress().toHtmlEscaped();
    // A single arg() call fills both places marked %1, so the address is the link's target and its
    // text. It is escaped beforehand because the label reads it as HTML.
    LabelHomePage = new QLabel(address.isEmpty() ? QString() : QStringLiteral("<a href=\"%1\">%1</a>").arg(address));
    LabelHomePage->setVisible(!address.isEmpty());
    LabelHomePage->setAlignment(Qt::AlignCenter);
    LabelHomePage->setTextInteractionFlags(Qt::TextBrowserInteraction);
    LabelHomePage->setOpenExternalLinks(true);

    // The group has no parent yet; adding it to the dialog's layout below gives it one.
    GroupDescription = new QGroupBox;
    auto* description = new QVBoxLayout(GroupDescription);
    LabelDescription = wrappedLabel(
        UiText("Kavel is a thumbnail generator. It scans a given directory for images and processes them to create "
               "thumbnails and optionally modify the original images as well."));
    LabelTranslator = wrappedLabel(UiText("Translator: ") + ToQString(CurrentTranslator()));
    description->addWidget(LabelDescription);
    description->addSpacing(8);
    description->addWidget(LabelTranslator);

    GroupCredits = new QGroupBox(UiText(" Credits "));
    auto* credits = new QVBoxLayout(GroupCredits);
    LabelCredits = wrappedLabel(
        UiText("The resampling filters, the metadata reader and the JPEG image class were written by the Kavel "
               "project.") +
        QStringLiteral("\n\n") +
        UiText("Kavel is built with the Qt toolkit and the libjpeg-turbo library; its translations are message "
               "catalogs in the GNU gettext format.") +
        QStringLiteral("\n\n") + UiText("This software is based in part on the work of the Independent JPEG Group."));
    credits->addWidget(LabelCredits);
    credits->addStretch(1);

    ButtonOk = new QPushButton(UiText("&Ok"));
    ButtonOk->setDefault(true);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(LabelTitle);
    layout->addWidget(LabelHomePage);
    layout->addWidget(GroupDescription);
    // The stretch of 1 gives the credits the height the other rows leave over.
    layout->addWidget(GroupCredits, 1);
    layout->addWidget(ButtonOk, 0, Qt::AlignRight);

    setFixedSize(kWidth, kHeight);
    // Comes last, when the layouts have made all the labels and buttons children of the dialog.
    TranslateWindow(this);
}

}  // namespace kavel

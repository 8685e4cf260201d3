/*
 * Lets the user enter the right date and time for one photo and turns the entry into a difference
 * that can be applied to others. ShowEntry loads the photo and must come before exec(), since the
 * constructor leaves the controls for OK and Reset disabled. The radio buttons choose the scope,
 * and selectedOption gives Cancel while none is chosen. OK computes Bias and Reset sets ResetMode;
 * both then close through CloseWithOption, which stores the result the caller reads afterwards.
 */
#include "ui/TFormCorrectTime.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "imaging/JPEGImage.h"
#include "metadata/DateTimeFields.h"
#include "model/Thumb.h"
#include "ui/FixedDialogFlags.h"
#include "ui/TranslateWindow.h"
#include "ui/UiText.h"

namespace kavel {

namespace {

constexpr int kImageMargin = 2;

// A value without calendar fields gives an invalid QDateTime, whose date and time turn into empty
// text rather than a wrong date.
QDateTime qDateTime(double value) {
    const auto fields = DateTimeFields::FromValue(value);
    if (!fields) return {};
    return QDateTime(QDate(fields->Year, fields->Month, fields->Day),
                     QTime(fields->Hour, fields->Minute, fields->Second, fields->Millisecond));
}

QString shortDateFormat() { return QLocale().dateFormat(QLocale::ShortFormat); }

// The locale's long time format without the time zone, which a camera's
// clock does not record.
QString longTimeFormat() {
    // In Qt's format strings t stands for the time zone: "h:mm:ss AP t" becomes "h:mm:ss AP" once
    // the t and the space before it are gone.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QString dateTimeText(double value) {
    const QDateTime shown = qDateTime(value);
    return shown.date().toString(shortDateFormat()) + QLatin1Char(' ') + shown.time().toString(longTimeFormat());
}

QPixmap thumbnailOf(TThumb& entry) {
    const Picture preview = entry.DecodedPreview();
    // The QImage borrows the preview's pixels without copying them, so preview has to live until
    // the pixmap is made. The row length is passed because rows may be longer than width times 3
    // bytes.
    const QImage image(preview.data(), preview.width(), preview.height(), static_cast<qsizetype>(preview.rowBytes()),
                       QImage::Format_RGB888);
    return QPixmap::fromImage(image);
}

}  // namespace

TFormCorrectTime::TFormCorrectTime(QWidget* owner) : QDialog(owner, kFixedDialogFlags) {
    setWindowTitle(UiText("Correct date/time information"));
    PanelTop = new QFrame;
    PanelTop->setFrameShape(QFrame::StyledPanel);
    Image1 = new QLabel;
    Image1->setAlignment(Qt::AlignCenter);
    auto* top = new QVBoxLayout(PanelTop);
    top->setContentsMargins(kImageMargin, kImageMargin, kImageMargin, kImageMargin);
    top->addWidget(Image1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelTop, 0, Qt::AlignHCenter);
    // createBottomPanel makes the buttons and options_, so it has to run before the connections
    // below.
    layout->addWidget(createBottomPanel());
    // The dialog keeps to the size its contents ask for, so it grows and shrinks with the
    // thumbnail that ShowEntry sets.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(options_, &QButtonGroup::buttonClicked, this, &TFormCorrectTime::radioGroupOptionsClick);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormCorrectTime::buttonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonReset, &QPushButton::clicked, this, &TFormCorrectTime::buttonResetClick);

    // Nothing to correct until an image is shown.
    for (QWidget* control : {static_cast<QWidget*>(RadioGroupOptions), static_cast<QWidget*>(ButtonOK),
                             static_cast<QWidget*>(ButtonReset)})
        control->setEnabled(false);
}

QWidget* TFormCorrectTime::createBottomPanel() {
    PanelBottom = new QWidget;
    LabelFilename = new QLabel;
    LabelFilename->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelTimestampCaption = new QLabel(UiText("current timestamp"));
    EditCurrentDate = new QLineEdit;
    EditCurrentTime = new QLineEdit;
    for (QLineEdit* edit : {EditCurrentDate, EditCurrentTime}) {
        edit->setReadOnly(true);
        // The two fields only show the current date, so the Tab key and clicks pass them by.
        edit->setFocusPolicy(Qt::NoFocus);
    }
    Label7 = new QLabel(UiText("should be..."));
    DateTimePickerDate = new QDateEdit;
    DateTimePickerDate->setCalendarPopup(true);
    DateTimePickerDate->setDisplayFormat(shortDateFormat());
    // Qt's own lower limit is in 1752; this one lets the field show earlier dates instead of
    // moving them to the limit.
    DateTimePickerDate->setMinimumDate(QDate(1, 1, 1));
    DateTimePickerTime = new QTimeEdit;
    DateTimePickerTime->setDisplayFormat(longTimeFormat());
    LabelOriginalShotDate = new QLabel;
    LabelOriginalShotDate->setForegroundRole(QPalette::PlaceholderText);

    RadioGroupOptions = new QGroupBox(UiText(" Apply the same bias to... "));
    OptionCurrent = new QRadioButton(UiText("Only current image"));
    OptionAllActive = new QRadioButton(UiText("All active images"));
    OptionAll = new QRadioButton(UiText("All images (including inactive ones)"));
    // The group only reports clicks in one place. No option is checked at first, so the user has
    // to pick the scope.
    options_ = new QButtonGroup(this);
    auto* optionsLayout = new QVBoxLayout(RadioGroupOptions);
    for (QRadioButton* option : {OptionCurrent, OptionAllActive, OptionAll}) {
        options_->addButton(option);
        optionsLayout->addWidget(option);
    }

    ButtonOK = new QPushButton(UiText("&OK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(UiText("&Cancel"));
    ButtonReset = new QPushButton(UiText("Reset"));

    auto* fields = new QGridLayout;
    fields->addWidget(LabelTimestampCaption, 0, 0);
    fields->addWidget(EditCurrentDate, 0, 1);
    fields->addWidget(EditCurrentTime, 0, 2);
    fields->addWidget(Label7, 1, 0);
    fields->addWidget(DateTimePickerDate, 1, 1);
    fields->addWidget(DateTimePickerTime, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonReset);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(PanelBottom);
    layout->addWidget(LabelFilename);
    layout->addLayout(fields);
    layout->addWidget(LabelOriginalShotDate);
    layout->addWidget(RadioGroupOptions);
    layout->addLayout(buttons);
    return PanelBottom;
}

void TFormCorrectTime::ShowEntry(TThumb* entry) {
    if (!entry) return;
    // The dialog keeps this pointer and reads the entry again on later clicks, so the entry must
    // outlive the dialog's use.
    Entry = entry;
    CurrentShotDate = entry->ShotDate();

    const QPixmap thumbnail = thumbnailOf(*entry);
    Image1->setPixmap(thumbnail);
    Image1->setFixedSize(thumbnail.size());
    // The frame leaves the margin on both sides: a thumbnail 160 pixels wide gives a frame of 164.
    PanelTop->setFixedSize(thumbnail.width() + 2 * kImageMargin, thumbnail.height() + 2 * kImageMargin);

    LabelFilename->setText(ToQString(entry->DirName() + entry->Filename()));
    LabelTimestampCaption->setText(UiText("current timestamp"));
    const QDateTime current = qDateTime(CurrentShotDate);
    EditCurrentDate->setText(hasShotDate() ? current.date().toString(shortDateFormat()) : QStringLiteral("?"));
    EditCurrentTime->setText(hasShotDate() ? current.time().toString(longTimeFormat()) : QStringLiteral("?"));
    // A photo without a shot date has nothing to shift from, and date zero
    // would show as a day in 1899: the fields wait disabled at today.
    const QDateTime shown = hasShotDate() ? current : QDateTime(QDate::currentDate(), QTime(0, 0));
    DateTimePickerDate->setDate(shown.date());
    DateTimePickerTime->setTime(shown.time());
    DateTimePickerDate->setEnabled(hasShotDate());
    DateTimePickerTime->setEnabled(hasShotDate());
    // Reset needs a chosen scope, so it waits for a click on one of the options.
    ButtonReset->setEnabled(false);
    ButtonOK->setEnabled(hasShotDate());
    RadioGroupOptions->setEnabled(true);
    if (entry->OriginalShotDate != -1)
        LabelOriginalShotDate->setText(UiText("Original timestamp") + QLatin1Char(' ') +
                                       dateTimeText(entry->OriginalShotDate));
    else
        LabelOriginalShotDate->clear();
    // Applies the new sizes at once instead of at the next pass of the event loop.
    layout()->activate();
}

void TFormCorrectTime::BiasChange() {
    const QDate date = DateTimePickerDate->date();
    const QTime time = DateTimePickerTime->time();
    const DateTimeFields wanted{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                                time.msec()};
    // Fields that form no valid value fall back to the current date, which makes the bias 0, and
    // buttonOKClick treats that as nothing to do. A wanted time later than the current one gives a
    // positive bias, an earlier one a negative bias.
    Bias = wanted.ToValue().value_or(CurrentShotDate) - CurrentShotDate;
}

CorrectTimeResult TFormCorrectTime::selectedOption() const {
    if (OptionCurrent->isChecked()) return CorrectTimeResult::Current;
    if (OptionAllActive->isChecked()) return CorrectTimeResult::AllActive;
    if (OptionAll->isChecked()) return CorrectTimeResult::All;
    // Cancel doubles as "no option chosen", and the callers test for it in that sense.
    return CorrectTimeResult::Cancel;
}

void TFormCorrectTime::CloseWithOption() {
    // Stored before the dialog closes, so that Result() is right as soon as exec() returns. OK
    // without a chosen scope ends here as Cancel and changes no photo.
    result_ = selectedOption();
    if (result_ == CorrectTimeResult::Cancel)
        reject();
    else
        accept();
}

void TFormCorrectTime::radioGroupOptionsClick() {
    if (!Entry) return;
    const bool selected = selectedOption() != CorrectTimeResult::Cancel;
    // OK needs a date to measure from as well as a scope.
    ButtonOK->setEnabled(selected && hasShotDate());
    ButtonReset->setEnabled(selected && Entry->OriginalShotDate != 0);
}

bool TFormCorrectTime::hasShotDate() const { return Entry && Entry->HasShotDate(); }

void TFormCorrectTime::buttonOKClick() {
    if (!hasShotDate()) return;
    // Bias is computed only now, from what the fields hold at the click; nothing keeps it up to
    // date while the user types.
    BiasChange();
    if (Bias != 0) {
        CloseWithOption();
        return;
    }
    // A bias of 0 would move no photo, so the dialog closes as if cancelled.
    result_ = CorrectTimeResult::Cancel;
    reject();
}

void TFormCorrectTime::buttonResetClick() {
    const CorrectTimeResult option = selectedOption();
    if (!Entry || option == CorrectTimeResult::Cancel) return;
    QString question = ToQString(ResetQuestion(option));
    // The question comes with CR LF line breaks; the message box gets plain line feeds.
    question.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Question, UiText("Confirmation"), question,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    TranslateWindow(&box);
    // No and Cancel both go back to the open dialog with nothing changed.
    if (box.exec() != QMessageBox::Yes) return;
    // Set before closing, because the caller reads it together with Result() to tell a reset from
    // a shift.
    ResetMode = true;
    CloseWithOption();
}

}  // namespace kavel

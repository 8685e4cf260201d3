#pragma once

#include <QDialog>

#include "model/DateCorrection.h"

class QButtonGroup;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace kavel {

class TThumb;

// Asks what the shot date of the shown image should be and to which images
// the difference applies; or, through Reset, which images go back to their
// original dates. It changes nothing itself: Result(), ResetMode and Bias say
// what to do. No bias is ever computed against a date that is not there:
// without an image shown only Cancel can end it, and for an image without a
// shot date OK stays disabled (Reset, which needs no bias, stays offered).
class TFormCorrectTime : public QDialog {
    Q_OBJECT
public:
    explicit TFormCorrectTime(QWidget* owner = nullptr);

    // Fills the dialog from the entry; nothing for nullptr.
    void ShowEntry(TThumb* entry);
    // The wanted date-time (the date field's day, the time field's time of
    // day) minus the current shot date.
    void BiasChange();
    // Closes with the result of the selected option.
    void CloseWithOption();
    // What the dialog was closed for; Cancel unless an option closed it.
    CorrectTimeResult Result() const { return result_; }

    TThumb* Entry = nullptr;
    double CurrentShotDate = 0;
    double Bias = 0;
    bool ResetMode = false;

    QFrame* PanelTop;
    QLabel* Image1;
    QWidget* PanelBottom;
    QLabel* LabelFilename;
    QLabel* LabelTimestampCaption;
    QLineEdit* EditCurrentDate;
    QLineEdit* EditCurrentTime;
    QLabel* Label7;
    QDateEdit* DateTimePickerDate;
    QTimeEdit* DateTimePickerTime;
    QLabel* LabelOriginalShotDate;
    QGroupBox* RadioGroupOptions;
    QRadioButton* OptionCurrent;
    QRadioButton* OptionAllActive;
    QRadioButton* OptionAll;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonReset;

private:
    QWidget* createBottomPanel();
    CorrectTimeResult selectedOption() const;
    bool hasShotDate() const;
    void radioGroupOptionsClick();
    void buttonOKClick();
    void buttonResetClick();

    QButtonGroup* options_;
    CorrectTimeResult result_ = CorrectTimeResult::Cancel;
};

}  // namespace kavel

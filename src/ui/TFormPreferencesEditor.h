#pragma once

#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kavel {

// The small modal editor of one code block of an HTML profile, and of an
// image's comment. In multi-line mode it shows a text area in a fixed-pitch
// font, in one-line mode a single field; an optional note sits above it and
// an optional check box below.
// Enter closes it with OK unless the text area has the focus, Escape with
// Cancel.
class TFormPreferencesEditor : public QDialog {
    Q_OBJECT
public:
    explicit TFormPreferencesEditor(QWidget* parent = nullptr);

    void SetMultiLine(bool on);
    bool MultiLine() const { return multiLine_; }

    // The value as the profile stores it: in multi-line mode the comma-text
    // form of the lines of the text area, in one-line mode the field's text.
    void SetCodeValue(const std::string& value);
    std::string GetCodeValue() const;

    // The text as it stands. Line breaks of any kind (CR LF, a lone CR or LF)
    // become lines of the text area, and reading joins the lines with CR LF,
    // without adding one after the last. The text ends at its first zero
    // byte. In one-line mode this is the field's text.
    void SetPlainText(const std::string& text);
    std::string GetPlainText() const;

    void SetTitle(const std::string& title);
    // The check box is shown exactly when its caption is not empty.
    void SetOptionCaption(const std::string& caption);
    bool OptionChecked() const;
    void SetOptionChecked(bool checked);
    // A line above the text, shown exactly when it is not empty.
    void SetNote(const std::string& note);
    // Shows the "+" button whose menu inserts a template variable at the
    // cursor, for profile code.
    void ShowVariableMenu();

    // Runs the editor modally; true when it was closed with OK.
    bool Execute();

    QLabel* LabelNote;
    QPlainTextEdit* MemoCode;
    QLineEdit* EditCode;
    QCheckBox* CheckBoxOption;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QToolButton* ButtonVariables;

private:
    void setLines(const std::vector<std::string>& lines);
    std::vector<std::string> lines() const;
    QString memoText() const;
    void fitHeight();
    void insertVariable(const QString& name);

    bool multiLine_ = true;
};

}  // namespace kavel

#pragma once

#include <string>

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavel {

// The small dialog that asks for a file's new name. While the user types, it
// turns blanks into underscores; on entering the field it selects the part
// between an order prefix and the extension; on leaving it and on closing it
// adds the expected extension. Escape and Enter end it when released, once
// their press reached it.
class TFormRename : public QDialog {
    Q_OBJECT
public:
    explicit TFormRename(QWidget* owner = nullptr);

    const std::string& ExpectedExtension() const { return expectedExtension_; }
    // Also names the extension in the add-extension switch.
    void SetExpectedExtension(const std::string& extension);
    // Fills the field with a file's name; the part of it the user leaves as
    // it is comes back from NewName as the name's own bytes, also where they
    // are not UTF-8 and the field shows replacement characters.
    void SetFileName(const std::string& name);
    // The name as it stands, extension added.
    std::string NewName() const;

    void done(int result) override;

    QLabel* LabelPrompt;
    QLineEdit* EditFilename;
    QCheckBox* CheckBoxIntelligent;
    QCheckBox* CheckBoxConverter;
    QCheckBox* CheckBoxAddExt;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void convertSpaces();
    void selectIntelligently();
    void addExtension();
    std::string fieldText() const;

    std::string expectedExtension_;
    std::string fileName_;
    std::string shownFileName_;
    // The end key whose press reached the dialog, until its release.
    int pressedEndKey_ = Qt::Key_unknown;
};

}  // namespace kavel

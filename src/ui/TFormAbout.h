#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

namespace kavel {

// The about box: the program's long title, its home page, what it does, who
// translated the language in use, and whose work it builds on.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* owner);

    QLabel* LabelTitle;
    QLabel* LabelHomePage;
    QGroupBox* GroupDescription;
    QLabel* LabelDescription;
    QLabel* LabelTranslator;
    QGroupBox* GroupCredits;
    QLabel* LabelCredits;
    QPushButton* ButtonOk;
};

// The address the about box links to.
QString HomePageAddress();

}  // namespace kavel

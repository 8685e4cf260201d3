#pragma once

#include <string>

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kavel {

// Shows a text file for the user to read before a choice takes effect:
// "OK" goes on with it, "Abort" takes it back.
class TFormInfotext : public QDialog {
    Q_OBJECT
public:
    // The caption is the path the text was read from.
    TFormInfotext(const std::string& path, const std::string& text, QWidget* parent = nullptr);

    QPlainTextEdit* MemoText;
    QPushButton* ButtonOK;
    QPushButton* ButtonAbort;
};

}  // namespace kavel

#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "ui/TFormMain.h"

namespace kavel::test {

// Answers the message boxes the window opens, in order, by clicking their
// buttons, and remembers what they asked.
class MessageBoxAnswerer {
public:
    struct Seen {
        std::string Caption;
        std::string Text;
        QMessageBox::Icon Icon;
        QMessageBox::StandardButtons Buttons;
        // The captions of its Yes, No, Cancel and OK buttons, those it has.
        std::vector<std::string> ButtonTexts;
    };

    MessageBoxAnswerer();
    void Answer(QMessageBox::StandardButton button) { answers_.push_back(button); }
    const std::vector<Seen>& Asked() const { return asked_; }

private:
    void look();

    QTimer timer_;
    std::deque<QMessageBox::StandardButton> answers_;
    std::vector<Seen> asked_;
};

// The real main window over a scratch home and a scratch folder of photos.
class WindowFixture : public testing::Test {
protected:
    WindowFixture();
    ~WindowFixture() override;

    // A photograph-like JPEG in the photo folder.
    void photo(const std::string& name, int width = 300, int height = 200);
    // Types the photo folder into the directory field and runs Generate.
    void generate();
    TThumb& entry(const std::string& name);
    // The names of the list in order, and the grid's state column as "+"
    // (active) and "-" (inactive), row by row.
    std::string order() const;
    std::string gridStates() const;
    QString cell(int column, int row) const;
    void setCurrentRow(int row);

    TempDir home;
    TempDir photos;
    std::unique_ptr<TFormMain> window;
    MessageBoxAnswerer boxes;
    Session& session() { return window->session(); }
    TThumbScrollBox& list() { return window->session().List; }
};

// Runs `answer` on the next modal dialog of type Dialog once it shows.
template <typename Dialog>
void answerNextDialog(std::function<void(Dialog&)> answer) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start();
}

// Lets queued events (posted events, single-shot timers) run, for at least
// the given time and at least twice, so that what the first round queued runs too.
void processEvents(int milliseconds = 0);
// Processes events until the condition holds or two seconds have passed;
// whether it holds.
bool processEventsUntil(const std::function<bool()>& condition);

}  // namespace kavel::test

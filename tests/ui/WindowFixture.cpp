/*
 * Drives the real main window from tests and answers its modal message boxes. A polling timer
 * keeps running inside a box's nested event loop, so look() can record the box and press a button
 * while the calling code is still blocked. Photos written to the scratch folder reach the window
 * through generate(), and the remaining helpers read back the session's list and the grid. The two
 * free functions spin the event loop for work that finishes later.
 */
#include "ui/WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "base/LogMessage.h"
#include "support/PhotoFiles.h"
#include "ui/TFileGrid.h"

namespace kavel::test {

MessageBoxAnswerer::MessageBoxAnswerer() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start();
}

void MessageBoxAnswerer::look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Each tick looks afresh; once the click has hidden a box, later ticks skip it, so it is
    // recorded once.
    if (!box || !box->isVisible()) return;
    std::vector<std::string> buttonTexts;
    for (const QMessageBox::StandardButton standard :
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok})
        if (const QAbstractButton* button = box->button(standard)) buttonTexts.push_back(button->text().toStdString());
    asked_.push_back({box->windowTitle().toStdString(), box->text().toStdString(), box->icon(),
                      box->standardButtons(), buttonTexts});
    // With no queued answer the box is cancelled, so an unexpected question cannot block the test.
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    // A queued answer is used up even if the box lacks that button; the box is then rejected.
    if (QAbstractButton* button = box->button(answer))
        button->click();
    else
        box->reject();
}

WindowFixture::WindowFixture() {
    window = std::make_unique<TFormMain>(std::make_unique<TPreferences>(home.file("Kavel.ini")));
    window->session().Preferences->LowerCaseSaving = false;
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

WindowFixture::~WindowFixture() {
    // Left to member destruction, the window would outlive this body and `boxes`; resetting it
    // here lets the log close after it.
    window.reset();
    CloseActiveLog();
}

void WindowFixture::photo(const std::string& name, int width, int height) {
    writePhoto(photos.file(name), width, height);
}

void WindowFixture::generate() {
    window->EditDir->setText(QString::fromStdString(photos.path().string()));
    window->ActionGenerate->trigger();
}

TThumb& WindowFixture::entry(const std::string& name) {
    TThumb* found = list().Find(name);
    // Throwing spares callers a null check.
    if (!found) throw std::runtime_error("no entry " + name);
    return *found;
}

std::string WindowFixture::order() const {
    std::string names;
    const TThumbScrollBox& l = window->session().List;
    for (int i = 0; i < l.Count(); ++i) names += (i ? " " : "") + l.Items(i).Filename();
    return names;
}

std::string WindowFixture::gridStates() const {
    std::string states;
    // Row 0 is skipped; three rows with "x" only in the second give "+-+".
    for (int row = 1; row < window->FileGrid->RowCount(); ++row)
        states += cell(0, row) == QStringLiteral("x") ? '-' : '+';
    return states;
}

QString WindowFixture::cell(int column, int row) const { return window->FileGrid->CellText(column, row); }

void WindowFixture::setCurrentRow(int row) { window->FileGrid->SetCurrentRow(row); }

void processEvents(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    int rounds = 0;
    // Both limits must be met: 0 ms still means two rounds.
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (++rounds < 2 || timer.elapsed() < milliseconds);
}

bool processEventsUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    // Tested before the timeout, so a condition that already holds returns true without processing
    // events.
    while (!condition()) {
        if (timer.elapsed() > 2000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace kavel::test

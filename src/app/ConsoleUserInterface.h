#pragma once

#include <iosfwd>
#include <string>

#include "base/UserInterface.h"

namespace kavel {

// The front end of a run without a display. Questions are asked on the
// terminal when there is one to answer them; otherwise the question is printed
// with the default answer taken. Progress is one line that redraws itself, and
// only on a terminal: a run from cron keeps its output to what went wrong.
// Everything goes to the error stream so that standard output stays free for
// what the user asked to see.
class ConsoleUserInterface : public UserInterface {
public:
    ConsoleUserInterface(std::istream& input, std::ostream& output, bool inputIsTerminal, bool outputIsTerminal);
    // Standard input and standard error.
    ConsoleUserInterface();

    DialogAnswer Ask(const std::string& text, const std::string& caption, DialogButtons buttons,
                     DialogIcon icon, DialogAnswer defaultAnswer) override;
    void ShowError(const std::string& message) override;
    void SetStatus(const std::string& text) override;
    void SetProgress(int position, int maximum, const std::string& text) override;
    std::string Title() const override { return title_; }
    void SetTitle(const std::string& title) override;
    void SetBusy(bool busy) override;
    void ProcessEvents() override;
    void CloseWindow() override;
    void Minimise() override;
    void OpenPreferences() override;

    bool CloseRequested() const { return closeRequested_; }

private:
    void drawProgressLine();
    void clearProgressLine();

    std::istream& input_;
    std::ostream& output_;
    bool inputIsTerminal_;
    bool outputIsTerminal_;
    bool closeRequested_ = false;
    bool progressLineShown_ = false;
    std::string progress_;
    std::string status_;
    std::string title_ = "Kavel";
};

}  // namespace kavel

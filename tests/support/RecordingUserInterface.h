#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/UserInterface.h"

namespace kavel::test {

// A front end that remembers what the actions showed it and answers questions
// from a queue of scripted answers, or with their default once that is empty.
class RecordingUserInterface : public UserInterface {
public:
    struct Question {
        std::string Text;
        std::string Caption;
        DialogButtons Buttons;
        DialogIcon Icon;
        DialogAnswer Default;
    };

    DialogAnswer Ask(const std::string& text, const std::string& caption, DialogButtons buttons, DialogIcon icon,
                     DialogAnswer defaultAnswer) override;
    void ShowError(const std::string& message) override;
    void SetStatus(const std::string& text) override;
    void SetProgress(int position, int maximum, const std::string& text) override;
    std::string Title() const override { return CurrentTitle; }
    void SetTitle(const std::string& title) override;
    void SetBusy(bool busy) override;
    void ProcessEvents() override;
    void CloseWindow() override;
    void Minimise() override;
    void OpenPreferences() override;

    std::deque<DialogAnswer> Answers;
    std::vector<Question> Questions;
    std::vector<std::string> Errors;
    std::vector<std::string> Statuses;
    std::vector<std::string> ProgressTexts;
    struct Progress {
        int Position;
        int Maximum;
        std::string Text;
    };
    std::vector<Progress> ProgressCalls;
    std::vector<std::string> Titles;
    std::vector<bool> BusyChanges;
    // Every call above in the order it came, with its arguments, one line
    // each ("status: Saving...", "progress: 2/5 40 %", ...).
    std::vector<std::string> Calls;
    int CloseRequests = 0;
    bool Minimised = false;
    int PreferencesOpened = 0;
    std::string CurrentTitle = "Kavel";
    // Runs at every ProcessEvents call, e.g. to press Abort part way.
    std::function<void()> OnProcessEvents;
};

}  // namespace kavel::test

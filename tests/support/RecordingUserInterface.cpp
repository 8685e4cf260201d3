/*
 * Records what the tested code does to its front end, without showing anything. The overrides add
 * a line to Calls, which keeps the order across different kinds of call, and apart from
 * ProcessEvents they also store the values or count the request in a member of their own.
 */
#include "support/RecordingUserInterface.h"

#include <string>

namespace kavel::test {

DialogAnswer RecordingUserInterface::Ask(const std::string& text, const std::string& caption, DialogButtons buttons,
                                         DialogIcon icon, DialogAnswer defaultAnswer) {
    Calls.push_back("ask: " + caption + ": " + text);
    Questions.push_back({text, caption, buttons, icon, defaultAnswer});
    // With one answer queued and two questions asked, the first gets the queued answer and the
    // second its own default.
    if (Answers.empty()) return defaultAnswer;
    const DialogAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void RecordingUserInterface::ShowError(const std::string& message) {
    Calls.push_back("error: " + message);
    Errors.push_back(message);
}

void RecordingUserInterface::SetStatus(const std::string& text) {
    Calls.push_back("status: " + text);
    Statuses.push_back(text);
}

void RecordingUserInterface::SetProgress(int position, int maximum, const std::string& text) {
    Calls.push_back("progress: " + std::to_string(position) + "/" + std::to_string(maximum) + " " + text);
    ProgressTexts.push_back(text);
    ProgressCalls.push_back({position, maximum, text});
}

void RecordingUserInterface::SetTitle(const std::string& title) {
    Calls.push_back("title: " + title);
    // Title returns this, so code that saves and later restores the title reads back what it set.
    CurrentTitle = title;
    Titles.push_back(title);
}

void RecordingUserInterface::SetBusy(bool busy) {
    Calls.push_back(busy ? "busy" : "not busy");
    BusyChanges.push_back(busy);
}

void RecordingUserInterface::ProcessEvents() {
    Calls.push_back("events");
    // Runs after the call is recorded, so whatever the hook triggers on this object follows
    // "events" in Calls. Calling an empty std::function would throw.
    if (OnProcessEvents) OnProcessEvents();
}

void RecordingUserInterface::CloseWindow() {
    Calls.push_back("close");
    CloseRequests++;
}

void RecordingUserInterface::Minimise() {
    Calls.push_back("minimise");
    Minimised = true;
}

void RecordingUserInterface::OpenPreferences() {
    Calls.push_back("preferences");
    PreferencesOpened++;
}

}  // namespace kavel::test

#pragma once

#include <string>

namespace kavel {

enum class DialogButtons { YesNo, YesNoCancel, OK };
enum class DialogIcon { None, Question, Warning, Information };
enum class DialogAnswer { Yes, No, Cancel, OK };

// What the actions need from whoever shows them: the main window, or the
// console when no display can be opened.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    // Returns the button pressed; a front end that cannot ask anybody
    // returns `defaultAnswer`.
    virtual DialogAnswer Ask(const std::string& text, const std::string& caption, DialogButtons buttons,
                             DialogIcon icon, DialogAnswer defaultAnswer) = 0;
    virtual void ShowError(const std::string& message) = 0;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetProgress(int position, int maximum, const std::string& text) = 0;
    // The application title, which long runs change for their progress and
    // restore afterwards.
    virtual std::string Title() const = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetBusy(bool busy) = 0;
    // Lets the front end deliver pending input; this is where Abort is noticed.
    virtual void ProcessEvents() = 0;
    virtual void CloseWindow() = 0;
    virtual void Minimise() = 0;
    // Opens the preferences dialog modally; a front end without one does nothing.
    virtual void OpenPreferences() = 0;
};

}  // namespace kavel

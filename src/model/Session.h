#pragma once

#include <memory>

#include "base/UserInterface.h"
#include "base/WindowFlags.h"
#include "base/WorkingSettings.h"
#include "model/ThumbScrollBox.h"
#include "prefs/Preferences.h"

namespace kavel {

// What the actions of the main window work on: the one preferences store,
// the working settings, the window and process flags, the image list, and the
// front end that shows them.
struct Session {
    Session(UserInterface& ui, std::unique_ptr<TPreferences> preferences)
        : Ui(ui), Preferences(std::move(preferences)) {}

    UserInterface& Ui;
    std::unique_ptr<TPreferences> Preferences;
    WorkingSettings Settings;
    WindowFlags Flags;
    ProcessFlags Process;
    // Reaches the store through the session: --ini-file replaces it.
    TThumbScrollBox List{[this]() -> TPreferences& { return *Preferences; }};
};

}  // namespace kavel

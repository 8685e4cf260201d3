#pragma once

#include <string>

#include "base/WorkingSettings.h"
#include "prefs/Preferences.h"

namespace kavel {

enum class SaveOption { OnlyOriginals, OnlyThumbs, Slideshow };

// The captions of the save-options menu entries.
std::string SaveOptionCaption(SaveOption option);

// A click on a save-options entry: toggles it and keeps the two exclusive
// entries apart, the clicked one winning; a click on the slide-show entry
// stores its state in the profile and, if both exclusive entries were
// checked, leaves "only thumbs" checked.
void ClickSaveOption(WorkingSettings& settings, TPreferences& preferences, SaveOption clicked);

// "Save options: " and the caption of each checked entry, slide show first.
std::string SaveOptionsLabel(const WorkingSettings& settings);

}  // namespace kavel

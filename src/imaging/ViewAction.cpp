#include "imaging/ViewAction.h"

#include "imaging/ExternalProgramme.h"
#include "model/ThumbScrollBox.h"
#include "prefs/Preferences.h"

namespace kavel {

bool ActionViewExecute(const TThumbScrollBox& list, const TPreferences& preferences) {
    if (preferences.ViewCommand.empty()) return false;
    const TThumb* entry = list.CurrentEntry();
    if (!entry || entry->Filename().empty()) return false;
    return StartDetached(ExpandProgramPath(preferences.ViewCommand), preferences.ViewParam,
                         ViewPlaceholders(entry->Filename()), entry->DirName());
}

}  // namespace kavel

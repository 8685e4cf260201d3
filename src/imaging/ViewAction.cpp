/*
 * Starts the configured viewer on the list's current entry, and reports a failed start both in the
 * status text and by returning false.
 */
#include "imaging/ViewAction.h"

#include "base/UserInterface.h"
#include "i18n/FormatText.h"
#include "i18n/Translate.h"
#include "imaging/ExternalProgramme.h"
#include "model/ThumbScrollBox.h"
#include "prefs/Preferences.h"

namespace kavel {

bool ActionViewExecute(const TThumbScrollBox& list, const TPreferences& preferences, UserInterface& ui) {
    if (preferences.ViewCommand.empty()) return false;
    const TThumb* entry = list.CurrentEntry();
    // An entry without a file name counts as no entry, and the status text stays unchanged.
    if (!entry || entry->Filename().empty()) return false;
    const std::string viewer = ExpandProgramPath(preferences.ViewCommand);
    if (StartDetached(viewer, preferences.ViewParam, ViewPlaceholders(entry->Filename()), entry->DirName()))
        return true;
    ui.SetStatus(FormatText(Translate("Could not start the viewer %s"), {viewer}));
    return false;
}

}  // namespace kavel

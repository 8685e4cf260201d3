#pragma once

namespace kavel {

class TPreferences;
class TThumbScrollBox;
class UserInterface;

// Shows the list's current entry in the configured viewer: the expanded
// ViewCommand with ViewParam, "$$NAME$$" standing for the bare file name,
// started in the entry's directory and not awaited. Nothing happens without
// a viewer or a current entry. A viewer that cannot be started is named in
// the status text. True when the viewer runs.
bool ActionViewExecute(const TThumbScrollBox& list, const TPreferences& preferences, UserInterface& ui);

}  // namespace kavel

#pragma once

namespace kavel {

class TPreferences;
class TThumbScrollBox;

// Shows the list's current entry in the configured viewer: the expanded
// ViewCommand with ViewParam, "$$NAME$$" standing for the bare file name,
// started in the entry's directory and not awaited. Nothing happens without
// a viewer or a current entry. False when nothing could be started.
bool ActionViewExecute(const TThumbScrollBox& list, const TPreferences& preferences);

}  // namespace kavel

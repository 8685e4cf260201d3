#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kavel {

class TPreferences;
class TThumbScrollBox;

// The gallery index page from the current profile: HTMLPre, for every entry
// in the gallery (TThumb::InGallery) the image code (HTMLImg with the entry's variables), HTMLMid after
// every MidNum images but not after the last, then HTMLAfter. Nothing when the
// list is empty and createEmpty is not set; the page then keeps the text it
// had. Written as a file, every line ends with CR LF (WriteLinesFile).
std::optional<std::vector<std::string>> BuildIndexPage(const TThumbScrollBox& list, const TPreferences& preferences,
                                                       bool createEmpty);

}  // namespace kavel

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kavel {

class TPreferences;
class TThumb;
class TThumbScrollBox;
class UserInterface;

// The lines of the slide template file. A line that begins, after optional
// white space, with "<!--", optional white space, "KAVEL_" (any letter case)
// and a word is a marker line: the word (IMG, PREV, NEXT, FIRST, LAST, any
// letter case) says which code of the profile takes the line's place.
struct SlideTemplate {
    std::vector<std::string> Lines;
};

struct SlideTemplateLoad {
    // The user chose not to go on without the template: the save run ends at
    // once with false.
    bool Declined = false;
    // Nothing when the run goes on without slides.
    std::optional<SlideTemplate> Template;
};

// Reads the template once per save run. When the file cannot be read, asks
// whether to go on without slides ("Failure", Yes/No, default Yes).
SlideTemplateLoad LoadSlideTemplate(const std::string& path, UserInterface& ui);

// SlidePrefix, the slide number with at least three digits and, with
// ImageNamesInSlideNames, "-" and the image's name without extension, then
// ".html"; all lower-cased while LowerCaseSaving is on.
std::string SlideFileName(const TThumb& entry, const TPreferences& preferences);

// Where a slide stands among the K active entries of the run.
struct SlidePosition {
    int Number = 0;                    // R, from 1
    int Count = 0;                     // K
    const TThumb* Previous = nullptr;  // the previous active entry; nullptr on slide 1
    const TThumb* Next = nullptr;      // the next active entry; nullptr on slide K
    const TThumb* First = nullptr;     // the first and last active entries, never nullptr
    const TThumb* Last = nullptr;
};

// Numbers the entries in the gallery (active, not left out) 1 to K in list
// order and gives every other entry the slide number -1, as each save run
// does first. Element R - 1 is the position of slide R.
std::vector<SlidePosition> NumberSlides(TThumbScrollBox& list);

// The slide's lines. Marker lines become "<!-- KAVEL_" + word + " --> " and
// the profile's code for the word with the variables of the entry and of its
// neighbours (NEXT_, PREV_; FIRST_ on FIRST lines, LAST_ on LAST lines); the
// other lines get the entry's variables and the counters IMGCOUNT (K) and
// IMGNUMBER (R).
std::vector<std::string> BuildSlide(const SlideTemplate& slideTemplate, const TThumb& entry,
                                    const SlidePosition& position, const TPreferences& preferences);

// Writes the slide to the entry's SaveToDirName() + SlideFileName(),
// replacing the file, and returns that path. Errors are std::system_error.
std::string WriteSlide(const SlideTemplate& slideTemplate, const TThumb& entry, const SlidePosition& position,
                       const TPreferences& preferences);

}  // namespace kavel

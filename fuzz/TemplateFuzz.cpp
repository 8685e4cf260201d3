// Fills arbitrary template text with the variables of an entry whose comment
// is arbitrary too: as index code and as the lines of a slide template with
// its marker lines. Input: one byte choosing the variable prefix, the comment,
// a NUL byte, the template text.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzScratch.h"
#include "base/TextFile.h"
#include "gallery/SlidePages.h"
#include "gallery/TemplateVariables.h"
#include "model/Thumb.h"
#include "model/ThumbScrollBox.h"
#include "prefs/Preferences.h"
#include "support/PhotoFiles.h"

namespace {

struct Gallery {
    Gallery() {
        list.Directory = kavel::fuzz::ScratchDirectory() + "/";
        for (const std::string name : {"Beach 01.jpg", "b&w.jpg"}) {
            kavel::test::writePhoto(list.Directory + name, 40, 30);
            list.AddFile(name);
        }
    }

    kavel::TPreferences preferences{kavel::fuzz::ScratchDirectory() + "/Kavel.ini", [](const std::string&) {}};
    kavel::TThumbScrollBox list{[this]() -> kavel::TPreferences& { return preferences; }};
};

constexpr std::array<std::string_view, 5> Prefixes{"", "NEXT_", "PREV_", "FIRST_", "LAST_"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Gallery gallery;
    if (size == 0) return 0;
    const std::string_view prefix = Prefixes[data[0] % Prefixes.size()];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = std::min(rest.find('\0'), rest.size());
    const std::string_view text = rest.substr(std::min(split + 1, rest.size()));

    kavel::TThumb& entry = gallery.list.Items(0);
    entry.SetComment(std::string(rest.substr(0, split)));
    kavel::SubstituteIndexVariables(text, entry, 1, 2, prefix, gallery.preferences);

    kavel::SlideTemplate slideTemplate;
    for (const std::string_view line : kavel::SplitLines(text)) slideTemplate.Lines.emplace_back(line);
    const std::vector<kavel::SlidePosition> positions = kavel::NumberSlides(gallery.list);
    for (std::size_t i = 0; i < positions.size(); ++i)
        kavel::BuildSlide(slideTemplate, gallery.list.Items(static_cast<int>(i)), positions[i], gallery.preferences);
    return 0;
}

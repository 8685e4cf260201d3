#include "gallery/IndexPage.h"

#include "gallery/TemplateVariables.h"
#include "model/ThumbScrollBox.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

// The code block as one text with CR LF after each line, then cut after its
// last character above the blank, so it ends without a line break.
std::string joinedCode(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    return text;
}

// One line per CR LF-separated part; the empty text is one empty line.
void appendLines(std::vector<std::string>& page, const std::string& text) {
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        page.push_back(text.substr(start, end - start));
    page.push_back(text.substr(start));
}

int galleryCount(const TThumbScrollBox& list) {
    int count = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i).InGallery()) ++count;
    return count;
}

}  // namespace

std::optional<std::vector<std::string>> BuildIndexPage(const TThumbScrollBox& list, const TPreferences& preferences,
                                                       bool createEmpty) {
    if (list.Count() == 0 && !createEmpty) return std::nullopt;

    std::vector<std::string> page = preferences.HTMLPre;
    const std::string imageCode = joinedCode(preferences.HTMLImg);
    const std::string betweenCode = joinedCode(preferences.HTMLMid);
    const int count = galleryCount(list);
    int number = 1;
    int inGroup = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const auto& entry = list.Items(i);
        if (!entry.InGallery()) continue;
        appendLines(page, SubstituteIndexVariables(imageCode, entry, number, count, "", preferences));
        ++inGroup;
        const bool lastActive = number == count;
        ++number;
        if (inGroup >= preferences.MidNum && !lastActive) {
            appendLines(page, betweenCode);
            inGroup = 0;
        }
    }
    page.insert(page.end(), preferences.HTMLAfter.begin(), preferences.HTMLAfter.end());
    return page;
}

}  // namespace kavel

#include "gallery/TemplateVariables.h"

#include <utility>

#include "gallery/CaptionTexts.h"
#include "gallery/SlidePages.h"
#include "gallery/TextEncoders.h"
#include "imaging/Writer.h"
#include "i18n/TextCase.h"
#include "metadata/ValueText.h"
#include "model/Thumb.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

// A text under replacement: each step works on the result of the one before.
class Substitution {
public:
    Substitution(std::string_view text, std::string_view prefix) : text_(text), prefix_(prefix) {}

    void replace(std::string_view name, std::string_view value) { replacePrefixed(prefix_, name, value); }
    void replaceUnprefixed(std::string_view name, std::string_view value) { replacePrefixed("", name, value); }

    // The URL forms escape "." as "%2E"; links keep their dots readable, so
    // every "%2E" of the text goes back to ".", also one the code holds itself.
    void restoreDots() { text_ = ReplaceAllIgnoringCase(text_, "%2E", "."); }

    std::string result() && { return std::move(text_); }

private:
    void replacePrefixed(std::string_view prefix, std::string_view name, std::string_view value) {
        std::string variable = "$$";
        variable += prefix;
        variable += name;
        variable += "$$";
        text_ = ReplaceAllIgnoringCase(text_, variable, value);
    }

    std::string text_;
    std::string prefix_;
};

std::string savedName(const std::string& name, const TPreferences& preferences) {
    return preferences.LowerCaseSaving ? LowerCase(name) : name;
}

std::string folderName(const TPreferences& preferences) {
    return preferences.CreateDir ? preferences.DirectoryName : ".";
}

// The candidates of an img element's srcset: the thumbnail alone, or with the
// double-size thumbnail for screens of twice the density.
std::string srcset(const TThumb& entry, const std::string& thumbName, const TPreferences& preferences) {
    if (!WritesDoubleThumbnail(entry, preferences)) return UrlEncode(thumbName);
    return UrlEncode(thumbName) + " 1x, " + UrlEncode(DoubleThumbnailFileName(entry, preferences)) + " 2x";
}

// Thumbnails that a browser is to load at once: about what the first screen
// of a desktop shows (three rows of seven to nine). The ones after them wait
// until the reader scrolls towards them, which a phone, showing only six,
// would want sooner; but a first screen that waits for its images looks
// broken, and a few small thumbnails more cost little.
constexpr int kThumbnailsLoadedAtOnce = 24;

}  // namespace

std::string SubstituteEntryVariables(std::string_view text, const TThumb& entry, std::string_view prefix,
                                     const TPreferences& preferences) {
    // The names of the files the writers write, so links always find them.
    const std::string thumbName = ThumbnailFileName(entry, preferences);
    const std::string slideName = savedName(SlideFileName(entry, preferences), preferences);
    const std::string name = OriginalFileName(entry, preferences);
    const std::string comment = NormaliseComment(entry.Comment());
    const std::string strippedComment = StripTags(comment);

    Substitution s(text, prefix);
    s.replaceUnprefixed("FOLDERNAME", folderName(preferences));
    s.replaceUnprefixed("INDEXFILENAME", preferences.IndexFileName);
    s.replaceUnprefixed("URLINDEXFILENAME", UrlEncode(preferences.IndexFileName));
    s.replace("TH_NAME", HtmlEncode(thumbName));
    s.replace("TH_URLNAME", UrlEncode(thumbName));
    s.replace("TH_SRCSET", srcset(entry, thumbName, preferences));
    s.restoreDots();
    s.replace("SLIDENAME", HtmlEncode(slideName));
    s.replace("URLSLIDENAME", UrlEncode(slideName));
    s.replace("NAME", HtmlEncode(name));
    s.replace("URLNAME", UrlEncode(name));
    s.replace("PICTURENAME", HtmlEncode(WithoutExtension(name)));
    s.restoreDots();
    s.replace("TH_WIDTH", std::to_string(entry.Width()));
    s.replace("TH_HEIGHT", std::to_string(entry.Height()));
    s.replace("WIDTH", std::to_string(entry.DimensionX));
    s.replace("HEIGHT", std::to_string(entry.DimensionY));
    s.replace("SIZE", std::to_string(entry.Size));
    s.replace("SHOTDATE_ISO", HtmlEncode(ShotDateIsoText(entry)));
    s.replace("SHOTDATE", HtmlEncode(ShotDateLongText(entry)));
    s.replace("CAMERA", HtmlEncode(CameraText(entry)));
    s.replace("EXPOSURE", HtmlEncode(ExposureText(entry)));
    s.replace("COMMENT", HtmlEncode(comment));
    s.replace("COMMENT_STRIPHTML", strippedComment);
    s.replace("COMMENT_KEEPHTML", comment);
    s.replace("COMMENT_STRIPHTML_ENCODED", HtmlEncode(strippedComment));
    // An image needs a text for those who cannot see it; the file name is the
    // one every photograph has.
    s.replace("ALTTEXT", HtmlEncode(TrimmedText(strippedComment).empty() ? name : strippedComment));
    return std::move(s).result();
}

std::string SubstituteIndexVariables(std::string_view text, const TThumb& entry, int number, int count,
                                     std::string_view prefix, const TPreferences& preferences) {
    Substitution s(SubstituteEntryVariables(text, entry, prefix, preferences), prefix);
    s.replace("IMGCOUNT", std::to_string(count));
    s.replace("IMGNUMBER", std::to_string(number));
    s.replace("IMGCOUNT_LZ", ThreeDigits(count));
    s.replace("IMGNUMBER_LZ", ThreeDigits(number));
    s.replace("TH_LOADING", number <= kThumbnailsLoadedAtOnce ? "eager" : "lazy");
    return std::move(s).result();
}

}  // namespace kavel

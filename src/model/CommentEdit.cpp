#include "model/CommentEdit.h"

#include "i18n/FormatText.h"
#include "i18n/Translate.h"
#include "model/Thumb.h"
#include "prefs/Preferences.h"

namespace kavel {

std::string CommentForEditing(const std::string& comment) {
    const std::string shown = comment.substr(0, comment.find('\0'));
    std::string text;
    text.reserve(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        if (c == '\r' || c == '\n') {
            text += "\r\n";
            if (c == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n') ++i;
        } else {
            text += c;
        }
    }
    return text;
}

std::string CommentEditorTitle(const std::string& fileName) {
    return FormatText(Translate("Edit comment for %s"), {fileName});
}

void FinishCommentEdit(TThumb& entry, TPreferences& preferences, const CommentEditResult& result) {
    if (result.Accepted) {
        entry.SetComment(result.Text);
        if (result.StoreInOriginal) entry.StoreCommentInFile();
    }
    preferences.CommentsToOriginal = result.StoreInOriginal;
}

}  // namespace kavel

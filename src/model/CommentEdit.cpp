/*
 * Carries an image comment into a text editor and back. CommentForEditing makes the displayed
 * text, and CommentAfterEditing makes it again to detect an untouched edit, so its result must
 * depend on the comment alone. FinishCommentEdit applies the outcome to the entry and the
 * preferences.
 */
#include "model/CommentEdit.h"

#include "i18n/FormatText.h"
#include "i18n/Translate.h"
#include "i18n/Utf8Text.h"
#include "model/Thumb.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

// What the editor shows of a comment: a zero byte ends it.
std::string shownPart(const std::string& comment) { return comment.substr(0, comment.find('\0')); }

}  // namespace

std::string CommentForEditing(const std::string& comment) {
    std::string shown = shownPart(comment);
    // Checked after the cut, so bytes behind the first zero cannot turn a UTF-8 comment into
    // Latin-1.
    if (!IsValidUtf8(shown)) shown = Latin1AsUtf8(shown);
    std::string text;
    text.reserve(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        if (c == '\r' || c == '\n') {
            text += "\r\n";
            // Skips the LF of a CR LF pair, which would otherwise become a second line break.
            if (c == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n') ++i;
        } else {
            text += c;
        }
    }
    return text;
}

std::string CommentEditorNote(const std::string& comment) {
    if (IsValidUtf8(shownPart(comment))) return std::string();
    return Translate(
        "This comment is not UTF-8 text and is shown as Latin-1. Left unchanged, it is kept byte for byte; a "
        "changed comment is saved as UTF-8.");
}

std::string CommentEditorTitle(const std::string& fileName) {
    return FormatText(Translate("Edit comment for %s"), {fileName});
}

std::string CommentAfterEditing(const std::string& comment, const std::string& edited) {
    return edited == CommentForEditing(comment) ? shownPart(comment) : edited;
}

void FinishCommentEdit(TThumb& entry, TPreferences& preferences, const CommentEditResult& result) {
    if (result.Accepted) {
        entry.SetComment(CommentAfterEditing(entry.Comment(), result.Text));
        if (result.StoreInOriginal) entry.StoreCommentInFile();
    }
    // Reached for an edit that was not accepted too, so the check box is remembered either way.
    preferences.CommentsToOriginal = result.StoreInOriginal;
}

}  // namespace kavel

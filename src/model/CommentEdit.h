#pragma once

#include <string>

namespace kavel {

class TPreferences;
class TThumb;

// The comment as the multi-line editor shows it: cut at its first zero byte,
// every line break (CR LF, a lone CR or a lone LF) written as CR LF.
std::string CommentForEditing(const std::string& comment);

// The title of the editor for the entry's file name.
std::string CommentEditorTitle(const std::string& fileName);

// How the editor ended: Text has CR LF between its lines and none after the
// last one.
struct CommentEditResult {
    bool Accepted = false;
    std::string Text;
    bool StoreInOriginal = false;
};

// Takes an accepted text as the entry's comment and, when asked, writes it
// into the file (also when it did not change); then the check box's state is
// remembered in CommentsToOriginal. A failing write reaches the caller before
// that, so the preference keeps its old value while the entry keeps the new
// comment.
void FinishCommentEdit(TThumb& entry, TPreferences& preferences, const CommentEditResult& result);

}  // namespace kavel

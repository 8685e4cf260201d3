#pragma once

#include <string>

namespace kavel {

class TPreferences;
class TThumb;

// The comment as the multi-line editor shows it, in UTF-8: cut at its first
// zero byte, every line break (CR LF, a lone CR or a lone LF) written as
// CR LF. A comment that is not UTF-8 is read as Latin-1, one character per
// byte, so that nothing of it is lost on the way through the editor.
std::string CommentForEditing(const std::string& comment);

// What the editor says above the text: why the comment looks as it does,
// empty when there is nothing to say.
std::string CommentEditorNote(const std::string& comment);

// The title of the editor for the entry's file name.
std::string CommentEditorTitle(const std::string& fileName);

// The comment an edit leaves: the text the editor ended with, unless it is
// the text the editor was given; then the comment's own bytes up to its
// first zero byte, lone line breaks and bytes that are not UTF-8 included.
std::string CommentAfterEditing(const std::string& comment, const std::string& edited);

// How the editor ended: Text has CR LF between its lines and none after the
// last one.
struct CommentEditResult {
    bool Accepted = false;
    std::string Text;
    bool StoreInOriginal = false;
};

// Takes an accepted text as the entry's comment (CommentAfterEditing) and,
// when asked, writes it into the file (also when it did not change); then
// the check box's state is remembered in CommentsToOriginal. A failing write
// reaches the caller before that, so the preference keeps its old value
// while the entry keeps the new comment.
void FinishCommentEdit(TThumb& entry, TPreferences& preferences, const CommentEditResult& result);

}  // namespace kavel

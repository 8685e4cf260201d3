#pragma once

#include <string>

namespace kavel {

class TThumbScrollBox;

// The renames that work on every entry of the list, in list order (the file
// grid's row order, entry n in row n). Each goes through TThumb::RenameFile,
// so none replaces another file; a refused rename leaves that entry as it
// was, says nothing and the walk goes on.

// How many digits the numbers of order prefixes get for a list of `count`
// entries: as many as count has, at least two.
int OrderPrefixDigits(int count);

// The name of entry `number` (from 1) with its order and state prefix: the
// number in `digits` digits, "-" for an active or "x-" for an inactive entry,
// then the name without the prefix it carried before.
std::string OrderedName(const std::string& name, int number, int digits, bool active);

// Writes every entry's place and state into its file name.
void StoreOrder(TThumbScrollBox& list);
// Takes the order prefixes off again; names without one stay.
void RemoveOrder(TThumbScrollBox& list);
// Lower-cases every file name (letters outside ASCII included).
void RenameAllToLowerCase(TThumbScrollBox& list);

}  // namespace kavel

#pragma once

#include <string>
#include <vector>

namespace kavel {

class TThumb;
class TThumbScrollBox;

// The Orientation entry of the entry's Exif block as it was read (1-8); 0
// when there is none.
int StoredOrientation(const TThumb& entry);

// Whether the entry's photo is stored other than upright: its Orientation
// entry is 2 to 8.
bool StoredTurned(const TThumb& entry);

// Turns the entry's file upright in place by the lossless transform that its
// Orientation entry, as the file holds it now, asks for, sets that entry to 1
// in its own two bytes and reloads the entry as a turn does. The file keeps
// every other byte of its metadata. False, with the file not rewritten, when
// the entry is 1 or missing. A photo that the transform would cut on two
// edges, or could not mirror for a side shorter than one block, is refused
// with a std::runtime_error, as are errors of reading and writing; the file
// stays as it was and the entry is not reloaded.
bool TurnUpright(TThumb& entry);

// TurnUpright for the entry named `name`, then the list is arranged; the
// entry turned, or nullptr when none has that name or it needed no turn.
TThumb* TurnEntryUpright(TThumbScrollBox& list, const std::string& name);

// TurnUpright for every active entry stored other than upright, then the
// list is arranged. A refusal or error ends the turn of that photo only;
// the texts that tell the user about them, in the list's order.
std::vector<std::string> TurnAllUpright(TThumbScrollBox& list);

}  // namespace kavel

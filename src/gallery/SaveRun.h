#pragma once

#include <string>

namespace kavel {

struct Session;

// Where a save run writes, ending with "/": the output directory of the
// preferences (relative to the image directory unless absolute) when
// CreateDir is on, otherwise the image directory of the directory field.
std::string OutputDirectory(const Session& session);

// The Save action: checks the settings and asks about risky ones (through the
// log first while one is open), among them rewriting the photos in place, also
// through an output directory that is the image directory by another name;
// writes the thumbnails, new originals and
// slides of all active entries and then the index page. An entry whose files
// would bear the names of an earlier entry's is left out and named in a
// warning (log and status text) instead of overwriting them. True when the run
// reached its end having saved ("Work done."); ThumbsSaved tells the same.
// Throws std::runtime_error when a logged run refuses to overwrite the
// originals; any other failure ends the run with false, its message (the
// step, the file, the reason) logged, or shown when no log takes it.
bool ActionSaveExecute(Session& session);

// The save loop over the entries. False after an abort, or when the user chose
// not to go on without the slide template.
bool SaveEntries(Session& session);

}  // namespace kavel

#pragma once

namespace kavel {

struct Session;

// The run that a directory argument starts: the scan of the directory field,
// then, when save is true and the scan was not abandoned, the save run. An
// error of either step is not shown (a log holds it); with QuitWhenDone the
// window is asked to close. True when the run did what was asked.
bool BatchRun(Session& session, bool save);

}  // namespace kavel

#pragma once

#include <functional>

namespace kavel {

struct Session;

// The save run. True when it reached its end having saved ("Work done.");
// errors that escape it are caught by the batch run.
using SaveAction = std::function<bool(Session&)>;

// The run that a directory argument starts: the scan of the directory field,
// then, when save is true, the scan was not abandoned and a save action is
// given, the save run. An error of either step is not shown: a log holds it,
// and without a log it goes to standard error. With QuitWhenDone the window is
// asked to close. True when the run did what
// was asked: the scan scanned and, when a save followed, the save saved.
bool BatchRun(Session& session, bool save, const SaveAction& saveAction);

}  // namespace kavel

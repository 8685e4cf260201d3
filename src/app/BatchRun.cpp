#include "app/BatchRun.h"

#include <exception>

#include "model/Session.h"
#include "model/DirectoryScan.h"

namespace kavel {

namespace {

void closeWhenDone(Session& session) {
    if (session.Flags.QuitWhenDone) session.Ui.CloseWindow();
}

}  // namespace

bool BatchRun(Session& session, bool save, const SaveAction& saveAction) {
    bool scanned = false;
    session.Process.SaveFollowsScan = save && saveAction;
    try {
        scanned = Generate(session) == GenerateOutcome::Scanned;
    } catch (const std::exception&) {
        // The log holds the error already; a batch run shows nothing.
        closeWhenDone(session);
    }
    session.Process.SaveFollowsScan = false;
    if (!save || session.Flags.RunAborted || !saveAction) return scanned;

    try {
        return saveAction(session) && scanned;
    } catch (const std::exception&) {
        closeWhenDone(session);
        return false;
    }
}

}  // namespace kavel

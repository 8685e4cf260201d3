#include "app/BatchRun.h"

#include <exception>
#include <iostream>

#include "base/LogMessage.h"
#include "model/Session.h"
#include "model/DirectoryScan.h"

namespace kavel {

namespace {

void closeWhenDone(Session& session) {
    if (session.Flags.QuitWhenDone) session.Ui.CloseWindow();
}

// The log holds the error of a logged run. Without one the error still has to
// reach whoever started the run, and standard error does so without a box that
// an unattended run would wait on.
void reportWithoutLog(const std::exception& error) {
    if (!ActiveLog()) std::cerr << "kavel: " << error.what() << std::endl;
}

}  // namespace

bool BatchRun(Session& session, bool save, const SaveAction& saveAction) {
    bool scanned = false;
    session.Process.SaveFollowsScan = save && saveAction;
    try {
        scanned = Generate(session) == GenerateOutcome::Scanned;
    } catch (const std::exception& error) {
        reportWithoutLog(error);
        closeWhenDone(session);
    }
    session.Process.SaveFollowsScan = false;
    if (!save || session.Flags.RunAborted || !saveAction) return scanned;

    try {
        return saveAction(session) && scanned;
    } catch (const std::exception& error) {
        reportWithoutLog(error);
        closeWhenDone(session);
        return false;
    }
}

}  // namespace kavel

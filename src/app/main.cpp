#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/BatchRun.h"
#include "app/CommandLineOptions.h"
#include "app/ConsoleUserInterface.h"
#include "base/LogMessage.h"
#include "base/ProgramDirectory.h"
#include "model/Session.h"
#include "app/StartUp.h"
#include "gallery/SaveRun.h"

namespace {

using namespace kavel;

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

bool displayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform).rfind("offscreen", 0) == 0) return false;
    return environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY");
}

int runWithoutWindow(ConsoleUserInterface& console, Session& session, const StartUpResult& startUp) {
    if (startUp.HelpRequested) {
        std::cout << CommandLineHelp();
        return EXIT_SUCCESS;
    }
    if (startUp.CommandLineError) return EXIT_FAILURE;
    // Without a window to stay open for, a batch run ends when it is done.
    if (startUp.BatchStart)
        return BatchRun(session, startUp.BatchSave, ActionSaveExecute) ? EXIT_SUCCESS : EXIT_FAILURE;
    console.ShowError(displayAvailable()
                          ? "this build has no main window yet; give an image directory to run without one"
                          : "no display to open the main window on; give an image directory to run without one");
    return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
    SetProgramDirectory(RunningProgramDirectory());
    ConsoleUserInterface console;
    Session session(console, std::make_unique<TPreferences>(""));

    const StartUpResult startUp = StartUp(session, std::vector<std::string>(argv, argv + argc));
    const int status = runWithoutWindow(console, session, startUp);

    // The program ends the same way whatever happened: log closed, and the
    // preferences written back unless the command line overrode them.
    CloseActiveLog();
    session.Preferences.reset();
    return status;
}

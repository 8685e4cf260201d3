#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "app/BatchRun.h"
#include "app/CommandLineOptions.h"
#include "app/ConsoleUserInterface.h"
#include "app/StartUp.h"
#include "base/LogMessage.h"
#include "base/ProgramDirectory.h"
#include "gallery/SaveRun.h"
#include "model/Session.h"
#include "ui/TFormMain.h"

namespace {

using namespace kavel;

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The offscreen platform draws windows nobody sees: a start there runs
// without one.
bool displayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform).rfind("offscreen", 0) == 0) return false;
    return environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY");
}

int exitStatus(const StartUpResult& startUp, bool batchSucceeded) {
    if (startUp.CommandLineError) return EXIT_FAILURE;
    if (startUp.BatchStart) return batchSucceeded ? EXIT_SUCCESS : EXIT_FAILURE;
    return EXIT_SUCCESS;
}

// The program ends the same way whatever happened: log closed, and the
// preferences written back unless the command line overrode them.
void endProgram(Session& session) {
    CloseActiveLog();
    session.Preferences.reset();
}

int runWithoutWindow(int argc, char** argv) {
    ConsoleUserInterface console;
    Session session(console, std::make_unique<TPreferences>(""));
    const StartUpResult startUp = StartUp(session, std::vector<std::string>(argv, argv + argc));
    int status = EXIT_FAILURE;
    if (startUp.HelpRequested) {
        std::cout << CommandLineHelp();
        status = EXIT_SUCCESS;
    } else if (startUp.CommandLineError) {
        status = EXIT_FAILURE;
    } else if (startUp.BatchStart) {
        // Without a window to stay open for, a batch run ends when it is done.
        status = BatchRun(session, startUp.BatchSave, ActionSaveExecute) ? EXIT_SUCCESS : EXIT_FAILURE;
    } else {
        console.ShowError(
            "no display to open the main window on (DISPLAY and WAYLAND_DISPLAY are unset); give an image "
            "directory to run without one");
    }
    endProgram(session);
    return status;
}

int runWithWindow(int argc, char** argv) {
    auto preferences = std::make_unique<TPreferences>("");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavel"));
    TFormMain window(std::move(preferences));
    // Qt has taken its own options out of the arguments by now.
    const StartUpResult startUp = window.StartUp(std::vector<std::string>(argv, argv + argc));
    if (startUp.HelpRequested) {
        std::cout << CommandLineHelp();
        endProgram(window.session());
        return EXIT_SUCCESS;
    }
    if (!(window.windowState() & Qt::WindowMinimized)) window.show();
    QApplication::exec();
    const int status = exitStatus(startUp, window.BatchSucceeded());
    endProgram(window.session());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    SetProgramDirectory(RunningProgramDirectory());
    return displayAvailable() ? runWithWindow(argc, argv) : runWithoutWindow(argc, argv);
}

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>

#include <QApplication>

#include "app/BatchRun.h"
#include "app/CommandLineOptions.h"
#include "app/ConsoleUserInterface.h"
#include "app/StartUp.h"
#include "base/LogMessage.h"
#include "base/ProgramDirectory.h"
#include "gallery/SaveRun.h"
#include "i18n/Languages.h"
#include "i18n/VersionText.h"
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

// --help and --version answer on standard output; the program then ends.
bool answeredOnStandardOutput(const StartUpResult& startUp) {
    if (startUp.HelpRequested)
        std::cout << CommandLineHelp();
    else if (startUp.VersionRequested)
        std::cout << LongTitle() << '\n';
    else
        return false;
    return true;
}

// A batch run ends with its work, so memory it frees is better kept for the
// next photo than given back: the allocator gives back the top of a thread's
// heap after each photo by default, which costs a system call and makes
// every core flush its address translations, for pages the next photo faults
// in again. A window stays open for long after its scan, so it gives back.
void keepFreedHeapUntilTheRunEnds() {
    constexpr int kKeptTopOfHeap = 32 << 20;
    mallopt(M_TRIM_THRESHOLD, kKeptTopOfHeap);
}

int runWithoutWindow(std::unique_ptr<TPreferences> preferences, int argc, char** argv) {
    ConsoleUserInterface console;
    Session session(console, std::move(preferences));
    const StartUpResult startUp = StartUp(session, std::vector<std::string>(argv, argv + argc));
    int status = EXIT_FAILURE;
    if (answeredOnStandardOutput(startUp)) {
        status = EXIT_SUCCESS;
    } else if (startUp.CommandLineError) {
        status = EXIT_FAILURE;
    } else if (startUp.BatchStart) {
        // Without a window to stay open for, a batch run ends when it is done.
        session.Process.PreviewsEndWithSave = true;
        keepFreedHeapUntilTheRunEnds();
        status = BatchRun(session, startUp.BatchSave, ActionSaveExecute) ? EXIT_SUCCESS : EXIT_FAILURE;
    } else {
        console.ShowError(
            "no display to open the main window on (DISPLAY and WAYLAND_DISPLAY are unset or cannot be reached); "
            "give an image directory to run without one");
    }
    endProgram(session);
    return status;
}

int runWithWindow(std::unique_ptr<TPreferences> preferences, int argc, char** argv) {
    TFormMain window(std::move(preferences));
    // Qt has taken its own options out of the arguments by now.
    const StartUpResult startUp = window.StartUp(std::vector<std::string>(argv, argv + argc));
    if (answeredOnStandardOutput(startUp)) {
        endProgram(window.session());
        return EXIT_SUCCESS;
    }
    if (!(window.windowState() & Qt::WindowMinimized)) window.show();
    QApplication::exec();
    const int status = exitStatus(startUp, window.BatchSucceeded());
    endProgram(window.session());
    return status;
}

// A display variable left over from elsewhere (an ssh session, a closed X
// server) must not end the program: Qt then falls back to drawing offscreen,
// which the program takes as having no display.
void allowDrawingOffscreen() {
    if (environmentSet("QT_QPA_PLATFORM")) return;
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const bool wayland = session && std::string(session) == "wayland";
    qputenv("QT_QPA_PLATFORM", wayland ? "wayland;xcb;offscreen" : "xcb;wayland;offscreen");
}

// The allocator's threshold for blocks of their own would otherwise rise to
// the size of the largest block freed: the many-megabyte file buffers and
// decoder buffers of one photo after the other would then come from the
// shared heap, which keeps the high-water mark of every mix of them. With a
// fixed threshold such buffers are mapped for themselves and go back to the
// system as soon as they are freed.
void returnLargeBuffersWhenFreed() {
    constexpr int kOwnMappingFrom = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
}

}  // namespace

int main(int argc, char** argv) {
    returnLargeBuffersWhenFreed();
    SetProgramDirectory(RunningProgramDirectory());
    UseEnvironmentLanguage(CatalogDirectory());
    auto preferences = std::make_unique<TPreferences>("");
    if (!displayAvailable()) return runWithoutWindow(std::move(preferences), argc, argv);
    allowDrawingOffscreen();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavel"));
    // Ties the windows to the installed menu entry, whose icon the desktop shows for them.
    QGuiApplication::setDesktopFileName(QStringLiteral("kavel"));
    if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        return runWithoutWindow(std::move(preferences), argc, argv);
    return runWithWindow(std::move(preferences), argc, argv);
}

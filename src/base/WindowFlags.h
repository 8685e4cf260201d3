#pragma once

namespace kavel {

// Flags the main window holds for the batch flow and the save run; all false
// at start.
struct WindowFlags {
    bool QuitWhenDone = false;
    bool CreateEmpty = false;
    bool NoCreateOutputDir = false;
    bool RunAborted = false;
    bool OutputOnlyRequest = false;
};

// Process-wide state shared by the scan, the image list and the save run.
struct ProcessFlags {
    // True while nothing generated waits to be saved.
    bool ThumbsSaved = true;
    bool AbortRequested = false;
    // The thumbnail limits the current list was generated with, -1 for a limit
    // that was off; the save run checks fixed-size thumbnails against them.
    int GeneratedMaxWidth = 0;
    int GeneratedMaxHeight = 0;
    // The save run follows the scan at once, as in a batch run.
    bool SaveFollowsScan = false;
    // No window shows the entries and the program ends after the save run,
    // so an entry's preview can go once its thumbnail is written.
    bool PreviewsEndWithSave = false;
};

}  // namespace kavel

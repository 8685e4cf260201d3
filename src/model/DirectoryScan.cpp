#include "model/DirectoryScan.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "base/LogMessage.h"
#include "base/LoggedQuestion.h"
#include "base/MemoryBudget.h"
#include "base/OrderedTasks.h"
#include "base/ProgressText.h"
#include "base/WorkerPool.h"
#include "gallery/IncrementalWrites.h"
#include "gallery/SaveRun.h"
#include "imaging/FailedForMemory.h"
#include "metadata/TImageInfo.h"
#include "metadata/TimgData.h"
#include "model/Session.h"
#include "model/ThumbLoad.h"
#include "i18n/FormatText.h"
#include "i18n/NameCollation.h"
#include "i18n/TextCase.h"
#include "i18n/Translate.h"
#include "imaging/ErrorReason.h"
#include "imaging/OriginalRender.h"
#include "prefs/StrToInt.h"

namespace kavel {

namespace {

constexpr std::size_t kSkippedNamesLength = 80;

// Puts the arguments, in order, in place of the "%s" and "%d" of a translated
// text.
std::string extensionOf(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string stemOf(const std::string& name) { return name.substr(0, name.rfind('.')); }

bool isImageFile(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    if (entry.is_directory(error)) return false;
    const std::string extension = LowerCase(extensionOf(entry.path().filename().string()));
    return extension == ".jpg" || extension == ".jpeg";
}

bool isThumbnailByName(const std::string& name, const TPreferences& preferences) {
    const std::string stem = LowerCase(stemOf(name));
    const std::string mark = LowerCase(ThumbMark(preferences));
    return preferences.UseSuffix ? stem.ends_with(mark) : stem.starts_with(mark);
}

std::size_t characterCount(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Case-insensitive name order in the user's locale. Names that differ in
// letter case only are different files here, so both stay, in byte order.
void sortByName(std::vector<std::string>& names) {
    const NameCollation collation;
    std::sort(names.begin(), names.end(), [&collation](const std::string& a, const std::string& b) {
        const int byName = collation.Compare(a, b);
        return byName != 0 ? byName < 0 : a < b;
    });
}

struct Listing {
    bool AnyEntry = false;
    std::vector<std::string> ImageFiles;  // in name order
};

// A directory that cannot be read lists nothing, like an empty one.
Listing listDirectory(const std::string& directory) {
    Listing listing;
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        listing.AnyEntry = true;
        if (isImageFile(*it)) listing.ImageFiles.push_back(it->path().filename().string());
    }
    sortByName(listing.ImageFiles);
    return listing;
}

bool isExistingDirectory(const std::string& directory) {
    std::error_code error;
    return !directory.empty() && std::filesystem::is_directory(directory, error);
}

bool confirmNewList(UserInterface& ui) {
    const std::string message = Translate(
        "You already have thumbnails in the list.\r\nGenerating a new list will discard any changes that you have "
        "made,\r\n\r\nDo you really want to generate a new list?");
    return AskUnlessLogged(ui, message, 2, message, Translate("Confirm generation"), DialogButtons::YesNo,
                           DialogIcon::Question, DialogAnswer::Yes) == DialogAnswer::Yes;
}

// The thumbnail limits of the working settings go into the preferences and
// the list; a changed limit means the thumbnails have to be saved again.
void applyThumbConstraints(Session& session) {
    TPreferences& preferences = *session.Preferences;
    const WorkingSettings& settings = session.Settings;
    preferences.ThumbConstrWidthFlag = settings.ThumbWidth.Enabled;
    preferences.ThumbConstrHeightFlag = settings.ThumbHeight.Enabled;
    const int width = settings.ThumbWidth.Enabled ? TryStrToInt(settings.ThumbWidth.Value).value_or(160) : 0;
    const int height = settings.ThumbHeight.Enabled ? TryStrToInt(settings.ThumbHeight.Value).value_or(120) : 0;
    preferences.ThumbConstrWidth = width;
    preferences.ThumbConstrHeight = height;
    if (width != session.List.MaxWidth()) {
        session.List.SetMaxWidth(width);
        session.Process.ThumbsSaved = false;
    }
    if (height != session.List.MaxHeight()) {
        session.List.SetMaxHeight(height);
        session.Process.ThumbsSaved = false;
    }
}

// The limit fields as typed; a field that is not a number leaves the
// preferences as they are from that field on.
void storeThumbLimitFields(Session& session) {
    TPreferences& preferences = *session.Preferences;
    const auto height = TryStrToInt(session.Settings.ThumbHeight.Value);
    if (!height) return;
    preferences.ThumbConstrHeight = *height;
    const auto width = TryStrToInt(session.Settings.ThumbWidth.Value);
    if (!width) return;
    preferences.ThumbConstrWidth = *width;
}

struct NameList {
    std::vector<std::string> Names;
    std::string SkippedNames;
    bool Skipped = false;
};

NameList collectNames(Session& session, const std::string& directory) {
    const TPreferences& preferences = *session.Preferences;
    NameList names;
    const Listing listing = listDirectory(directory);
    if (listing.AnyEntry) session.Process.ThumbsSaved = false;
    for (const std::string& name : listing.ImageFiles) {
        if (!isThumbnailByName(name, preferences)) {
            names.Names.push_back(name);
            continue;
        }
        if (characterCount(names.SkippedNames) < kSkippedNamesLength) names.SkippedNames += name + ", ";
        names.Skipped = true;
        LogMessage(Translate("Skipped file:") + " " + name, 3);
    }
    return names;
}

void reportNothingFound(UserInterface& ui) {
    const std::string message = Translate("No matching files found for the specified extension.");
    AskUnlessLogged(ui, message, 1,
                    message + "\r\n" +
                        Translate("Did you choose a prefix/suffix that occurs in the filenames? If so check the "
                                  "preferences."),
                    Translate("No files found"), DialogButtons::OK, DialogIcon::Warning, DialogAnswer::OK);
}

// False when the answer ends the scan.
bool confirmSkipped(UserInterface& ui, const std::string& skippedNames) {
    const std::string message = FormatText(
        Translate("Some files were skipped because they already seem to be thumbnail images (the prefix or suffix "
                  "matches the file name):\r\n %s..."),
        {skippedNames});
    const DialogAnswer answer = AskUnlessLogged(
        ui, message, 2,
        message + "\r\n\r\n" +
                        Translate("Do you want to change your preferences?\r\n\r\nPress [Yes] to change your "
                                  "preferences.\r\nPress [No] to proceed.\r\nPress [Cancel] to abort the whole "
                                  "operation."),
        Translate("Files Skipped"), DialogButtons::YesNoCancel, DialogIcon::Information, DialogAnswer::No);
    if (answer == DialogAnswer::Yes) ui.OpenPreferences();
    return answer != DialogAnswer::Yes && answer != DialogAnswer::Cancel;
}

// The reason goes to the log as a hint of its own after the error line.
void reportLoadFailure(Session& session, const std::string& name, const std::string& reason) {
    const std::string message = FormatText(Translate("File %s could not be loaded."), {name});
    const DialogAnswer answer = AskUnlessLogged(
        session.Ui, message, 1,
        message + "\r\n\r\n" + Translate("Do you want to abort processing the current directory?"),
        Translate("Error adding file"), DialogButtons::YesNo, DialogIcon::Warning, DialogAnswer::No);
    LogMessage(reason, 3);
    if (answer != DialogAnswer::Yes) return;
    session.Process.AbortRequested = true;
    session.Flags.RunAborted = true;
}

// The files still to come are read and decoded ahead on the other threads;
// entries are added, logged and reported here, in name order, as they come.
// A file the list will take over from the previous scan is not read ahead.
class LoadsAhead {
public:
    LoadsAhead(TThumbScrollBox& list, const std::vector<std::string>& names)
        : pool_(WorkerPool::WorkersForRun()),
          budget_(MemoryBudget::ForThisMachine(pool_.Workers())),
          loads_(&pool_, names.size(), 2 * static_cast<std::size_t>(pool_.Workers()),
                 [this, &list, &names](std::size_t i) -> OrderedTasks<TThumbLoad>::Job {
                     if (list.WouldTakeOver(names[i])) return {};
                     return [request = list.LoadRequest(names[i]), need = list.PreviewNeedOf(names[i]),
                             budget = &budget_, i] { return TThumbLoad::Read(request, *budget, i, need); };
                 },
                 [](const TThumbLoad& load) { return FailedForMemory(load.Error); }) {}

    // Adds the entry from the load made ahead, if any. Where memory runs
    // out beside the other loads, the entry is loaded again with none
    // beside it, as on one thread.
    void AddFile(TThumbScrollBox& list, const std::string& name, int position) {
        std::optional<TThumbLoad> prepared = loads_.Take(static_cast<std::size_t>(position));
        try {
            list.AddFile(name, prepared ? &*prepared : nullptr);
        } catch (...) {
            if (!pool_.Workers() || !FailedForMemory(std::current_exception())) throw;
            loads_.Alone([&] { list.AddFile(name, nullptr); });
        }
    }

private:
    WorkerPool pool_;
    MemoryBudget budget_;
    OrderedTasks<TThumbLoad> loads_;
};

void loadEntries(Session& session, const std::vector<std::string>& names, const std::string& title) {
    UserInterface& ui = session.Ui;
    const int count = static_cast<int>(names.size());
    LoadsAhead ahead(session.List, names);
    int position = 0;
    for (; position < count; ++position) {
        const std::string& name = names[static_cast<std::size_t>(position)];
        const std::string progress = ProgressText(position, count);
        ui.SetProgress(position, count, progress);
        ui.SetTitle(progress + " | " + title);
        ui.SetStatus(FormatText(Translate("Processing file %s (%d of %d)"),
                                {name, std::to_string(position + 1), std::to_string(count)}));
        ui.ProcessEvents();

        LogMessage(Translate("Processing") + " " + name, 4);
        try {
            ahead.AddFile(session.List, name, position);
        } catch (const std::exception& error) {
            reportLoadFailure(session, name, ErrorReason(error));
        }
        if (session.Process.AbortRequested) break;
    }
    ui.SetProgress(std::min(position, count - 1), count, "");
}

// Published galleries carry the GPS position of each photo unless the user
// chose otherwise; the scan says how many would, so that nobody publishes
// where they live unawares.
std::string locationNotice(const Session& session) {
    if (session.Preferences->RemoveLocation) return {};
    int located = 0;
    for (int i = 0; i < session.List.Count(); ++i) {
        const TThumb& entry = session.List.Items(i);
        const TImageInfo* exif = entry.ImgData().ExifData.get();
        if (entry.Active() && exif && exif->HasLocation) ++located;
    }
    if (located == 0) return {};
    return " | " + FormatText(Translate("%d of the active photos carry a location (GPS)."), {std::to_string(located)});
}

// What the scan changes for its duration and restores however it ends.
class ScanState {
public:
    explicit ScanState(Session& session)
        : session_(session),
          thumbFixSize_(session.Preferences->ThumbFixSize),
          imgFixSize_(session.Preferences->ImgFixSize),
          title_(session.Ui.Title()) {}

    const std::string& Title() const { return title_; }
    // The preferences as they were before the scan.
    bool ThumbFixSize() const { return thumbFixSize_; }
    bool ImgFixSize() const { return imgFixSize_; }

    void Restore() {
        TPreferences& preferences = *session_.Preferences;
        preferences.ThumbFixSize = thumbFixSize_;
        preferences.ImgFixSize = imgFixSize_;
        session_.Ui.SetBusy(false);
        std::string status = FormatText(Translate("Files processed: %d"), {std::to_string(session_.List.Count())});
        if (session_.Process.AbortRequested) status += Translate(" (ABORTED)");
        status += locationNotice(session_);
        session_.Ui.SetStatus(status);
        session_.Process.AbortRequested = false;
        session_.Ui.SetTitle(title_);
    }

private:
    Session& session_;
    bool thumbFixSize_;
    bool imgFixSize_;
    std::string title_;
};

// The limit of a window field as the save run takes it: none when the switch
// is off; nothing known when the field holds no number.
std::optional<int> expectedLimit(const LimitSetting& setting) {
    if (!setting.Enabled) return 0;
    return TryStrToInt(setting.Value);
}

// What a save run that follows will ask of the originals, with the window
// and the preferences as they stand: the limits it takes from the window and
// the method of the preferences. A guess only, so the scan can make the
// scaled originals along with the previews; the save run uses one only when
// its own request is the same. Nothing when the run writes no originals or
// the guess is not sure.
std::optional<TOriginalRender::Expected> expectedOriginals(const Session& session, const ScanState& state) {
    const WorkingSettings& settings = session.Settings;
    // An incremental run writes again only the originals that changed, which
    // the save run alone can tell; scaled ahead, the others would be work
    // thrown away.
    if (settings.MenuOnlyThumbs || session.Preferences->IncrementalSave) return std::nullopt;
    const std::optional<int> width = expectedLimit(settings.OrigWidth);
    const std::optional<int> height = expectedLimit(settings.OrigHeight);
    if (!width || !height || (*width <= 0 && *height <= 0)) return std::nullopt;
    // The run stores the limits it takes as the canvas size.
    TOriginalRender::Scaling method = TOriginalRender::Scaling::From(*session.Preferences);
    if (settings.OrigWidth.Enabled) method.Canvas.width = *width;
    if (settings.OrigHeight.Enabled) method.Canvas.height = *height;
    method.FixSize = state.ImgFixSize() && settings.ImgFixSizeOffered;
    const bool everyFile = session.Process.SaveFollowsScan && WorkerPool::WorkersForRun() > 0;
    return TOriginalRender::Expected{*width, *height, method, everyFile};
}

// A batch run that saves incrementally writes no thumbnail again that
// stands in the output directory as this run would write it, and no window
// shows previews: the scan need not make the previews of those. What the
// output directory holds, when that is so. The sizes of thumbnails on a
// canvas are the save run's to tell.
std::optional<IncrementalWrites> thumbnailsStanding(const Session& session, const ScanState& state) {
    const TPreferences& preferences = *session.Preferences;
    const ProcessFlags& process = session.Process;
    const WorkingSettings& settings = session.Settings;
    if (!preferences.IncrementalSave || !process.SaveFollowsScan || !process.PreviewsEndWithSave ||
        settings.MenuOnlyOriginals || (state.ThumbFixSize() && settings.ThumbFixSizeOffered))
        return std::nullopt;
    return IncrementalWrites(preferences, OutputDirectory(session));
}

GenerateOutcome scan(Session& session, const std::string& directory, ScanState& state) {
    TPreferences& preferences = *session.Preferences;
    TThumbScrollBox& list = session.List;

    list.Clear();
    list.Directory = directory;
    LogMessage(Translate("Generating thumbnail list from directory") + " " + directory, 0);
    applyThumbConstraints(session);

    preferences.ThumbFixSize = false;
    preferences.ImgFixSize = false;
    preferences.ThumbFixSizeActive = false;
    preferences.ImgFixSizeActive = false;

    NameList names = collectNames(session, directory);
    GenerateOutcome outcome = GenerateOutcome::Scanned;
    if (names.Names.empty()) {
        reportNothingFound(session.Ui);
    } else if (names.Skipped && !confirmSkipped(session.Ui, names.SkippedNames)) {
        names.Names.clear();
        outcome = GenerateOutcome::Declined;
    }

    session.Ui.ProcessEvents();
    if (names.Names.empty()) return outcome;

    session.Process.AbortRequested = false;
    session.Ui.SetProgress(0, static_cast<int>(names.Names.size()), "");
    session.Process.GeneratedMaxWidth = preferences.ThumbConstrWidthFlag ? preferences.ThumbConstrWidth : -1;
    session.Process.GeneratedMaxHeight = preferences.ThumbConstrHeightFlag ? preferences.ThumbConstrHeight : -1;

    list.ExpectedOriginals = expectedOriginals(session, state);
    const std::optional<IncrementalWrites> standing = thumbnailsStanding(session, state);
    if (standing)
        list.ThumbnailStands = [&standing, &preferences](const TThumb& entry) {
            return standing->ThumbnailStands(entry, preferences);
        };
    loadEntries(session, names.Names, state.Title());
    list.ExpectedOriginals.reset();
    list.ThumbnailStands = nullptr;
    if (session.Process.AbortRequested) outcome = GenerateOutcome::Aborted;

    storeThumbLimitFields(session);
    if (list.Count() > 0) list.MakeCurrent(list.Items(0).Filename());
    return outcome;
}

}  // namespace

GenerateOutcome Generate(Session& session) {
    const std::string directory = session.Settings.Directory;
    if (!isExistingDirectory(directory)) {
        const std::string message = Translate("Directory does not exist! (") + directory + ")";
        LogMessage(message, 1);
        throw std::runtime_error(message);
    }
    session.Preferences->LastDir = directory;
    session.Flags.RunAborted = false;
    if (session.List.Count() > 0 && !confirmNewList(session.Ui)) return GenerateOutcome::Declined;

    session.Ui.SetBusy(true);
    ScanState state(session);
    GenerateOutcome outcome;
    try {
        outcome = scan(session, directory, state);
    } catch (...) {
        state.Restore();
        throw;
    }
    state.Restore();
    return outcome;
}

}  // namespace kavel

#include "gallery/SaveRun.h"

#include <exception>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>

#include "base/AtomicFile.h"
#include "base/LogMessage.h"
#include "base/LoggedQuestion.h"
#include "base/ProgressText.h"
#include "base/SameDirectory.h"
#include "base/TemporaryFiles.h"
#include "model/Session.h"
#include "base/TextFile.h"
#include "gallery/IncrementalWrites.h"
#include "gallery/IndexPage.h"
#include "gallery/RendersAhead.h"
#include "gallery/SlidePages.h"
#include "gallery/TextEncoders.h"
#include "i18n/FormatText.h"
#include "i18n/Translate.h"
#include "imaging/DoubleThumbRender.h"
#include "imaging/ErrorReason.h"
#include "imaging/OriginalRender.h"
#include "imaging/Writer.h"
#include "prefs/EConvertError.h"
#include "prefs/StrToInt.h"

namespace kavel {

namespace {

std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// The limit switches and the original limits of the window go into the
// preferences and the list. A value field that holds no number ends the copy
// there; the run goes on.
void takeLimitsFromWindow(Session& session) {
    TPreferences& p = *session.Preferences;
    const WorkingSettings& s = session.Settings;
    p.ThumbConstrWidthFlag = s.ThumbWidth.Enabled;
    p.ThumbConstrHeightFlag = s.ThumbHeight.Enabled;
    p.OrigConstrWidthFlag = s.OrigWidth.Enabled;
    p.OrigConstrHeightFlag = s.OrigHeight.Enabled;
    try {
        if (s.OrigWidth.Enabled) {
            session.List.SetMaxOrigWidth(StrToInt(s.OrigWidth.Value));
            p.OrigConstrWidth = session.List.MaxOrigWidth();
        } else {
            session.List.SetMaxOrigWidth(0);
        }
        if (s.OrigHeight.Enabled) {
            session.List.SetMaxOrigHeight(StrToInt(s.OrigHeight.Value));
            p.OrigConstrHeight = session.List.MaxOrigHeight();
        } else {
            session.List.SetMaxOrigHeight(0);
        }
    } catch (const EConvertError&) {
    }
}

bool confirmCopyingWithoutConstraints(Session& session) {
    if (!session.Settings.MenuOnlyOriginals) return true;
    if (session.List.MaxOrigWidth() > 0 || session.List.MaxOrigHeight() > 0) return true;
    const std::string message = Translate(
        "You chose to modify the original images only\r\nbut did not specify any constraints. That means, you "
        "are\r\nsimply copying files.");
    return AskUnlessLogged(session.Ui, message, 2, message + "\r\n\r\n" + Translate("Continue anyway?"),
                         Translate("No constraints given."), DialogButtons::YesNo, DialogIcon::Information,
                         DialogAnswer::Yes) == DialogAnswer::Yes;
}

// Scaled originals replace the photos themselves when there is no output
// directory, and also when the output directory is the image directory under
// another spelling ("-o .", an absolute path, a link to the folder). A logged
// run refuses that unless --no-create-output-dir allowed it; otherwise the
// user is asked.
bool confirmOverwritingOriginals(Session& session, const std::string& outputDirectory) {
    const TPreferences& p = *session.Preferences;
    if (session.List.MaxOrigWidth() <= 0 && session.List.MaxOrigHeight() <= 0) return true;
    if (p.CreateDir && !SameDirectory(outputDirectory, withTrailingSlash(session.Settings.Directory))) return true;
    if (ActiveLog()) {
        if (session.Flags.NoCreateOutputDir) return true;
        const std::string message =
            Translate("I will not overwrite original files unless you specify the --no-create-output-dir option!");
        LogMessage(message, 1);
        session.Flags.RunAborted = true;
        throw std::runtime_error(message);
    }
    return session.Ui.Ask(Translate("You will overwrite your original image source files now because you specified "
                                    "maximal width or height for them!\r\nTo prevent this, you can choose to create "
                                    "a directory in the preferences\r\n\r\nDo you want to continue and overwrite the "
                                    "ORIGINAL source files?"),
                          Translate("Caution"), DialogButtons::YesNo, DialogIcon::Warning,
                          DialogAnswer::No) == DialogAnswer::Yes;
}

void createOutputDirectory(const Session& session, const std::string& directory) {
    if (!session.Preferences->CreateDir) return;
    std::error_code ignored;  // the writes that follow report what went wrong
    std::filesystem::create_directories(directory, ignored);
}

// The run ends without a further message: the user chose it, or has just
// been shown why.
struct RunAbandoned {};

// A step of the run failed; Message names the step and the file, then gives
// the reason.
struct StepFailed {
    std::string Message;
};

// Runs one step of the run; a failure becomes a StepFailed whose message is
// the step's text with the file name and the reason filled in.
template <class Step>
void runStep(const char* stepText, const std::string& fileName, Step&& step) {
    try {
        step();
    } catch (const std::exception& error) {
        throw StepFailed{FormatText(Translate(stepText), {fileName, ErrorReason(error)})};
    }
}

// Fixed-size thumbnails need thumbnails made with the limits in force now.
// Declining to go on without them ends the run as an error.
void checkFixedSizeThumbnails(Session& session) {
    TPreferences& p = *session.Preferences;
    if (!p.ThumbFixSizeActive) return;
    const ProcessFlags& process = session.Process;
    const WorkingSettings& s = session.Settings;
    if (process.GeneratedMaxWidth >= 0 && process.GeneratedMaxHeight >= 0 &&
        s.ThumbWidth.Value == std::to_string(p.ThumbConstrWidth) &&
        s.ThumbHeight.Value == std::to_string(p.ThumbConstrHeight))
        return;
    const DialogAnswer answer = session.Ui.Ask(
        Translate("Thumbnails were not generated using the same size constraints.\r\nIf you want to fix their size "
                  "you have to regenerate them with the current size constraints.\r\n\r\nContinue anyway (Thumbs "
                  "won't be fixed size)?"),
        Translate("Notice"), DialogButtons::YesNo, DialogIcon::Warning, DialogAnswer::Yes);
    if (answer != DialogAnswer::Yes) {
        LogMessage(Translate("Thumbnails were not generated using the same size constraints."), 1);
        throw RunAbandoned{};
    }
    p.ThumbFixSizeActive = false;
}

// The index file is a plain name inside the output directory.
void checkIndexFileName(const std::string& name) {
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        throw std::runtime_error(Translate("Invalid index file name: ") + name);
}

void writeIndexPage(Session& session, const std::string& outputDirectory, IncrementalWrites& incremental) {
    const TPreferences& p = *session.Preferences;
    if (!p.CreateIndex || session.Settings.MenuOnlyOriginals) return;
    checkIndexFileName(p.IndexFileName);
    const std::string path = outputDirectory + p.IndexFileName;
    runStep("Could not write the index page %s: %s", path, [&] {
        if (const auto lines = BuildIndexPage(session.List, p, session.Flags.CreateEmpty))
            incremental.WritePage(path, *lines);
    });
}

// The outputs were renamed into place without waiting for the disk; the run
// is done only when they are all there to stay.
void syncOutputs(const std::string& outputDirectory) {
    runStep("Could not write the files in %s to disk: %s", outputDirectory,
            [&] { AtomicFile::SyncFileSystem(outputDirectory); });
}

// A failure that ends the run goes to the log; only when no log takes it is
// it shown, so that an unattended run never waits on an error box.
void reportFailure(Session& session, const std::string& message) {
    if (!LogMessage(message, 1)) session.Ui.ShowError(message);
}

// The warning about entries left out stays in the last status text, so that
// it is still there to read when the run is over.
void reportWorkDone(Session& session, const std::string& leftOutWarning) {
    LogMessage(Translate("Work done."), 0);
    if (session.Flags.QuitWhenDone) return;
    std::string status = Translate("Work done.");
    if (!leftOutWarning.empty()) status += "\r\n\r\n" + leftOutWarning;
    const std::string& lastSlide = session.List.LastSlideSaved;
    if (!lastSlide.empty())
        status += "\r\n\r\n" + FormatText(Translate("The last saved file for the slide show was: %s"), {lastSlide});
    session.Ui.SetStatus(status);
}

// A failed original asks whether to give up the whole run; the failure is
// logged, so an unattended run shows which photo it could not write.
void writeOriginalOrAsk(Session& session, TThumb& entry, RendersAhead& ahead, IncrementalWrites& incremental,
                        EntryRenders& rendered) {
    try {
        runStep("Could not write the original of %s: %s", entry.Filename(), [&] {
            const TPreferences& p = *session.Preferences;
            if (incremental.KeepsOriginal(entry, p)) return;
            if (!CommitStagedOriginal(entry, p, rendered.StagedOriginal)) {
                TOriginalRender* original = rendered.Original ? &*rendered.Original : nullptr;
                ahead.Retried([&] { WriteOriginal(entry, p, original); }, [&] { WriteOriginal(entry, p, nullptr); });
            }
            incremental.OriginalWritten(entry, *session.Preferences);
        });
    } catch (const StepFailed& failure) {
        LogMessage(failure.Message, 1);
        const DialogAnswer answer =
            session.Ui.Ask(failure.Message + "\r\n\r\n" +
                               Translate("Do you want to abort processing the current directory?"),
                           Translate("Failure"), DialogButtons::YesNo, DialogIcon::None, DialogAnswer::No);
        if (answer == DialogAnswer::Yes) throw RunAbandoned{};
    }
}

std::string saveToDirName(const TPreferences& preferences) {
    return preferences.CreateDir ? preferences.DirectoryName : "";
}

// Different photos can get the same output names: lower-casing makes one
// "case.jpg" of Case.jpg and CASE.JPG. The later entry would overwrite the
// earlier one's thumbnail and copy, and the pages would link both to one
// photo. So an active entry any of whose files would bear a name an entry
// before it takes is left out of the run; the warning names each one. Both
// names count whatever this run writes, since the pages link to both.
std::string leaveOutEntriesWithTakenNames(Session& session) {
    const TPreferences& p = *session.Preferences;
    std::set<std::string> taken;
    std::string leftOut;
    for (int i = 0; i < session.List.Count(); ++i) {
        TThumb& entry = session.List.Items(i);
        entry.LeftOut = false;
        if (!entry.Active()) continue;
        entry.SetSaveToDirName(saveToDirName(p));
        const std::string directory = entry.SaveToDirName();
        const std::string names[] = {directory + ThumbnailFileName(entry, p), directory + OriginalFileName(entry, p)};
        entry.LeftOut = taken.contains(names[0]) || taken.contains(names[1]);
        if (entry.LeftOut) {
            leftOut += (leftOut.empty() ? "" : ", ") + entry.Filename();
            continue;
        }
        taken.insert(std::begin(names), std::end(names));
    }
    if (leftOut.empty()) return {};
    const std::string warning = FormatText(
        Translate("Left out because their files would have the same names as those of an image before them: %s"),
        {leftOut});
    LogMessage(warning, 2);
    session.Ui.SetStatus(warning);
    return warning;
}

void saveEntry(Session& session, int index, RendersAhead& ahead, IncrementalWrites& incremental,
               const SlidePosition& position, const std::optional<SlideTemplate>& slides, const std::string& title) {
    TThumb& entry = session.List.Items(index);
    const TPreferences& p = *session.Preferences;
    const std::string progress = ProgressText(position.Number, position.Count);
    session.Ui.SetProgress(position.Number, position.Count, progress);
    session.Ui.SetStatus(FormatText(Translate("Saving file %.3d/%.3d (%s)"),
                                    {ThreeDigits(position.Number), ThreeDigits(position.Count), entry.Filename()}));
    session.Ui.SetTitle(progress + " | " + title);

    entry.SetSaveToDirName(saveToDirName(p));
    session.List.NotifySaved(entry);
    LogMessage(Translate("Processing") + " " + entry.Filename(), 4);

    EntryRenders rendered = ahead.Take(index);
    if (!session.Settings.MenuOnlyOriginals && !session.List.HTMLOutputOnly)
        runStep("Could not write the thumbnail of %s: %s", entry.Filename(),
                [&] {
                    if (incremental.KeepsThumbnail(entry, p)) return;
                    if (!CommitStagedThumbnail(entry, p, rendered.Thumbnail)) {
                        TDoubleThumbRender* doubleThumb = rendered.DoubleThumb ? &*rendered.DoubleThumb : nullptr;
                        ahead.Retried([&] { WriteThumbnail(entry, p, doubleThumb); },
                                      [&] { WriteThumbnail(entry, p, nullptr); });
                    }
                    incremental.ThumbnailWritten(entry, p);
                    if (session.Process.PreviewsEndWithSave) entry.ReleasePreview();
                });
    if (!session.Settings.MenuOnlyThumbs && !session.List.HTMLOutputOnly)
        writeOriginalOrAsk(session, entry, ahead, incremental, rendered);
    session.Ui.ProcessEvents();
    if (slides)
        runStep("Could not write the slide page of %s: %s", entry.Filename(), [&] {
            const std::string path = entry.SaveToDirName() + SlideFileName(entry, p);
            incremental.WritePage(path, BuildSlide(*slides, entry, position, p));
            session.List.LastSlideSaved = path;
        });
}

// Puts the title back however the loop ends.
class TitleRestorer {
public:
    explicit TitleRestorer(UserInterface& ui) : ui_(ui), title_(ui.Title()) {}
    ~TitleRestorer() { ui_.SetTitle(title_); }
    TitleRestorer(const TitleRestorer&) = delete;
    TitleRestorer& operator=(const TitleRestorer&) = delete;
    const std::string& title() const { return title_; }

private:
    UserInterface& ui_;
    std::string title_;
};

}  // namespace

std::string OutputDirectory(const Session& session) {
    const TPreferences& p = *session.Preferences;
    const std::string imageDirectory = withTrailingSlash(session.Settings.Directory);
    if (!p.CreateDir) return imageDirectory;
    if (p.DirectoryName.starts_with('/')) return withTrailingSlash(p.DirectoryName);
    return withTrailingSlash(imageDirectory + p.DirectoryName);
}

namespace {

bool saveEntries(Session& session, IncrementalWrites& incremental) {
    const TPreferences& p = *session.Preferences;
    std::optional<SlideTemplate> slides;
    if (p.Slideshow && !p.SlideshowTemplate.empty()) {
        SlideTemplateLoad load = LoadSlideTemplate(p.SlideshowTemplate, session.Ui);
        if (load.Declined) return false;
        slides = std::move(load.Template);
    }
    session.List.LastSlideSaved.clear();
    session.Ui.SetProgress(0, 0, "");
    const TitleRestorer title(session.Ui);

    const std::vector<SlidePosition> positions = NumberSlides(session.List);
    RendersAhead ahead(session, incremental);
    std::size_t next = 0;
    for (int i = 0; i < session.List.Count(); ++i) {
        if (session.List.Items(i).InGallery())
            saveEntry(session, i, ahead, incremental, positions[next++], slides, title.title());
        if (session.Process.AbortRequested) return false;
    }
    return true;
}

}  // namespace

bool SaveEntries(Session& session) {
    IncrementalWrites incremental(*session.Preferences, OutputDirectory(session));
    return saveEntries(session, incremental);
}

bool ActionSaveExecute(Session& session) {
    const bool htmlOnly = session.Flags.OutputOnlyRequest;
    session.Flags.OutputOnlyRequest = false;
    const bool emptyRun = session.List.Count() == 0 && session.Flags.CreateEmpty;
    if (session.List.Count() == 0 && !session.Flags.CreateEmpty) {
        if (session.Flags.QuitWhenDone) session.Ui.CloseWindow();
        return false;
    }
    takeLimitsFromWindow(session);
    if (!htmlOnly && !confirmCopyingWithoutConstraints(session)) return false;
    std::string outputDirectory = OutputDirectory(session);
    if (!emptyRun) LogMessage(Translate("Saving Thumbnails and/or original images to") + " " + outputDirectory, 0);
    if (!htmlOnly && !confirmOverwritingOriginals(session, outputDirectory)) return false;
    createOutputDirectory(session, outputDirectory);
    // Originals rewritten in place lie in the output directory too, so this
    // is the one directory in which a killed run can have left its files.
    RemoveStaleTemporaries(outputDirectory);

    TPreferences& p = *session.Preferences;
    session.Ui.SetBusy(true);
    session.Process.AbortRequested = false;
    const auto endWithError = [&session] {
        session.Process.ThumbsSaved = false;
        session.Ui.SetBusy(false);
        return false;
    };
    std::string leftOutWarning;
    try {
        p.ThumbFixSizeActive = p.ThumbFixSize && session.Settings.ThumbFixSizeOffered;
        p.ImgFixSizeActive = p.ImgFixSize && session.Settings.ImgFixSizeOffered;
        checkFixedSizeThumbnails(session);
        leftOutWarning = leaveOutEntriesWithTakenNames(session);
        session.Ui.SetStatus(Translate("Saving..."));
        session.List.HTMLOutputOnly = htmlOnly;
        IncrementalWrites incremental(p, outputDirectory);
        session.Process.ThumbsSaved = saveEntries(session, incremental);
        session.Ui.SetProgress(0, 0, "");
        session.Ui.SetStatus("");
        outputDirectory = OutputDirectory(session);
        if (session.Process.ThumbsSaved) {
            writeIndexPage(session, outputDirectory, incremental);
            incremental.Finish(session);
            syncOutputs(outputDirectory);
        }
    } catch (const RunAbandoned&) {
        return endWithError();
    } catch (const StepFailed& failure) {
        reportFailure(session, failure.Message);
        return endWithError();
    } catch (const std::exception& error) {
        reportFailure(session, ErrorReason(error));
        return endWithError();
    }
    session.Ui.SetBusy(false);
    session.Process.AbortRequested = false;
    if (session.Process.ThumbsSaved) reportWorkDone(session, leftOutWarning);
    session.Flags.CreateEmpty = false;
    if (session.Flags.QuitWhenDone) session.Ui.CloseWindow();
    return session.Process.ThumbsSaved;
}

}  // namespace kavel

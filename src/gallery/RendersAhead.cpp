/*
 * Plans on the main thread which renders and files a save run can make before an entry's turn, and
 * packs each plan into a job for the worker threads. A part that the save options skip, or that
 * the incremental run finds standing, gets no request. A job makes the thumbnail parts first and
 * then the original, and its result is held until Take is called with the entry's index. Jobs work
 * on copies of the requests and the preview, so the entries themselves stay with the main thread.
 */
#include "gallery/RendersAhead.h"

#include <memory>
#include <utility>

#include "gallery/IncrementalWrites.h"
#include "imaging/JPEGImage.h"
#include "imaging/Writer.h"
#include "model/Session.h"

namespace kavel {

namespace {

std::optional<TDoubleThumbRender::Request> doubleThumbAhead(const Session& session,
                                                            const IncrementalWrites& incremental,
                                                            const TThumb& entry) {
    const TPreferences& p = *session.Preferences;
    if (session.Settings.MenuOnlyOriginals || !WritesDoubleThumbnail(entry, p) ||
        incremental.ThumbnailStands(entry, p))
        return std::nullopt;
    return TDoubleThumbRender::RequestFor(entry, p);
}

std::optional<TOriginalRender::Request> originalAhead(const Session& session, const IncrementalWrites& incremental,
                                                      const TThumb& entry) {
    const TPreferences& p = *session.Preferences;
    if (session.Settings.MenuOnlyThumbs || !TOriginalRender::RendersAhead(entry, p) ||
        incremental.OriginalStands(entry, p))
        return std::nullopt;
    const TOriginalRender::Request request = TOriginalRender::RequestFor(entry, p);
    // The scan made this one already; WriteOriginal takes it from the entry.
    if (entry.KeptOriginal() && entry.KeptOriginal()->Serves(request)) return std::nullopt;
    return request;
}

std::optional<TStagedThumbnail::Request> thumbnailAhead(const Session& session, const IncrementalWrites& incremental,
                                                        const TThumb& entry) {
    const TPreferences& p = *session.Preferences;
    if (session.Settings.MenuOnlyOriginals || incremental.ThumbnailStands(entry, p)) return std::nullopt;
    return StagedThumbnailRequest(entry, p);
}

std::optional<TStagedOriginal::Request> stagedOriginalAhead(const Session& session,
                                                            const IncrementalWrites& incremental,
                                                            const TThumb& entry) {
    const TPreferences& p = *session.Preferences;
    if (session.Settings.MenuOnlyThumbs || incremental.OriginalStands(entry, p)) return std::nullopt;
    return StagedOriginalRequest(entry, p);
}

// The copy the scan kept for this very request goes with the job, which lets
// it go once the file is written.
std::shared_ptr<std::optional<TOriginalRender>> keptFor(TThumb& entry, const TStagedOriginal::Request& request) {
    if (!entry.KeptOriginal() || !entry.KeptOriginal()->Serves(request.Render)) return nullptr;
    // The job can be copied and run again, so the copies share one holder through the pointer:
    // once the kept original is taken out of it, it is gone for all of them.
    return std::make_shared<std::optional<TOriginalRender>>(entry.TakeKeptOriginal());
}

// What the job of one entry makes, as planned on the main thread.
struct EntryWork {
    std::optional<TDoubleThumbRender::Request> DoubleThumb;
    std::optional<TStagedThumbnail::Request> Thumbnail;
    std::optional<TStagedOriginal::Request> StagedOriginal;
    std::optional<TOriginalRender::Request> Original;  // only for an original not written ahead
    // Set whenever Thumbnail is, since workAhead dereferences it without a check.
    std::shared_ptr<TJPEGImage> Preview;                // the entry's, for Thumbnail
    // Null when the entry had no fitting copy; the holder itself is empty once a first attempt has
    // used it.
    std::shared_ptr<std::optional<TOriginalRender>> Kept;
};

void writeOriginalAhead(const EntryWork& work, MemoryBudget& budget, std::size_t place, EntryRenders& renders) {
    const TStagedOriginal::Request& request = *work.StagedOriginal;
    // An original that needs no scaling goes straight to its temporary file, so no render is made
    // and renders.Original stays empty.
    if (!TOriginalRender::Scales(request.Render)) {
        renders.StagedOriginal = TStagedOriginal::WriteUnchanged(request, budget, place);
        return;
    }
    // A job done again after it ran out of memory finds the kept copy gone.
    if (work.Kept) renders.Original = std::exchange(*work.Kept, std::nullopt);
    if (!renders.Original) renders.Original = TOriginalRender::Render(request.Render, budget, place);
    renders.StagedOriginal = TStagedOriginal::Write(request, renders.Original);
}

// The parts of one entry take their shares one after the other, so they
// share its place in the budget's order.
EntryRenders workAhead(const EntryWork& work, MemoryBudget& budget, std::size_t place) {
    EntryRenders renders;
    // Comes before the thumbnail because the staged file can be made from this render.
    if (work.DoubleThumb) renders.DoubleThumb = TDoubleThumbRender::Render(*work.DoubleThumb, budget, place);
    if (work.Thumbnail) {
        const TDoubleThumbRender* doubleThumb = renders.DoubleThumb ? &*renders.DoubleThumb : nullptr;
        renders.Thumbnail = TStagedThumbnail::Write(*work.Thumbnail, *work.Preview, doubleThumb);
        // Once the file is staged, the render is dropped to free its memory. Without a staged file
        // it is kept, and WriteThumbnail gets it at the entry's turn.
        if (renders.Thumbnail) renders.DoubleThumb.reset();
    }
    // plan sets Original only when StagedOriginal is empty, so this render is not replaced by the
    // next step.
    if (work.Original) renders.Original = TOriginalRender::Render(*work.Original, budget, place);
    if (work.StagedOriginal) writeOriginalAhead(work, budget, place, renders);
    return renders;
}

// An empty optional counts as no failure: the part was not planned, or its render was let go after
// its file was written.
bool failedForMemory(const auto& render) { return render && FailedForMemory(render->Error); }

}  // namespace

bool EntryRenders::FailedForMemory() const { return failedForMemory(DoubleThumb) || failedForMemory(Original); }

// The members are built in the order of their declaration: the budget needs the worker count and
// the tasks need the pool. The tasks are also destroyed first, while both still exist. The
// planning callback holds this object, session and incremental by reference, so the latter two
// must outlive it. The look-ahead is twice the worker count, so 4 workers give 8.
RendersAhead::RendersAhead(Session& session, const IncrementalWrites& incremental)
    : pool_(WorkerPool::WorkersForRun()),
      budget_(MemoryBudget::ForThisMachine(pool_.Workers())),
      renders_(&pool_, static_cast<std::size_t>(session.List.Count()), 2 * static_cast<std::size_t>(pool_.Workers()),
               [this, &session, &incremental](std::size_t i) { return plan(session, incremental, i); },
               [](const EntryRenders& renders) { return renders.FailedForMemory(); }) {}

// Without a result for the index the caller gets an empty EntryRenders and makes each part itself.
// Indices may skip entries outside the gallery, such as 0 and then 2, but must not be negative, as
// the cast would turn -1 into a huge number.
EntryRenders RendersAhead::Take(int index) {
    return renders_.Take(static_cast<std::size_t>(index)).value_or(EntryRenders{});
}

OrderedTasks<EntryRenders>::Job RendersAhead::plan(Session& session, const IncrementalWrites& incremental,
                                                   std::size_t i) {
    TThumb& entry = session.List.Items(static_cast<int>(i));
    if (!entry.InGallery() || session.List.HTMLOutputOnly) return {};
    EntryWork work;
    work.DoubleThumb = doubleThumbAhead(session, incremental, entry);
    work.Thumbnail = thumbnailAhead(session, incremental, entry);
    work.StagedOriginal = stagedOriginalAhead(session, incremental, entry);
    // A staged original includes its own render, so a render alone is planned only when the file
    // cannot be written ahead.
    if (!work.StagedOriginal) work.Original = originalAhead(session, incremental, entry);
    if (!work.DoubleThumb && !work.Thumbnail && !work.StagedOriginal && !work.Original) return {};
    // Copies: the job must not read the entry, which the main thread goes on
    // changing.
    if (work.Thumbnail) work.Preview = std::make_shared<TJPEGImage>(entry.Thumb());
    if (work.StagedOriginal) work.Kept = keptFor(entry, *work.StagedOriginal);
    // The plan is captured by value and the budget by pointer, as all jobs draw on the same one.
    // The index serves as the place, which ranks the jobs in list order.
    return [work, budget = &budget_, i] { return workAhead(work, *budget, i); };
}

}  // namespace kavel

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
    return std::make_shared<std::optional<TOriginalRender>>(entry.TakeKeptOriginal());
}

bool failedForMemory(const auto& render) { return render && FailedForMemory(render->Error); }

}  // namespace

bool EntryRenders::FailedForMemory() const { return failedForMemory(DoubleThumb) || failedForMemory(Original); }

RendersAhead::RendersAhead(Session& session, const IncrementalWrites& incremental)
    : pool_(WorkerPool::WorkersForRun()),
      budget_(MemoryBudget::ForThisMachine(pool_.Workers())),
      renders_(&pool_, static_cast<std::size_t>(session.List.Count()), 2 * static_cast<std::size_t>(pool_.Workers()),
               [this, &session, &incremental](std::size_t i) { return plan(session, incremental, i); },
               [](const EntryRenders& renders) { return renders.FailedForMemory(); }) {}

EntryRenders RendersAhead::Take(int index) {
    return renders_.Take(static_cast<std::size_t>(index)).value_or(EntryRenders{});
}

OrderedTasks<EntryRenders>::Job RendersAhead::plan(Session& session, const IncrementalWrites& incremental,
                                                   std::size_t i) {
    TThumb& entry = session.List.Items(static_cast<int>(i));
    if (!entry.InGallery() || session.List.HTMLOutputOnly) return {};
    std::optional<TDoubleThumbRender::Request> doubleThumb = doubleThumbAhead(session, incremental, entry);
    std::optional<TStagedThumbnail::Request> thumbnail = thumbnailAhead(session, incremental, entry);
    std::optional<TStagedOriginal::Request> staged = stagedOriginalAhead(session, incremental, entry);
    std::optional<TOriginalRender::Request> original =
        staged ? std::nullopt : originalAhead(session, incremental, entry);
    if (!doubleThumb && !thumbnail && !staged && !original) return {};
    // Copies: the job must not read the entry, which the main thread goes on
    // changing.
    auto preview = thumbnail ? std::make_shared<TJPEGImage>(entry.Thumb()) : nullptr;
    auto kept = staged ? keptFor(entry, *staged) : nullptr;
    // The parts of one entry take their shares one after the other, so they
    // share its place in the budget's order.
    return [doubleThumb, thumbnail, staged, original, preview, kept, budget = &budget_, i] {
        EntryRenders renders;
        if (doubleThumb) renders.DoubleThumb = TDoubleThumbRender::Render(*doubleThumb, *budget, i);
        if (thumbnail) {
            renders.Thumbnail =
                TStagedThumbnail::Write(*thumbnail, *preview, renders.DoubleThumb ? &*renders.DoubleThumb : nullptr);
            if (renders.Thumbnail) renders.DoubleThumb.reset();
        }
        if (original) renders.Original = TOriginalRender::Render(*original, *budget, i);
        if (staged && !TOriginalRender::Scales(staged->Render)) {
            renders.StagedOriginal = TStagedOriginal::WriteUnchanged(*staged, *budget, i);
        } else if (staged) {
            if (kept) renders.Original = std::exchange(*kept, std::nullopt);
            if (!renders.Original) renders.Original = TOriginalRender::Render(staged->Render, *budget, i);
            renders.StagedOriginal = TStagedOriginal::Write(*staged, renders.Original);
        }
        return renders;
    };
}

}  // namespace kavel

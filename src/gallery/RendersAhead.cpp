#include "gallery/RendersAhead.h"

#include "gallery/IncrementalWrites.h"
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
    const TThumb& entry = session.List.Items(static_cast<int>(i));
    if (!entry.InGallery() || session.List.HTMLOutputOnly) return {};
    std::optional<TDoubleThumbRender::Request> doubleThumb = doubleThumbAhead(session, incremental, entry);
    std::optional<TOriginalRender::Request> original = originalAhead(session, incremental, entry);
    if (!doubleThumb && !original) return {};
    // The parts of one entry take their shares one after the other, so they
    // share its place in the budget's order.
    return [doubleThumb, original, budget = &budget_, i] {
        EntryRenders renders;
        if (doubleThumb) renders.DoubleThumb = TDoubleThumbRender::Render(*doubleThumb, *budget, i);
        if (original) renders.Original = TOriginalRender::Render(*original, *budget, i);
        return renders;
    };
}

}  // namespace kavel

#pragma once

#include <exception>
#include <optional>

#include "base/MemoryBudget.h"
#include "base/OrderedTasks.h"
#include "base/WorkerPool.h"
#include "imaging/DoubleThumbRender.h"
#include "imaging/FailedForMemory.h"
#include "imaging/OriginalRender.h"
#include "imaging/StagedOriginal.h"
#include "imaging/StagedThumbnail.h"

namespace kavel {

class IncrementalWrites;
struct Session;

// What was made ahead for one entry of a save run; nothing of a part that is
// to be made at the entry's turn, or not at all. Files written ahead wait
// under temporary names for their commit at the entry's turn; a render that
// went into one is let go.
struct EntryRenders {
    std::optional<TDoubleThumbRender> DoubleThumb;
    std::optional<TOriginalRender> Original;
    std::optional<TStagedThumbnail> Thumbnail;
    std::optional<TStagedOriginal> StagedOriginal;

    // True when a part failed for want of memory.
    bool FailedForMemory() const;
};

// The double-size thumbnails and scaled originals of the entries still to
// come are made ahead on the other threads within one memory budget, and
// with them, where they can be, the thumbnail files and the copy of the
// original are written to temporary files beside their targets. Each file
// takes its name at its entry's turn only, so an abort or a failure leaves
// exactly the files a run on one thread leaves; at most the look-ahead's
// entries wait so at once.
class RendersAhead {
public:
    RendersAhead(Session& session, const IncrementalWrites& incremental);

    // Entries are taken in increasing order, each once.
    EntryRenders Take(int index);

    // A step of the main thread that runs out of memory beside the renders
    // is done again, as `again`, with none beside it, as on one thread.
    template <class Step, class Again>
    void Retried(Step&& step, Again&& again) {
        try {
            step();
        } catch (...) {
            if (!pool_.Workers() || !kavel::FailedForMemory(std::current_exception())) throw;
            renders_.Alone(again);
        }
    }

private:
    OrderedTasks<EntryRenders>::Job plan(Session& session, const IncrementalWrites& incremental, std::size_t i);

    WorkerPool pool_;
    MemoryBudget budget_;
    OrderedTasks<EntryRenders> renders_;
};

}  // namespace kavel

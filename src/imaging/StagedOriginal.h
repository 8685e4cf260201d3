#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/AtomicFile.h"
#include "base/FileIdentity.h"
#include "imaging/OriginalRender.h"
#include "imaging/SizeRules.h"
#include "metadata/MetadataWrites.h"

namespace kavel {

class MemoryBudget;

// The scaled copy of an entry's original written ahead of its turn in the
// save run, on another thread, complete under a temporary name in the output
// directory; it takes its name at the turn, or goes again unless it is
// committed.
class TStagedOriginal {
public:
    // Everything of the entry and the preferences the copy is made from,
    // copied at planning time (StagedOriginalRequest).
    struct Request {
        TOriginalRender::Request Render;
        bool CopyMetadata = false;
        std::string Comment;
        CarriedExif Carried;
        std::string Target;
        bool operator==(const Request&) const = default;
    };

    // Writes the render as WriteOriginal writes it and lets the render go;
    // never throws. Nothing when the render failed, no longer reads the file
    // as it is, or the write fails: the render stays then for the entry's
    // turn, which writes the original itself and meets any error on its own.
    static std::optional<TStagedOriginal> Write(const Request& request, std::optional<TOriginalRender>& render);
    // For a request that does not scale: the source's image data copied as
    // it is, as WriteOriginal copies it when the file needs no reduction;
    // never throws. The file's bytes wait for their share of the budget, in
    // the order of place. Nothing when the file needs a reduction after all,
    // or the write fails.
    static std::optional<TStagedOriginal> WriteUnchanged(const Request& request, MemoryBudget& budget,
                                                         std::size_t place);

    // True when the copy was made for the request from the source in the
    // state it is in now.
    bool Serves(const Request& request) const;

    // The size the render gave the copy, as WriteOriginal sets it on the
    // entry.
    const std::optional<PixelSize>& Dimensions() const { return dimensions_; }

    // Renames the copy over its target.
    void Commit();

private:
    TStagedOriginal(const Request& request, AtomicFile file) : request_(request), file_(std::move(file)) {}

    Request request_;
    FileIdentity source_;
    std::optional<PixelSize> dimensions_;
    AtomicFile file_;
};

}  // namespace kavel

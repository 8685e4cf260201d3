/*
 * Looks previews up by id in a map that points into a list ordered by last use. A hit moves to the
 * front; a miss is decoded there, and the back entry goes once the capacity is exceeded.
 */
#include "ui/TTileCache.h"

#include <exception>

#include "imaging/Picture.h"
#include "model/Thumb.h"

namespace kavel {

namespace {

// A preview that cannot be decoded leaves its tile blank; painting goes on.
QImage decoded(const TThumb& entry) {
    try {
        const Picture preview = entry.DecodedPreview();
        // This QImage only borrows the pixels of the local preview, so the deep copy must be made
        // before that goes out of scope.
        return QImage(preview.data(), preview.width(), preview.height(), static_cast<qsizetype>(preview.rowBytes()),
                      QImage::Format_RGB888)
            .copy();
    } catch (const std::exception&) {
        return QImage();
    }
}

}  // namespace

const QImage& TTileCache::ImageOf(const TThumb& entry) {
    const std::uint64_t id = entry.PreviewId();
    if (const auto found = byPreview_.find(id); found != byPreview_.end()) {
        // Splicing relinks the node without copying it, so the iterators in the map stay valid.
        images_.splice(images_.begin(), images_, found->second);
        return images_.front().second;
    }
    // A failed decode is stored too, as a null image, and is not tried again while it is held.
    images_.emplace_front(id, decoded(entry));
    byPreview_[id] = images_.begin();
    if (images_.size() > capacity_) {
        byPreview_.erase(images_.back().first);
        images_.pop_back();
    }
    return images_.front().second;
}

}  // namespace kavel

/*
 * Keeps the gallery's list of thumbnail tiles, owns them and stacks them from top to bottom. A
 * scan starts with Clear, which sets the old tiles aside in previous_, and goes on with AddFile,
 * which takes an old tile back when its file still reads as cached. Changes of order, content or
 * visibility mostly end in Arrange, which places the visible tiles, keeps the current one in view
 * and reports through OnListChange. Tiles report back through OnChange, which entryChanged turns
 * into showing or hiding them. current_ is a plain pointer into entries_, so it has to be cleared
 * before its tile goes.
 */
#include "model/ThumbScrollBox.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "base/UserInterface.h"
#include "i18n/NameCollation.h"
#include "i18n/Translate.h"
#include "model/ThumbSortKey.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

constexpr int kTileGap = 5;
// Setting a limit re-places every tile, hidden ones included, with this gap
// until the next arrangement.
constexpr int kLimitPlacementGap = 10;
constexpr int kScrollMargin = 5;

}  // namespace

TThumbScrollBox::TThumbScrollBox(PreferencesSource preferences) : preferences_(std::move(preferences)) {}

TThumbScrollBox::~TThumbScrollBox() = default;

void TThumbScrollBox::Clear() {
    // Only one earlier list is kept: this assignment destroys the tiles left over from the scan
    // before.
    previous_ = std::move(entries_);
    entries_.clear();
    for (const auto& entry : previous_) {
        // CompareThumb may point at a tile just destroyed, and a tile set aside must no longer
        // rearrange this list.
        entry->CompareThumb = nullptr;
        entry->OnChange = nullptr;
    }
    nextTileTop_ = kTileGap;
    current_ = nullptr;
    hideInactive_ = false;
    notifyListChange();
}

std::unique_ptr<TThumb> TThumbScrollBox::newEntry(const std::string& name) {
    auto created = std::make_unique<TThumb>(preferences_);
    // The tile of the same name from the last scan, or null for a new name; SetFilename and
    // ReadsAsCached have it to compare with.
    created->CompareThumb = Find(name, true);
    created->MaxWidth = maxWidth_;
    created->MaxHeight = maxHeight_;
    created->ExpectedOriginal = ExpectedOriginals;
    created->ThumbnailStands = ThumbnailStands;
    created->SetDirName(Directory);
    created->SetSaveToDirName(preferences_().DirectoryName);
    return created;
}

bool TThumbScrollBox::WouldTakeOver(const std::string& name) {
    // The probe never enters the list; it lets a caller ask beforehand whether AddFile could reuse
    // the old tile.
    const std::unique_ptr<TThumb> probe = newEntry(name);
    return probe->CompareThumb && probe->ReadsAsCached(name);
}

TThumbLoad::Request TThumbScrollBox::LoadRequest(const std::string& name) const {
    std::string directory = Directory;
    if (directory.empty() || directory.back() != '/') directory += '/';
    TThumbLoad::Request request = TThumbLoad::RequestFor(directory + name, maxWidth_, maxHeight_, preferences_());
    request.Original = ExpectedOriginals;
    return request;
}

TThumbLoad::PreviewNeed TThumbScrollBox::PreviewNeedOf(const std::string& name) {
    // An empty function makes TThumbLoad::Read decode without asking.
    if (!ThumbnailStands) return {};
    // Shared, because std::function needs a copyable callable and a captured unique_ptr would not
    // be one. The probe and the name live as long as the function does, independent of this list.
    const std::shared_ptr<TThumb> probe = newEntry(name);
    return [probe, name](const TThumbLoad& sized) {
        probe->TakeSizesOf(name, sized);
        return !probe->ThumbnailStands(*probe);
    };
}

TThumb& TThumbScrollBox::AddFile(const std::string& name, TThumbLoad* prepared) {
    std::unique_ptr<TThumb> created = newEntry(name);
    std::unique_ptr<TThumb> entry;
    try {
        // EThumbInCacheException is an answer here, not a failure: the old tile still stands for
        // the file, and the new one is discarded.
        created->SetFilename(name, prepared);
        entry = std::move(created);
    } catch (const EThumbInCacheException&) {
        const auto kept = std::find_if(previous_.begin(), previous_.end(),
                                       [&](const auto& candidate) { return candidate.get() == created->CompareThumb; });
        // Ownership moves out first; erase then removes an empty slot instead of destroying the
        // tile.
        entry = std::move(*kept);
        previous_.erase(kept);
    }
    // The guess of the save run's request holds for this scan; a later
    // reload does not make copies on a guess that may be old by then.
    entry->ExpectedOriginal.reset();
    entry->ThumbnailStands = nullptr;

    entry->Top = nextTileTop_;
    entry->Visible = true;
    entry->OnChange = [this](TThumb& changed) { entryChanged(changed); };
    nextTileTop_ += entry->Height() + kTileGap;
    entries_.push_back(std::move(entry));
    Arrange();
    return *entries_.back();
}

// at throws std::out_of_range for a bad index, a negative one included, since it turns into a huge
// size_t.
TThumb& TThumbScrollBox::Items(int index) { return *entries_.at(static_cast<std::size_t>(index)); }

const TThumb& TThumbScrollBox::Items(int index) const { return *entries_.at(static_cast<std::size_t>(index)); }

int TThumbScrollBox::IndexOf(const TThumb& entry) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].get() == &entry) return static_cast<int>(i);
    return -1;
}

// With duplicate names the first tile in list order is returned.
TThumb* TThumbScrollBox::Find(const std::string& name, bool amongPrevious) {
    for (const auto& entry : amongPrevious ? previous_ : entries_)
        if (entry->Filename() == name) return entry.get();
    return nullptr;
}

void TThumbScrollBox::Remove(TThumb& entry) {
    const int index = IndexOf(entry);
    if (index < 0) return;
    // Cleared before erase destroys the tile, as Arrange would otherwise follow a dangling
    // pointer. The caller's reference is dead after this call too.
    if (current_ == &entry) current_ = nullptr;
    entries_.erase(entries_.begin() + index);
    Arrange();
}

void TThumbScrollBox::Exchange(int i, int j) {
    // Indexes outside the list are ignored. current_ points at a tile and not at a position, so it
    // follows the tile through the swap.
    if (i < 0 || j < 0 || i >= Count() || j >= Count()) return;
    std::swap(entries_[static_cast<std::size_t>(i)], entries_[static_cast<std::size_t>(j)]);
    Arrange();
}

void TThumbScrollBox::Sort(const ThumbComparison& comparison) {
    if (entries_.empty() || !comparison) return;
    std::stable_sort(entries_.begin(), entries_.end(),
                     [&](const auto& a, const auto& b) { return comparison(*a, *b) < 0; });
    Arrange();
}

void TThumbScrollBox::Sort(SortKey key, SortDirection direction) {
    if (entries_.empty()) return;
    const NameCollation collation;
    struct Keyed {
        ThumbSortKey Key;
        std::unique_ptr<TThumb> Entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries_.size());
    // Each key is built once, before the comparisons, and braces evaluate from left to right, so
    // the tile is read before it is moved away.
    for (auto& entry : entries_) keyed.push_back({ThumbSortKey(key, collation, *entry), std::move(entry)});
    const bool ascending = direction == SortDirection::Ascending;
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed& a, const Keyed& b) {
        // Descending swaps the arguments instead of reversing the result list, so tiles with equal
        // keys keep their present order in both directions.
        return (ascending ? ThumbSortKey::Compare(a.Key, b.Key) : ThumbSortKey::Compare(b.Key, a.Key)) < 0;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) entries_[i] = std::move(keyed[i].Entry);
    Arrange();
}

// Hidden tiles take no space and keep their old Top. Visible tiles of heights 100 and 80 land at 5
// and 110, and a third would start at 195.
void TThumbScrollBox::Arrange() {
    int top = kTileGap;
    for (const auto& entry : entries_) {
        if (!entry->Visible) continue;
        entry->Top = top;
        top += entry->Height() + kTileGap;
    }
    if (current_) scrollIntoView(*current_);
    notifyListChange();
}

void TThumbScrollBox::MakeCurrent(const std::string& name) {
    // The current tile is tried first, so with duplicate names it stays current instead of giving
    // way to the first match.
    TThumb* entry = current_ && current_->Filename() == name ? current_ : Find(name);
    if (!entry) return;
    scrollIntoView(*entry);
    current_ = entry;
    notifyListChange();
}

void TThumbScrollBox::scrollIntoView(const TThumb& entry) {
    if (ViewHeight <= 0 || !entry.Visible) return;
    // The same height the layout steps by, so that a fixed-size tile's
    // canvas comes into view whole.
    const int top = entry.Top - ScrollPosition;
    const int bottom = top + entry.Height();
    // With a view of 100 at position 0, a tile from 90 to 130 scrolls by 130 - 95 = 35 and ends 5
    // above the lower edge. A tile starting 20 above the view scrolls back by 25 and begins 5
    // below the upper edge.
    if (bottom >= ViewHeight)
        ScrollPosition += bottom - (ViewHeight - kScrollMargin);
    else if (top < 0)
        ScrollPosition += top - kScrollMargin;
    ScrollPosition = std::max(ScrollPosition, 0);
}

void TThumbScrollBox::SetHideInactive(bool hide) {
    hideInactive_ = hide;
    // Only the flags change here; the tiles keep their places until the next Arrange.
    for (const auto& entry : entries_) entry->Visible = entry->Active() || !hideInactive_;
}

void TThumbScrollBox::SetMaxWidth(int value) {
    maxWidth_ = value;
    applyLimits();
}

void TThumbScrollBox::SetMaxHeight(int value) {
    maxHeight_ = value;
    applyLimits();
}

void TThumbScrollBox::SetMaxOrigWidth(int value) {
    maxOrigWidth_ = value;
    applyLimits();
}

void TThumbScrollBox::SetMaxOrigHeight(int value) {
    maxOrigHeight_ = value;
    applyLimits();
}

void TThumbScrollBox::applyLimits() {
    int top = kTileGap;
    for (const auto& entry : entries_) {
        entry->MaxWidth = maxWidth_;
        entry->MaxHeight = maxHeight_;
        entry->MaxOrigWidth = maxOrigWidth_;
        entry->MaxOrigHeight = maxOrigHeight_;
        // Runs after the limits are set and before Height is read, so that the stacking follows
        // the refitted tile.
        entry->FitSizes();
        entry->Top = top;
        top += entry->Height() + kLimitPlacementGap;
    }
    notifyListChange();
}

void TThumbScrollBox::NotifySaved(TThumb& entry) {
    if (OnThumbSave) OnThumbSave(entry);
}

void TThumbScrollBox::MoveCurrentUp(bool ignoreInactive) {
    if (!current_) return;
    const int row = IndexOf(*current_) + 1;
    if (row < 2) return;
    // row and target count from 1, so 0 means there is no place above. From row 4 with row 3
    // inactive and row 2 active, target ends at 2 and the tiles at indexes 3 and 1 swap; the
    // inactive one stays put.
    int target = row - 1;
    if (ignoreInactive)
        while (target > 0 && !Items(target - 1).Active()) --target;
    if (target > 0) Exchange(row - 1, target - 1);
}

void TThumbScrollBox::MoveCurrentDown(bool ignoreInactive) {
    if (!current_) return;
    const int row = IndexOf(*current_) + 1;
    if (row >= Count()) return;
    // Mirrors MoveCurrentUp: a target beyond Count() means that no active tile follows, and
    // nothing moves.
    int target = row + 1;
    if (ignoreInactive)
        while (target <= Count() && !Items(target - 1).Active()) ++target;
    if (target <= Count()) Exchange(row - 1, target - 1);
}

void TThumbScrollBox::SelectAll() {
    for (int i = 0; i < Count(); ++i) Items(i).SetActive(true);
}

void TThumbScrollBox::ToggleSelection() {
    for (int i = 0; i < Count(); ++i) Items(i).SetActive(!Items(i).Active());
}

void TThumbScrollBox::RemoveInactive(UserInterface& ui) {
    if (entries_.empty()) return;
    const DialogAnswer answer = ui.Ask(
        Translate("Do your really want to remove currently inactive thumbs from the list?\r\n(NO files will be deleted)"),
        Translate("Removing files from the list..."), DialogButtons::YesNo, DialogIcon::Information, DialogAnswer::No);
    if (answer != DialogAnswer::Yes) return;
    // Goes backwards because Remove closes the gap: the indexes still to be visited stay valid.
    for (int i = Count() - 1; i >= 0; --i)
        if (!Items(i).Active()) Remove(Items(i));
}

void TThumbScrollBox::entryChanged(TThumb& entry) {
    if (OnThumbChange) OnThumbChange(entry);
    const bool visible = entry.Active() || !hideInactive_;
    // Most changes leave visibility alone, and returning here spares them a new layout.
    if (visible == entry.Visible) return;
    entry.Visible = visible;
    Arrange();
}

void TThumbScrollBox::notifyListChange() {
    if (OnListChange) OnListChange();
}

}  // namespace kavel

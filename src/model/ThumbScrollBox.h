#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Thumb.h"

namespace kavel {

class UserInterface;

// The one ordered image list: its order is the gallery's order. It owns its
// entries, keeps the entries of the previous scan aside for takeover, holds
// the limits all entries share, the current entry and whether inactive
// entries are hidden, and lays out the entries' tiles in a column.
//
// The file grid of the window shows one row per entry: grid row r (from 1)
// is index r - 1 here, and the grid's current row is that of CurrentEntry().
class TThumbScrollBox {
public:
    explicit TThumbScrollBox(PreferencesSource preferences);
    ~TThumbScrollBox();
    TThumbScrollBox(const TThumbScrollBox&) = delete;
    TThumbScrollBox& operator=(const TThumbScrollBox&) = delete;

    // Releases the entries the last clear set aside and sets the current
    // ones aside for takeover; the list is empty, nothing is current, hiding
    // is off.
    void Clear();
    // Creates and loads the entry of Directory + name, or takes over the
    // previous scan's entry when its file did not change. An error of loading
    // leaves the list unchanged and reaches the caller.
    // prepared is what a load made ahead of time for that file, or nullptr
    // (see TThumb::SetFilename).
    TThumb& AddFile(const std::string& name, TThumbLoad* prepared = nullptr);
    // Whether AddFile(name) would take over the previous scan's entry, as the
    // file stands now. Reads the file's data only.
    bool WouldTakeOver(const std::string& name);
    // What loading the file of that name would read and decode, with the
    // list's limits and the preview method of the preferences.
    TThumbLoad::Request LoadRequest(const std::string& name) const;
    // Whether a load of the file made ahead is to decode its preview, asked
    // of an entry of that name with the load's sizes (ThumbnailStands);
    // nothing, for always, without ThumbnailStands.
    TThumbLoad::PreviewNeed PreviewNeedOf(const std::string& name);

    int Count() const { return static_cast<int>(entries_.size()); }
    // 0-based; throws std::out_of_range outside 0 .. Count() - 1.
    TThumb& Items(int index);
    const TThumb& Items(int index) const;
    // -1 when the entry is not in the list.
    int IndexOf(const TThumb& entry) const;
    // The first entry whose Filename equals name exactly, in the list or among
    // the previous scan's entries; nullptr when there is none.
    TThumb* Find(const std::string& name, bool amongPrevious = false);

    // Takes the entry out of the list and releases it.
    void Remove(TThumb& entry);
    // Swaps two entries when both indexes are valid; otherwise nothing.
    void Exchange(int i, int j);
    // Sorts when the list is not empty and a comparison is given.
    void Sort(const ThumbComparison& comparison);
    // The same order as sorting by SortComparison(key, direction), ties
    // included, with each entry's key read once.
    void Sort(SortKey key, SortDirection direction);
    // Stacks the visible tiles from top 5 with 5 pixels between them, then
    // scrolls the current entry into view.
    void Arrange();

    TThumb* CurrentEntry() const { return current_; }
    // Makes the entry of that name current and scrolls its tile into view;
    // nothing when there is none.
    void MakeCurrent(const std::string& name);

    bool HideInactive() const { return hideInactive_; }
    // Shows each tile exactly when its entry is active or hiding is off.
    // Callers arrange afterwards.
    void SetHideInactive(bool hide);

    // Limits given to new entries (thumbnail) and applied to all entries
    // (both); 0 or less is no limit. Setting one gives every entry all four
    // and fits its sizes; thumbnails already made keep their size.
    int MaxWidth() const { return maxWidth_; }
    int MaxHeight() const { return maxHeight_; }
    int MaxOrigWidth() const { return maxOrigWidth_; }
    int MaxOrigHeight() const { return maxOrigHeight_; }
    void SetMaxWidth(int value);
    void SetMaxHeight(int value);
    void SetMaxOrigWidth(int value);
    void SetMaxOrigHeight(int value);

    // Calls OnThumbSave; the save run does so just before an entry's files
    // are written.
    void NotifySaved(TThumb& entry);

    // The list operations of the window's actions, on the current entry.
    // Swaps it with the nearest entry above (below), or with the nearest
    // active one when ignoreInactive; the entries between stay in place.
    void MoveCurrentUp(bool ignoreInactive);
    void MoveCurrentDown(bool ignoreInactive);
    void SelectAll();
    void ToggleSelection();
    // Asks first (not through the log); removes the inactive entries from the
    // list on Yes. No file is touched.
    void RemoveInactive(UserInterface& ui);

    // The image directory of the current scan.
    std::string Directory;
    // What the next save run is expected to ask of the originals, given to
    // new entries; nothing when it is not known.
    std::optional<TOriginalRender::Expected> ExpectedOriginals;
    // Given to new entries as their TThumb::ThumbnailStands.
    std::function<bool(const TThumb&)> ThumbnailStands;
    // The next save run writes only HTML.
    bool HTMLOutputOnly = false;
    // Full path of the last slide page the save run wrote.
    std::string LastSlideSaved;

    // The view's part: the height of the visible part of the column, and the
    // scroll position (column coordinate at the view's top edge) that the
    // list sets to bring the current tile into view.
    int ViewHeight = 0;
    int ScrollPosition = 0;

    std::function<void(TThumb&)> OnThumbClick;
    std::function<void(TThumb&)> OnThumbChange;
    std::function<void(TThumb&)> OnThumbSave;
    // Entries, their order, tile places, the current entry or the scroll
    // position changed: the view redraws.
    std::function<void()> OnListChange;

private:
    std::unique_ptr<TThumb> newEntry(const std::string& name);
    void entryChanged(TThumb& entry);
    void applyLimits();
    void scrollIntoView(const TThumb& entry);
    void notifyListChange();

    PreferencesSource preferences_;
    std::vector<std::unique_ptr<TThumb>> entries_;
    std::vector<std::unique_ptr<TThumb>> previous_;
    int nextTileTop_ = 5;
    TThumb* current_ = nullptr;
    bool hideInactive_ = false;
    int maxWidth_ = 0;
    int maxHeight_ = 0;
    int maxOrigWidth_ = 0;
    int maxOrigHeight_ = 0;
};

}  // namespace kavel

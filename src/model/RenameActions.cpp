/*
 * Renames the files of an image list in one walk. Each action supplies a function that gives an
 * entry's new name from the entry and its position counted from 1, and the walk asks the entry to
 * rename its file where that name differs.
 */
#include "model/RenameActions.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "i18n/TextCase.h"
#include "model/OrderPrefix.h"
#include "model/ThumbScrollBox.h"

namespace kavel {

namespace {

// Renames each entry whose new name, as `newName` gives it, differs.
void renameEach(TThumbScrollBox& list, const std::function<std::optional<std::string>(const TThumb&, int)>& newName) {
    for (int i = 0; i < list.Count(); ++i) {
        TThumb& entry = list.Items(i);
        const std::optional<std::string> name = newName(entry, i + 1);
        // No value means there is nothing to change for this entry, as for a name without a prefix
        // in RemoveOrder.
        if (name && *name != entry.Filename()) entry.RenameFile(*name);
    }
}

}  // namespace

// 9 entries give 2 digits, 100 give 3.
int OrderPrefixDigits(int count) { return std::max(2, static_cast<int>(std::to_string(count).size())); }

std::string OrderedName(const std::string& name, int number, int digits, bool active) {
    std::string prefix = std::to_string(number);
    if (static_cast<int>(prefix.size()) < digits) prefix.insert(0, static_cast<std::size_t>(digits) - prefix.size(), '0');
    // Taking the old prefix off first keeps repeated runs from stacking prefixes: "03x-a.jpg" as
    // active entry 12 in 3 digits becomes "012-a.jpg".
    return prefix + (active ? "-" : "x-") + NameWithoutOrderPrefix(name).value_or(name);
}

void StoreOrder(TThumbScrollBox& list) {
    const int digits = OrderPrefixDigits(list.Count());
    renameEach(list, [digits](const TThumb& entry, int number) {
        return OrderedName(entry.Filename(), number, digits, entry.Active());
    });
}

void RemoveOrder(TThumbScrollBox& list) {
    renameEach(list, [](const TThumb& entry, int) { return NameWithoutOrderPrefix(entry.Filename()); });
}

void RenameAllToLowerCase(TThumbScrollBox& list) {
    renameEach(list, [](const TThumb& entry, int) { return LowerCase(entry.Filename()); });
}

}  // namespace kavel

/*
 * Creates the two menu actions and carries out their commands on the thumb list, refilling the
 * grid rows afterwards. The turning itself is done by TurnEntryUpright, which throws on failure,
 * and TurnAllUpright, which returns its failures as texts. Both commands show the wait cursor
 * while they work and report errors after it is gone.
 */
#include "ui/UprightActions.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QWidget>

#include "base/UserInterface.h"
#include "imaging/Rotation.h"
#include "imaging/UprightTurn.h"
#include "model/ThumbScrollBox.h"
#include "ui/TFileGrid.h"
#include "ui/UiText.h"

namespace kavel {

namespace {

QAction* newAction(QWidget* window, const char* caption, const QKeySequence& shortcut) {
    auto* action = new QAction(UiText(caption), window);
    action->setShortcut(shortcut);
    return action;
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
// gives it even when an exception leaves the scope, and copying is ruled out because a copy would
// restore twice.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    // The break goes before each line but the first: "a" and "b" give "a\nb", with none at the
    // end.
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace

UprightActions::UprightActions(QWidget* window, TThumbScrollBox& list, GridSource grid, UserInterface& ui)
    : QObject(window),
      ActionTurnUpright(newAction(window, "Turn Upright", QKeySequence(Qt::CTRL | Qt::Key_U))),
      ActionTurnAllUpright(newAction(window, "Turn All Upright", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_U))),
      list_(list),
      grid_(std::move(grid)),
      ui_(ui) {
    // The grid function is only stored here and first called when an action is triggered, by which
    // time the window must have made the grid.
    connect(ActionTurnUpright, &QAction::triggered, this, &UprightActions::turnCurrent);
    connect(ActionTurnAllUpright, &QAction::triggered, this, &UprightActions::turnAll);
}

void UprightActions::turnCurrent() {
    TFileGrid& grid = grid_();
    // Read before the try block, since the error text needs the name too.
    const std::string name = grid.NameAt(grid.CurrentRow());
    try {
        const WaitCursor pointer;
        // List index 0 is grid row 1, hence the + 1. A null result leaves the grid as it is. When
        // the call throws, unwinding restores the cursor before the error is shown.
        if (TThumb* entry = TurnEntryUpright(list_, name)) grid.FillRow(*entry, list_.IndexOf(*entry) + 1);
    } catch (const std::exception& error) {
        ui_.ShowError(TurnFailureText(name, error));
    }
}

void UprightActions::turnAll() {
    std::vector<std::string> failures;
    {
        // The inner block ends the wait cursor before the errors are shown. All rows are refilled,
        // because the result names failures and not the entries that were turned.
        const WaitCursor pointer;
        failures = TurnAllUpright(list_);
        TFileGrid& grid = grid_();
        for (int i = 0; i < list_.Count(); ++i) grid.FillRow(list_.Items(i), i + 1);
    }
    if (!failures.empty()) ui_.ShowError(joinedLines(failures));
}

}  // namespace kavel

#pragma once

#include <functional>

#include <QObject>

class QAction;
class QWidget;

namespace kavel {

class TFileGrid;
class TThumbScrollBox;
class UserInterface;

// "Turn Upright" for the entry of the grid's current row and "Turn All
// Upright" for every active entry: each photo stored other than upright is
// turned losslessly as its Orientation entry asks, and its grid row follows.
// Failures are shown as errors that name the file.
class UprightActions : public QObject {
public:
    // The grid is reached through a function because the window makes it
    // after the menus that show these actions.
    using GridSource = std::function<TFileGrid&()>;

    UprightActions(QWidget* window, TThumbScrollBox& list, GridSource grid, UserInterface& ui);

    QAction* ActionTurnUpright;
    QAction* ActionTurnAllUpright;

private:
    void turnCurrent();
    void turnAll();

    TThumbScrollBox& list_;
    GridSource grid_;
    UserInterface& ui_;
};

}  // namespace kavel

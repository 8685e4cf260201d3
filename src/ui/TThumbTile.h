#pragma once

#include <QImage>
#include <QPalette>
#include <QRect>

class QPainter;

namespace kavel {

// How one entry's tile in the column looks: its preview stretched to the
// tile, greyed and crossed out when the entry is inactive, framed in the
// highlight colour when it is the list's current entry. The column paints
// only the tiles in view, each with this.
class TThumbTile {
public:
    struct State {
        bool Active = true;
        bool Current = false;
    };

    static void Paint(QPainter& painter, const QRect& tile, const QImage& preview, State state,
                      const QPalette& palette);

private:
    static void paintInactiveMarks(QPainter& painter, int width, int height, const QPalette& palette);
    static void paintFrame(QPainter& painter, const QRect& r, bool current, const QPalette& palette);
};

}  // namespace kavel

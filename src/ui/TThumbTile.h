#pragma once

#include <QImage>
#include <QPalette>
#include <QRect>
#include <QString>

class QPainter;

namespace kavel {

// How one entry's tile in the column looks: its preview stretched to the
// tile, greyed and crossed out when the entry is inactive, framed in the
// highlight colour when it is the list's current entry, and marked in its
// top right corner when the photo is stored turned (its Exif Orientation
// entry is not 1), which Turn Upright would change. The column paints only
// the tiles in view, each with this.
class TThumbTile {
public:
    struct State {
        bool Active = true;
        bool Current = false;
        bool Turned = false;
    };

    static void Paint(QPainter& painter, const QRect& tile, const QImage& preview, State state,
                      const QPalette& palette);
    // What the turned mark means, for the tile's tooltip.
    static QString TurnedMarkText();

private:
    static void paintInactiveMarks(QPainter& painter, int width, int height, const QPalette& palette);
    static void paintFrame(QPainter& painter, const QRect& r, bool current, const QPalette& palette);
    static void paintTurnedMark(QPainter& painter, const QRect& r);
};

}  // namespace kavel

/*
 * Paints one tile in layers, each over the last: the stretched preview, the grey rows and cross of
 * an inactive entry, the turned mark, then the frame. Paint moves the origin to the tile's corner
 * and clips to its size, so the helpers work in coordinates that start at 0,0 and cannot draw over
 * a neighbouring tile. Nothing is kept between calls.
 */
#include "ui/TThumbTile.h"

#include <QPainter>

#include "ui/UiText.h"

namespace kavel {

namespace {

const QColor kMaroon(128, 0, 0);
constexpr int kCurrentFrameWidth = 3;
const QColor kTurnedMarkBackground(32, 32, 32);
constexpr int kTurnedMarkSide = 14;
// One pixel more than the highlight frame, so the mark never touches it.
constexpr int kTurnedMarkInset = kCurrentFrameWidth + 1;

}  // namespace

void TThumbTile::Paint(QPainter& painter, const QRect& tile, const QImage& preview, State state,
                       const QPalette& palette) {
    // The origin, clip, pens and brush changed below are all undone by the matching restore, so
    // the caller's painter comes back as it was.
    painter.save();
    painter.translate(tile.topLeft());
    const QRect r(QPoint(0, 0), tile.size());
    painter.setClipRect(r);
    // A plain stretch: rows and columns repeated or dropped, never smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(r, preview);
    if (!state.Active) paintInactiveMarks(painter, preview.width(), preview.height(), palette);
    if (state.Turned) paintTurnedMark(painter, r);
    paintFrame(painter, r, state.Current, palette);
    painter.restore();
}

QString TThumbTile::TurnedMarkText() {
    return UiText("Stored turned by its Exif orientation: Turn Upright turns the photo without loss");
}

// A turning arrow on a dark square: seen on light and dark pictures alike.
void TThumbTile::paintTurnedMark(QPainter& painter, const QRect& r) {
    // QRect::right() is the last column inside, hence the + 1. In a tile 100 wide the badge starts
    // at 99 + 1 - 4 - 14 = 82 and ends at 95, clear of the frame in columns 97 to 99.
    const QRect badge(r.right() + 1 - kTurnedMarkInset - kTurnedMarkSide, r.top() + kTurnedMarkInset,
                      kTurnedMarkSide, kTurnedMarkSide);
    painter.fillRect(badge, kTurnedMarkBackground);
    painter.setPen(QPen(Qt::white, 2));
    const QRect circle = badge.adjusted(3, 3, -3, -3);
    // Qt counts in sixteenths of a degree, counterclockwise from three o'clock: the arc starts at
    // the top and runs over left and bottom to the right, leaving the upper right quarter open for
    // the arrowhead.
    painter.drawArc(circle, 90 * 16, 270 * 16);
    const QPoint tip(circle.center().x() + 1, circle.top());
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygon({tip + QPoint(3, 0), tip + QPoint(-1, -3), tip + QPoint(-1, 3)}));
}

void TThumbTile::paintInactiveMarks(QPainter& painter, int width, int height, const QPalette& palette) {
    // Every second row covered greys the picture; the last line may fall
    // just below it.
    painter.setPen(QPen(palette.color(QPalette::Mid), 1));
    // Heights 4 and 5 both give rows 0, 2 and 4; for 4 the last is the one just below.
    for (int y = 0; y <= 2 * (height / 2); y += 2) painter.drawLine(0, y, width, y);
    painter.setPen(QPen(kMaroon, 3));
    painter.drawLine(0, 0, width, height);
    painter.drawLine(width, 0, 0, height);
}

void TThumbTile::paintFrame(QPainter& painter, const QRect& r, bool current, const QPalette& palette) {
    if (current) {
        const QColor highlight = palette.color(QPalette::Highlight);
        painter.fillRect(QRect(r.left(), r.top(), r.width(), kCurrentFrameWidth), highlight);
        // bottom() is the last row inside: at height 100 the bar starts at 99 - 3 + 1 = 97 and
        // fills rows 97 to 99.
        painter.fillRect(QRect(r.left(), r.bottom() - kCurrentFrameWidth + 1, r.width(), kCurrentFrameWidth),
                         highlight);
        painter.fillRect(QRect(r.left(), r.top(), kCurrentFrameWidth, r.height()), highlight);
        painter.fillRect(QRect(r.right() - kCurrentFrameWidth + 1, r.top(), kCurrentFrameWidth, r.height()),
                         highlight);
        return;
    }
    painter.setPen(QPen(palette.color(QPalette::WindowText), 1));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn second, so this colour also takes the top right and bottom left corners that both
    // pairs of lines share.
    painter.setPen(QPen(palette.color(QPalette::Button), 1));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace kavel

#pragma once

#include <functional>

#include <QAbstractScrollArea>

#include "ui/TTileCache.h"

namespace kavel {

class TThumb;
class TThumbScrollBox;

// The scrolling column of tiles at the right of the main window. The image
// list decides where each tile goes and how far the column is scrolled; the
// column paints the tiles in view there, decoding only their previews, and
// reports its own height and the user's scrolling back to the list. No tile
// is a widget of its own, so a list of thousands costs no more to show than
// the tiles in view.
class TThumbColumn : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TThumbColumn(TThumbScrollBox& list, QWidget* parent = nullptr);

    // Takes the column's height and scroll position from the list and repaints.
    void SyncWithList();
    // The entry's tile in column coordinates as the list places it; a null
    // rectangle when the tile is hidden or the entry is not in the list.
    QRect TileRect(const TThumb& entry) const;
    // The same in the coordinates of the viewport, as the column scrolls.
    QRect TileInView(const TThumb& entry) const;
    // The entry whose tile is at that point of the viewport; nullptr for none.
    TThumb* EntryAt(const QPoint& at) const;
    void RepaintTile(const TThumb& entry);
    // The tooltip of the tile at that point of the viewport: what its mark
    // means, or empty.
    QString ToolTipAt(const QPoint& at) const;

    std::function<void(TThumb&)> OnTileDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void fitContent();

    TThumbScrollBox& list_;
    TTileCache cache_;
    bool following_ = false;
    // The entry under the press that a release on the same tile completes;
    // compared, never dereferenced.
    const TThumb* pressed_ = nullptr;
};

}  // namespace kavel

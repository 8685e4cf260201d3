#pragma once

#include <functional>
#include <map>

#include <QScrollArea>

namespace kavel {

class TThumb;
class TThumbScrollBox;
class TThumbTile;

// The scrolling column of tiles at the right of the main window. The image
// list decides where each tile goes and how far the column is scrolled; the
// column places one tile per entry there and reports its own height and the
// user's scrolling back to the list.
class TThumbColumn : public QScrollArea {
    Q_OBJECT
public:
    explicit TThumbColumn(TThumbScrollBox& list, QWidget* parent = nullptr);

    // Places, shows, hides, creates and drops tiles as the list says.
    void SyncWithList();
    // nullptr when the entry has no tile.
    TThumbTile* TileOf(const TThumb& entry) const;
    // Repaints every tile, e.g. after the current entry changed.
    void RepaintTiles();

    std::function<void(TThumb&)> OnTileDoubleClick;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitContent();

    TThumbScrollBox& list_;
    QWidget* content_;
    std::map<const TThumb*, TThumbTile*> tiles_;
    bool following_ = false;
};

}  // namespace kavel

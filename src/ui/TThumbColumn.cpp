/*
 * Shows the image list as one scrolled, painted surface and turns mouse events back into list
 * entries. The list holds the tile positions in column coordinates; the scroll bar's value is the
 * offset between these and the viewport. fitContent exchanges height and scroll position with the
 * list, so SyncWithList has to follow a change in the list's layout. Clicks go out through the
 * callbacks of the list, the entry and the column.
 */
#include "ui/TThumbColumn.h"

#include <algorithm>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include "imaging/UprightTurn.h"
#include "model/Thumb.h"
#include "model/ThumbScrollBox.h"
#include "ui/TThumbTile.h"

namespace kavel {

namespace {

// Pixels: the space kept below the lowest tile, and the way one scroll step moves.
constexpr int kTileGap = 5;
constexpr int kScrollStep = 20;
// Enough for the tiles of a tall screen several times over.
constexpr std::size_t kDecodedTiles = 256;

}  // namespace

TThumbColumn::TThumbColumn(TThumbScrollBox& list, QWidget* parent)
    : QAbstractScrollArea(parent), list_(list), cache_(kDecodedTiles) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Mid);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(kScrollStep);
    // Passes on scrolling by the user; changes that fitContent makes to the bar are held back by
    // following_.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!following_) list_.ScrollPosition = value;
    });
}

// Visibility and membership are both checked, since an entry outside the list still carries a
// position.
QRect TThumbColumn::TileRect(const TThumb& entry) const {
    if (!entry.Visible || list_.IndexOf(entry) < 0) return QRect();
    return QRect(entry.Left, entry.Top, entry.FittedWidth(), entry.FittedHeight());
}

// With the bar at 500, a tile at column height 530 appears at 30 in the viewport.
QRect TThumbColumn::TileInView(const TThumb& entry) const {
    const QRect tile = TileRect(entry);
    return tile.isNull() ? tile : tile.translated(0, -verticalScrollBar()->value());
}

// Searches in list order and returns the first match. Hidden entries are skipped, as their stored
// position says nothing about what is on screen.
TThumb* TThumbColumn::EntryAt(const QPoint& at) const {
    const QPoint inColumn = at + QPoint(0, verticalScrollBar()->value());
    for (int i = 0; i < list_.Count(); ++i) {
        TThumb& entry = list_.Items(i);
        if (entry.Visible && QRect(entry.Left, entry.Top, entry.FittedWidth(), entry.FittedHeight()).contains(inColumn))
            return &entry;
    }
    return nullptr;
}

void TThumbColumn::SyncWithList() {
    fitContent();
    viewport()->update();
}

void TThumbColumn::RepaintTile(const TThumb& entry) {
    const QRect tile = TileInView(entry);
    if (!tile.isNull()) viewport()->update(tile);
}

void TThumbColumn::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int top = verticalScrollBar()->value();
    // The area to repaint, moved into column coordinates to compare with the tiles: rows 0 to 99
    // with the bar at 500 are column rows 500 to 599.
    const QRect shown = event->rect().translated(0, top);
    for (int i = 0; i < list_.Count(); ++i) {
        const TThumb& entry = list_.Items(i);
        const QRect tile(entry.Left, entry.Top, entry.FittedWidth(), entry.FittedHeight());
        // Tested before the cache is asked, so a tile outside the repainted area costs no
        // decoding.
        if (!entry.Visible || !tile.intersects(shown)) continue;
        TThumbTile::Paint(painter, tile.translated(0, -top), cache_.ImageOf(entry),
                          {entry.Active(), list_.CurrentEntry() == &entry, StoredTurned(entry)}, palette());
    }
}

QString TThumbColumn::ToolTipAt(const QPoint& at) const {
    const TThumb* entry = EntryAt(at);
    return entry && StoredTurned(*entry) ? TThumbTile::TurnedMarkText() : QString();
}

// Tiles are no widgets, so the column tells what the mark under the pointer means.
bool TThumbColumn::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // An empty text hides the tooltip, or the one of the tile just left would linger.
    const QString text = ToolTipAt(help->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, viewport());
    return true;
}

// Sizes the scroll range by the lowest visible tile. If that ends at 1000 in a view of 400, the
// content is 1005 high and the bar runs from 0 to 605; a short or empty list gives a range of 0 to
// 0.
void TThumbColumn::fitContent() {
    int bottom = 0;
    for (int i = 0; i < list_.Count(); ++i) {
        const TThumb& entry = list_.Items(i);
        if (entry.Visible) bottom = std::max(bottom, entry.Top + entry.Height());
    }
    const int viewHeight = viewport()->height();
    const int contentHeight = std::max(bottom + kTileGap, viewHeight);
    list_.ViewHeight = viewHeight;
    // setRange may clamp the bar's old value and signal it; unguarded, that would overwrite the
    // list's position before setValue reads it.
    following_ = true;
    verticalScrollBar()->setPageStep(viewHeight);
    verticalScrollBar()->setRange(0, contentHeight - viewHeight);
    verticalScrollBar()->setValue(list_.ScrollPosition);
    // Written back because the bar clamps: a wanted 700 in a range up to 605 becomes 605.
    list_.ScrollPosition = verticalScrollBar()->value();
    following_ = false;
}

void TThumbColumn::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    fitContent();
}

// Tiles are no child widgets that could be shifted, so the view is painted anew at the new offset.
void TThumbColumn::scrollContentsBy(int, int) { viewport()->update(); }

void TThumbColumn::mousePressEvent(QMouseEvent* event) {
    pressed_ = EntryAt(event->position().toPoint());
    QAbstractScrollArea::mousePressEvent(event);
}

void TThumbColumn::mouseReleaseEvent(QMouseEvent* event) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    TThumb* entry = EntryAt(event->position().toPoint());
    const bool sameTile = entry && entry == pressed_;
    // Cleared before any handler runs, so each press completes at most one click, also when the
    // release lands elsewhere.
    pressed_ = nullptr;
    if (!sameTile) return;
    if (event->button() == Qt::LeftButton) {
        if (list_.OnThumbClick) list_.OnThumbClick(*entry);
    } else if (event->button() == Qt::RightButton) {
        // The right button toggles the entry and reports it through the entry's own OnChange; the
        // column asks for no repaint here.
        entry->SetActive(!entry->Active());
        if (entry->OnChange) entry->OnChange(*entry);
    }
}

// Qt sends this in place of the second press, so pressed_ is set here too. A left double click
// therefore yields a click, the double click and, on release over the same tile, another click.
void TThumbColumn::mouseDoubleClickEvent(QMouseEvent* event) {
    TThumb* entry = EntryAt(event->position().toPoint());
    pressed_ = entry;
    if (event->button() == Qt::LeftButton && entry && OnTileDoubleClick) OnTileDoubleClick(*entry);
}

}  // namespace kavel

#include "ui/TThumbColumn.h"

#include <algorithm>
#include <set>

#include <QScrollBar>

#include "model/Thumb.h"
#include "model/ThumbScrollBox.h"
#include "ui/TThumbTile.h"

namespace kavel {

namespace {

constexpr int kTileGap = 5;

}  // namespace

TThumbColumn::TThumbColumn(TThumbScrollBox& list, QWidget* parent)
    : QScrollArea(parent), list_(list), content_(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Mid);
    content_->setAutoFillBackground(false);
    setWidget(content_);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!following_) list_.ScrollPosition = value;
    });
}

TThumbTile* TThumbColumn::TileOf(const TThumb& entry) const {
    const auto found = tiles_.find(&entry);
    return found == tiles_.end() ? nullptr : found->second;
}

void TThumbColumn::SyncWithList() {
    std::set<const TThumb*> inList;
    for (int i = 0; i < list_.Count(); ++i) {
        TThumb& entry = list_.Items(i);
        inList.insert(&entry);
        TThumbTile*& tile = tiles_[&entry];
        if (!tile) {
            tile = new TThumbTile(entry, list_, content_);
            tile->OnDoubleClick = [this](TThumb& clicked) {
                if (OnTileDoubleClick) OnTileDoubleClick(clicked);
            };
        }
        tile->setGeometry(entry.Left, entry.Top, entry.FittedWidth(), entry.FittedHeight());
        tile->setVisible(entry.Visible);
        tile->update();
    }
    // A tile whose entry left the list must never paint again: its entry may
    // be released at any time.
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (inList.count(it->first)) {
            ++it;
            continue;
        }
        it->second->hide();
        it->second->deleteLater();
        it = tiles_.erase(it);
    }
    fitContent();
}

void TThumbColumn::RepaintTiles() {
    for (const auto& [entry, tile] : tiles_) tile->update();
}

void TThumbColumn::fitContent() {
    int bottom = 0;
    for (int i = 0; i < list_.Count(); ++i) {
        const TThumb& entry = list_.Items(i);
        if (entry.Visible) bottom = std::max(bottom, entry.Top + entry.Height());
    }
    content_->resize(viewport()->width(), std::max(bottom + kTileGap, viewport()->height()));
    list_.ViewHeight = viewport()->height();
    following_ = true;
    verticalScrollBar()->setValue(list_.ScrollPosition);
    list_.ScrollPosition = verticalScrollBar()->value();
    following_ = false;
}

void TThumbColumn::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fitContent();
}

}  // namespace kavel

#include "ui/TThumbTile.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "imaging/JPEGImage.h"
#include "model/Thumb.h"
#include "model/ThumbScrollBox.h"

namespace kavel {

namespace {

const QColor kMaroon(128, 0, 0);
constexpr int kCurrentFrameWidth = 3;

}  // namespace

TThumbTile::TThumbTile(TThumb& entry, TThumbScrollBox& list, QWidget* parent)
    : QWidget(parent), entry_(entry), list_(list) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TThumbTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Picture preview = entry_.DecodedPreview();
    const QImage image(preview.data(), preview.width(), preview.height(), static_cast<qsizetype>(preview.rowBytes()),
                       QImage::Format_RGB888);
    // A plain stretch: rows and columns repeated or dropped, never smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), image);
    if (!entry_.Active()) paintInactiveMarks(painter, preview.width(), preview.height());
    paintFrame(painter);
}

void TThumbTile::paintInactiveMarks(QPainter& painter, int width, int height) {
    // Every second row covered greys the picture; the last line may fall
    // just below it.
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    for (int y = 0; y <= 2 * (height / 2); y += 2) painter.drawLine(0, y, width, y);
    painter.setPen(QPen(kMaroon, 3));
    painter.drawLine(0, 0, width, height);
    painter.drawLine(width, 0, 0, height);
}

void TThumbTile::paintFrame(QPainter& painter) {
    const QRect r = rect();
    if (list_.CurrentEntry() == &entry_) {
        const QColor highlight = palette().color(QPalette::Highlight);
        painter.fillRect(QRect(r.left(), r.top(), r.width(), kCurrentFrameWidth), highlight);
        painter.fillRect(QRect(r.left(), r.bottom() - kCurrentFrameWidth + 1, r.width(), kCurrentFrameWidth),
                         highlight);
        painter.fillRect(QRect(r.left(), r.top(), kCurrentFrameWidth, r.height()), highlight);
        painter.fillRect(QRect(r.right() - kCurrentFrameWidth + 1, r.top(), kCurrentFrameWidth, r.height()),
                         highlight);
        return;
    }
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(QPen(palette().color(QPalette::Button), 1));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

void TThumbTile::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (!rect().contains(event->position().toPoint())) return;
    if (event->button() == Qt::LeftButton) {
        if (list_.OnThumbClick) list_.OnThumbClick(entry_);
    } else if (event->button() == Qt::RightButton) {
        entry_.SetActive(!entry_.Active());
        if (entry_.OnChange) entry_.OnChange(entry_);
    }
}

void TThumbTile::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && OnDoubleClick) OnDoubleClick(entry_);
}

}  // namespace kavel

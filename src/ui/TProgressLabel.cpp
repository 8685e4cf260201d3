/*
 * Draws a progress bar behind a label's text, from the position and maximum last set.
 */
#include "ui/TProgressLabel.h"

#include <algorithm>

#include <QPainter>

namespace kavel {

TProgressLabel::TProgressLabel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
}

void TProgressLabel::SetProgress(int position, int maximum, const QString& text) {
    position_ = position;
    maximum_ = maximum;
    setText(text);
    update();
}

void TProgressLabel::paintEvent(QPaintEvent* event) {
    // A maximum of zero or less means no bar, which also avoids dividing by zero.
    if (maximum_ > 0) {
        QPainter painter(this);
        const QRect inside = contentsRect();
        // Position 30 of 120 fills 50 of 200 pixels; a position beyond the maximum fills it all.
        const double share = std::clamp(static_cast<double>(position_) / maximum_, 0.0, 1.0);
        painter.fillRect(QRect(inside.left(), inside.top(), static_cast<int>(inside.width() * share), inside.height()),
                         palette().highlight());
    }
    // Paints the text over the bar. The block above has ended its painter by now, as two may not
    // be active on one widget.
    QLabel::paintEvent(event);
}

}  // namespace kavel

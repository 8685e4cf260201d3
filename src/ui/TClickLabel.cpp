/*
 * A label with a hand cursor that turns a mouse release into a signal.
 */
#include "ui/TClickLabel.h"

#include <QMouseEvent>

namespace kavel {

TClickLabel::TClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press dragged off the label before the release emits nothing.
    if (rect().contains(event->position().toPoint())) emit Clicked(event->button());
}

}  // namespace kavel

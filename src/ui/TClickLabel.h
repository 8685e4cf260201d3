#pragma once

#include <QLabel>

namespace kavel {

// A label that reports which mouse button was released over it: the
// save-options label, the batch-mode hint and the colour labels act on
// clicks.
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit TClickLabel(const QString& text = {}, QWidget* parent = nullptr);

signals:
    void Clicked(Qt::MouseButton button);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kavel

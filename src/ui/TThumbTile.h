#pragma once

#include <functional>

#include <QWidget>

namespace kavel {

class TThumb;
class TThumbScrollBox;

// One entry's tile in the column: its preview, greyed and crossed out when
// the entry is inactive, framed in the highlight colour when it is the
// list's current entry, and marked in its top right corner when the photo
// is stored turned (its Exif Orientation entry is not 1), which Turn Upright
// would change. A right click switches the entry on or off.
class TThumbTile : public QWidget {
    Q_OBJECT
public:
    TThumbTile(TThumb& entry, TThumbScrollBox& list, QWidget* parent);

    const TThumb& Entry() const { return entry_; }

    std::function<void(TThumb&)> OnDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void paintInactiveMarks(QPainter& painter, int width, int height);
    void paintFrame(QPainter& painter);
    void paintTurnedMark(QPainter& painter);
    void describeTurnedMark(bool shown);

    TThumb& entry_;
    TThumbScrollBox& list_;
};

}  // namespace kavel

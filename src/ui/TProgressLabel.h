#pragma once

#include <QLabel>

namespace kavel {

// A label that paints how far a long run has got as a bar in the highlight
// colour, with its text centred over the bar.
class TProgressLabel : public QLabel {
    Q_OBJECT
public:
    explicit TProgressLabel(QWidget* parent = nullptr);

    void SetProgress(int position, int maximum, const QString& text);
    int Position() const { return position_; }
    int Maximum() const { return maximum_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int position_ = 0;
    int maximum_ = 0;
};

}  // namespace kavel

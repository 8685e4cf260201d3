#pragma once

#include <string_view>
#include <vector>

#include <QGroupBox>

class QButtonGroup;
class QRadioButton;

namespace kavel {

// A framed group of radio buttons chosen by index, where -1 means that none
// is chosen.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    // The items stand one below the other, or side by side.
    TRadioGroup(const QString& title, const std::vector<std::string_view>& items,
                Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    int ItemIndex() const;
    // An index outside the items chooses none.
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const;
    int Count() const;

signals:
    // The user chose an item.
    void Clicked(int index);

private:
    QButtonGroup* buttons_;
};

}  // namespace kavel

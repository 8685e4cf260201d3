/*
 * Builds a row or column of radio buttons around a QButtonGroup whose ids are the item indices, so
 * that choosing, reading and looking up an item all go through the id. User clicks are passed on
 * as Clicked, while SetItemIndex emits nothing.
 */
#include "ui/TRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/UiText.h"

namespace kavel {

TRadioGroup::TRadioGroup(const QString& title, const std::vector<std::string_view>& items,
                         Qt::Orientation orientation, QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)) {
    QBoxLayout* layout = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                                     : static_cast<QBoxLayout*>(new QHBoxLayout(this));
    int index = 0;
    for (std::string_view item : items) {
        auto* button = new QRadioButton(UiText(item));
        // Ids are given explicitly; Qt's automatic ones are negative and would not serve as
        // indices.
        buttons_->addButton(button, index++);
        layout->addWidget(button);
    }
    if (orientation == Qt::Horizontal) layout->addStretch(1);
    connect(buttons_, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

// The group reports -1 when no button is checked.
int TRadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = buttons_->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group never lets its last checked button go.
    buttons_->setExclusive(false);
    // Possible only while the group is not exclusive; exclusiveness returns right after, so later
    // clicks again leave one choice.
    for (QAbstractButton* button : buttons_->buttons()) button->setChecked(false);
    buttons_->setExclusive(true);
}

// Null for an index outside the items.
QRadioButton* TRadioGroup::Item(int index) const { return qobject_cast<QRadioButton*>(buttons_->button(index)); }

int TRadioGroup::Count() const { return static_cast<int>(buttons_->buttons().size()); }

}  // namespace kavel

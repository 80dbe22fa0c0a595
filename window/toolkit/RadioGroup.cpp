#include "window/toolkit/RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
    for (int i = 0; i < items.size(); ++i)
        buttons_->addButton(new QRadioButton(items[i], this), i);
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int) { emit clicked(); });
    placeItems();
}

int RadioGroup::itemIndex() const { return buttons_->checkedId(); }

void RadioGroup::setItemIndex(int index) {
    if (QAbstractButton* button = buttons_->button(index))
        button->setChecked(true);
}

QString RadioGroup::itemText(int index) const {
    const QAbstractButton* button = buttons_->button(index);
    return button ? button->text() : QString();
}

int RadioGroup::count() const { return static_cast<int>(buttons_->buttons().size()); }

void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    placeItems();
}

// Items share the space below the caption evenly, as a classic radio group does.
void RadioGroup::placeItems() {
    const int n = count();
    if (n == 0)
        return;
    const int top = 14;
    const int rowHeight = (height() - top - 4) / n;
    for (int i = 0; i < n; ++i)
        buttons_->button(i)->setGeometry(8, top + i * rowHeight, width() - 12, rowHeight);
}

// SPDX-License-Identifier: MIT
#include "window/toolkit/RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QStylePainter>
#include <qdrawutil.h>

namespace {

constexpr int captionLeft = 8;

// Tab enters a radio group at its selected item, or at its first while none is selected; the
// arrow keys move between the items.
void tabStopOnSelection(const QButtonGroup* group) {
    const QList<QAbstractButton*> items = group->buttons();
    const QAbstractButton* stop = group->checkedButton();
    if (!stop && !items.isEmpty())
        stop = items.first();
    for (QAbstractButton* item : items) {
        const Qt::FocusPolicy policy = item->focusPolicy();
        item->setFocusPolicy(item == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                          : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

// Qt makes whichever item takes the focus the group's tab stop, also one that the focus only
// passes, and never moves it along with the selection.
class RadioItem : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void focusInEvent(QFocusEvent* event) override {
        QRadioButton::focusInEvent(event);
        if (group())
            tabStopOnSelection(group());
    }
};

} // namespace

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
    for (int i = 0; i < items.size(); ++i)
        buttons_->addButton(new RadioItem(items[i], this), i);
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int) { emit clicked(); });
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            tabStopOnSelection(buttons_);
    });
    tabStopOnSelection(buttons_);
    placeItems();
}

int RadioGroup::itemIndex() const {
    return buttons_->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    if (QAbstractButton* button = buttons_->button(index))
        button->setChecked(true);
}

QString RadioGroup::itemText(int index) const {
    const QAbstractButton* button = buttons_->button(index);
    return button ? button->text() : QString();
}

int RadioGroup::count() const {
    return static_cast<int>(buttons_->buttons().size());
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    placeItems();
}

// The classic look, which styles such as Fusion do not give a group box: an etched frame from
// the middle of the caption down, the caption interrupting its top line.
void RadioGroup::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    // Etched: the style's own group frame would keep its place below the caption.
    qDrawShadeRect(&painter, rect().adjusted(0, fontMetrics().height() / 2, 0, 0), palette(), true,
                   1, 0);

    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    const QSize captionSize = fontMetrics().size(flags, title());
    const QRect caption(captionLeft, 0, captionSize.width() + 4, fontMetrics().height());
    painter.fillRect(caption, palette().brush(backgroundRole()));
    painter.drawItemText(caption.adjusted(2, 0, 0, 0), flags, palette(), isEnabled(), title(),
                         foregroundRole());
}

// Items share the space below the caption evenly, inside the frame, as a classic radio group
// does.
void RadioGroup::placeItems() {
    const int n = count();
    if (n == 0)
        return;
    const int top = fontMetrics().height() + 1;
    const int rowHeight = (height() - top - 3) / n;
    for (int i = 0; i < n; ++i)
        buttons_->button(i)->setGeometry(captionLeft, top + i * rowHeight, width() - 12, rowHeight);
}

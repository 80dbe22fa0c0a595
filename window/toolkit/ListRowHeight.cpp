// SPDX-License-Identifier: MIT
#include "window/toolkit/ListRowHeight.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QPointer>

namespace {

// Sizes each row and hands its drawing to the delegate the list had, which the combo box
// keeps alive.
class FixedRowHeight : public QAbstractItemDelegate {
public:
    FixedRowHeight(QAbstractItemDelegate* drawing, int height, QObject* parent)
        : QAbstractItemDelegate(parent), drawing_(drawing), height_(height) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (drawing_)
            drawing_->paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize natural = drawing_ ? drawing_->sizeHint(option, index) : QSize();
        return {natural.width(), height_};
    }

private:
    QPointer<QAbstractItemDelegate> drawing_;
    int height_;
};

} // namespace

void setListRowHeight(QComboBox* combo, int height) {
    combo->setItemDelegate(new FixedRowHeight(combo->itemDelegate(), height, combo));
}

// SPDX-License-Identifier: MIT
#pragma once
// A framed group of radio items with a selected index and an integer tag.

#include <QGroupBox>
#include <QStringList>
#include <cstdint>

class QButtonGroup;

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent);

    int itemIndex() const;
    void setItemIndex(int index); // does not raise clicked()
    QString itemText(int index) const;
    int count() const;

    std::int32_t tag() const { return tag_; }
    void setTag(std::int32_t tag) { tag_ = tag; }

signals:
    void clicked(); // the user chose an item

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeItems();

    QButtonGroup* buttons_;
    std::int32_t tag_ = 0;
};

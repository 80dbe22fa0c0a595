#include "window/toolkit/PanelStatusBar.h"

#include <QLabel>

PanelStatusBar::PanelStatusBar(const std::vector<int>& widths, QWidget* parent)
    : QStatusBar(parent) {
    for (std::size_t i = 0; i < widths.size(); ++i) {
        auto* label = new QLabel(this);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        const bool last = i + 1 == widths.size();
        if (!last) {
            label->setFixedWidth(widths[i]);
            label->setAlignment(Qt::AlignCenter);
        }
        addWidget(label, last ? 1 : 0);
        panels_.push_back(label);
    }
    setSizeGripEnabled(true);
}

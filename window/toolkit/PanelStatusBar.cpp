// SPDX-License-Identifier: MIT
#include "window/toolkit/PanelStatusBar.h"

#include "window/toolkit/AccessibleControls.h"

#include <QLabel>
#include <QSizeGrip>
#include <algorithm>

namespace {
// Pixels between panels, and between the last panel and the size grip.
constexpr int panelGap = 2;
}

PanelStatusBar::PanelStatusBar(const std::vector<int>& widths, const QStringList& names,
                               QWidget* parent)
    : QStatusBar(parent), widths_(widths), names_(names) {
    installAccessibleControls();
    for (std::size_t i = 0; i < widths.size(); ++i) {
        auto* label = new QLabel(this);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Every panel but the last is centred; the last keeps the label's default alignment.
        if (i + 1 != widths.size())
            label->setAlignment(Qt::AlignCenter);
        panels_.push_back(label);
    }
    setSizeGripEnabled(true);
}

QString PanelStatusBar::panelName(const QLabel* label) const {
    for (std::size_t i = 0; i < panels_.size(); ++i)
        if (panels_[i] == label)
            return names_.value(static_cast<qsizetype>(i));
    return {};
}

void PanelStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    // Panels are placed again after every resize of the bar.
    placePanels();
}

// Placed by hand rather than by the bar's layout, whose spacing above and below leaves a
// 17-pixel bar too little height for a line of Japanese text.
void PanelStatusBar::placePanels() {
    const QSizeGrip* grip = findChild<QSizeGrip*>();
    // With a visible grip, the panels stop short of it by the grip's width plus the gap.
    const int end = width() - (grip && grip->isVisible() ? grip->width() + panelGap : 0);
    int left = 0;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        const bool last = i + 1 == panels_.size();
        // For example, with width 300, a 16-pixel grip and widths {100, 80, x}, end is 282: panel
        // 1 starts at 102 and the last starts at 184, 98 wide.
        const int panelWidth = last ? end - left : widths_[i];
        // A negative remainder gives the last panel zero width. Panels start one pixel down and
        // fill the rest of the height.
        panels_[i]->setGeometry(left, 1, std::max(panelWidth, 0), height() - 1);
        left += panelWidth + panelGap;
    }
}

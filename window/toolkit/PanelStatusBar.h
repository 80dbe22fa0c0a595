// SPDX-License-Identifier: MIT
#pragma once
// A status bar with fixed text panels: panel 0 has a fixed width, the last one takes the rest.

#include <QStatusBar>
#include <vector>

class QLabel;

class PanelStatusBar : public QStatusBar {
    Q_OBJECT
public:
    PanelStatusBar(const std::vector<int>& widths, QWidget* parent);
    QLabel* panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePanels();

    std::vector<int> widths_;
    std::vector<QLabel*> panels_;
};

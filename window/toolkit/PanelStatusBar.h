// SPDX-License-Identifier: MIT
#pragma once
// A status bar with fixed text panels: panel 0 has a fixed width, the last one takes the rest.
// Each panel has a name for screen readers, which read it with the panel's text.

#include <QStatusBar>
#include <QStringList>
#include <vector>

class QLabel;

class PanelStatusBar : public QStatusBar {
    Q_OBJECT
public:
    // One name for each width.
    PanelStatusBar(const std::vector<int>& widths, const QStringList& names, QWidget* parent);
    QLabel* panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
    // The name of `label` if it is one of the panels, else an empty text.
    QString panelName(const QLabel* label) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePanels();

    std::vector<int> widths_;
    std::vector<QLabel*> panels_;
    QStringList names_;
};

// SPDX-License-Identifier: MIT
// Building the main window and applying the settings file.

#include "request/TextRules.h"
#include "transfer/TSockThread.h"
#include "window/Form1.h"
#include "window/Pictures.h"
#include "window/Settings.h"
#include "window/SettingsFile.h"
#include "window/SharedSettings.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/ImageList.h"
#include "window/toolkit/PanelStatusBar.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace {

// Folding each list item once keeps a long history linear; comparing every new entry
// with the whole list would not be. The folding is the one the history's find uses.
void addToHistory(QComboBox* combo, const std::vector<std::string>& urls) {
    std::unordered_set<std::string> present;
    for (int i = 0; i < combo->count(); ++i)
        present.insert(foldLetterCase(cp932::encode(combo->itemText(i))));
    for (const std::string& url : urls) {
        if (!present.insert(foldLetterCase(url)).second)
            continue;
        toolkit::insertItem(combo, 0, url);
    }
}

// Settings values are whole 32-bit numbers; Qt's geometry stays well inside that range.
int boundedCoordinate(std::int32_t value) {
    return static_cast<int>(std::clamp<std::int32_t>(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    Form1 = this;
    createComponents();
    bindEvents();
    buildWindow();
    toolkit::guarded([this] { FormCreate(this); });
}

TForm1::~TForm1() {
    abandonRun();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::buildWindow() {
    ImageList1->setBackgroundColor(pnlIcon->palette().color(QPalette::Window));
    ImageList1->draw(IdlePicture, imgIcon);
    // Lets the window manager hold the minimum height too, instead of fighting the resize rule.
    setMinimumHeight(pnlCommand->height() + StatusBar1->height() + menuBarHeight());
    setClientSize(512, 1);
    cboUrlChange(this);
}

void TForm1::FormCreate(QObject* /*Sender*/) {
    const Settings settings = parseSettings(settingsFileBytes());

    addToHistory(cboUrl, settings.urls);

    rgrVersion->setTag(0);
    if (settings.proxy) {
        toolkit::setText(edtProxyUrl, *settings.proxy);
        rgrVersion->setTag(1);
    }
    if (settings.http09)
        rgrVersion->setTag(*settings.http09);

    const bool placed = settings.left || settings.top;
    QPoint position = pos();
    if (settings.left)
        position.setX(boundedCoordinate(*settings.left));
    if (settings.top)
        position.setY(boundedCoordinate(*settings.top));
    wantedWindowSize_ = QSize();
    if (settings.width)
        wantedWindowSize_.setWidth(boundedCoordinate(*settings.width));
    if (settings.height)
        wantedWindowSize_.setHeight(boundedCoordinate(*settings.height));
    if (settings.width || settings.height)
        applyWantedWindowSize();
    if (placed) {
        centreOnShow_ = false;
        move(position);
        keepOnSomeScreen();
    }

    if (settings.hideButtons)
        BHideClick(this);

    ExtraHeaders = settings.extraHeaders;
}

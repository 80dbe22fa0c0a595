// SPDX-License-Identifier: MIT
#pragma once
// Qt holds back the resize event of a hidden widget until it is shown, but the window's
// layout handlers must run at once, as they do on screen; these send it straight away.

class QRect;
class QWidget;

void setGeometryNow(QWidget* widget, const QRect& geometry);

// SPDX-License-Identifier: MIT
#include "window/toolkit/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

std::function<void(const QString&)>& desktopOpener() {
    static std::function<void(const QString&)> opener;
    return opener;
}

} // namespace

void openWithDesktop(const QString& target) {
    if (desktopOpener()) {
        desktopOpener()(target);
        return;
    }
    // Addresses typed without a scheme are taken as the desktop would take them.
    QDesktopServices::openUrl(QUrl::fromUserInput(target));
}

void setDesktopOpener(std::function<void(const QString&)> opener) {
    desktopOpener() = std::move(opener);
}

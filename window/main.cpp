// SPDX-License-Identifier: MIT
// The program entry: application object, title, main window, message loop.

#include "window/Form1.h"
#include "window/Pictures.h"
#include "window/SharedSettings.h"
#include "window/toolkit/ApplicationStart.h"
#include "window/toolkit/Fonts.h"
#include "window/toolkit/QtTranslations.h"
#include "window/toolkit/Toolkit.h"

#include <memory>

int main(int argc, char* argv[]) {
    const std::unique_ptr<QApplication> application = startApplication(argc, argv);
    installQtTranslations(*application);
    toolkit::guarded([&] {
        toolkit::setApplicationTitle(AppName);
        // Lets desktops match the window with the installed launcher and its icon.
        QGuiApplication::setDesktopFileName(QStringLiteral("vostrelline"));
        application->setWindowIcon(programIcon());
        fonts::installSubstitutes();
        auto form = std::make_unique<TForm1>();
        form->show();
        application->exec();
    });
    return 0;
}

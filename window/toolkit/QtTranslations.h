// SPDX-License-Identifier: MIT
#pragma once
// Qt's own texts (file, font and colour dialogs, standard context menus, dialog buttons) in
// Japanese, like every text of the program, and the numbers, sizes, dates and file types they
// show in Japanese form, whatever the system's locale.

class QCoreApplication;

// Makes Japanese the locale of everything Qt forms, and installs Qt's Japanese translations
// into the application, which keeps them; without the translation files installed, Qt's texts
// stay in English. Runs before any dialog is made.
void installQtTranslations(QCoreApplication& application);

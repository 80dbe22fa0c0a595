// SPDX-License-Identifier: MIT
#pragma once
// Qt's own texts (file, font and colour dialogs, standard context menus, dialog buttons) in
// Japanese, like every text of the program.

class QCoreApplication;

// Installs Qt's Japanese translations into the application, which keeps them; without the
// translation files installed, Qt's texts stay in English.
void installQtTranslations(QCoreApplication& application);

// SPDX-License-Identifier: MIT
#pragma once
// Qt's own file dialogs give sizes and dates in the system's locale, whatever the program's,
// and call a folder "Folder" where the Japanese catalogue has no word for it.

class QCoreApplication;

// Every file dialog of the application that Qt draws itself shows its size, type and date
// columns in the program's locale (QLocale's default), however the dialog was made; the types
// are named by the desktop's file type database.
void showFileDialogDetailsInProgramLocale(QCoreApplication& application);

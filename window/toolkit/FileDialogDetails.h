// SPDX-License-Identifier: MIT
#pragma once
// Qt's own file dialogs give sizes and dates in the system's locale, whatever the program's,
// and call a folder "Folder" where the Japanese catalogue has no word for it.

class QCoreApplication;
class QFileDialog;

// The size, type and date columns of `dialog` in the program's locale (QLocale's default),
// the types named by the desktop's file type database.
void showDetailsInProgramLocale(QFileDialog* dialog);

// Does so for every file dialog of the application as it shows, however it was made.
void showFileDialogDetailsInProgramLocale(QCoreApplication& application);

// SPDX-License-Identifier: MIT
#pragma once
// Qt's own file dialogs give sizes and dates in the system's locale, whatever the program's,
// and call a folder "Folder" where the Japanese catalogue has no word for it.

class QFileDialog;

// The dialog, one Qt draws itself (not the desktop's), shows its size, type and date columns in the
// program's locale (QLocale's default); the types are named by the desktop's file type database.
// Call it before a file is chosen in the dialog: a view given its model later loses its selection.
void showDetailsInProgramLocale(QFileDialog& dialog);

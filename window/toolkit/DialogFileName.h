#pragma once
// The file name a file dialog holds: the one last confirmed in it or given to it by the
// program, empty when there is none. It is kept on the dialog apart from the dialog's live
// selection, which follows the user's browsing and stays changed after a cancel.

#include <QString>

class QFileDialog;

QString dialogFileName(const QFileDialog* dialog);
void setDialogFileName(QFileDialog* dialog, const QString& path);

// Shows the dialog modally, starting from its file name. Confirmed: the chosen file becomes
// the file name and true is returned. Cancelled: the file name stays as it was.
bool runFileDialog(QFileDialog* dialog);

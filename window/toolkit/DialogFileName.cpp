#include "window/toolkit/DialogFileName.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {

constexpr const char* fileNameProperty = "vostrellineFileName";

// QFileDialog::selectFile ignores an empty name and misplaces one whose folder is missing,
// so those go straight into the dialog's name field. A file still selected in the list
// would be returned in place of the name field's, so that selection goes too.
void showInDialog(QFileDialog* dialog, const QString& path) {
    if (!path.isEmpty() && QFileInfo(path).absoluteDir().exists()) {
        dialog->selectFile(path);
        return;
    }
    if (auto* files = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView")))
        files->clearSelection();
    if (auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        nameField->setText(path);
}

} // namespace

QString dialogFileName(const QFileDialog* dialog) {
    return dialog->property(fileNameProperty).toString();
}

void setDialogFileName(QFileDialog* dialog, const QString& path) {
    dialog->setProperty(fileNameProperty, path);
    showInDialog(dialog, path);
}

bool runFileDialog(QFileDialog* dialog) {
    showInDialog(dialog, dialogFileName(dialog));
    if (dialog->exec() != QDialog::Accepted) {
        showInDialog(dialog, dialogFileName(dialog));
        return false;
    }
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty())
        return false;
    dialog->setProperty(fileNameProperty, chosen.first());
    return true;
}

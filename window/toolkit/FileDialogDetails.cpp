// SPDX-License-Identifier: MIT
#include "window/toolkit/FileDialogDetails.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>

namespace {

// The file system model's columns.
enum Column { Size = 1, Type = 2, Modified = 3 };

// Passes everything through from the file system model except the display text of the size, type
// and date columns, which it writes itself.
class ProgramLocaleDetails : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Without a QFileSystemModel underneath, or for any role but display, the source's own
        // data is returned unchanged.
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const bool folder = files->isDir(source);
        switch (index.column()) {
        case Size:
            // Folders fall through and keep the source's size text; files get their byte count
            // formatted by the default locale.
            if (!folder)
                return QLocale().formattedDataSize(files->size(source));
            break;
        case Type:
            // Only folders are renamed, by the desktop's comment for inode/directory; an empty
            // comment falls back to the source's text.
            if (folder) {
                const QString name =
                    QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment();
                if (!name.isEmpty())
                    return name;
            }
            break;
        case Modified:
            // Files and folders alike get the short date format of the default locale.
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

void showDetailsInProgramLocale(QFileDialog& dialog) {
    // The dialog is the proxy's parent, so the proxy is deleted with it.
    dialog.setProxyModel(new ProgramLocaleDetails(&dialog));
}

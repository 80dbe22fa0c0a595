// SPDX-License-Identifier: MIT
#include "window/toolkit/FileDialogDetails.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>

namespace {

// The file system model's columns.
enum Column { Size = 1, Type = 2, Modified = 3 };

class ProgramLocaleDetails : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const bool folder = files->isDir(source);
        switch (index.column()) {
        case Size:
            if (!folder)
                return QLocale().formattedDataSize(files->size(source));
            break;
        case Type:
            if (folder) {
                const QString name =
                    QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment();
                if (!name.isEmpty())
                    return name;
            }
            break;
        case Modified:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

void showDetailsInProgramLocale(QFileDialog* dialog) {
    if (dialog->proxyModel())
        return;
    auto* details = new ProgramLocaleDetails(dialog);
    dialog->setProxyModel(details);
    // A dialog the desktop draws has no columns of Qt's to change.
    if (dialog->proxyModel() != details)
        delete details;
}

class FileDialogWatch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Mostly polished as it builds its views, before a file is chosen in them: a view
        // given its model later loses its selection. Shown is the last chance.
        if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                showDetailsInProgramLocale(dialog);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void showFileDialogDetailsInProgramLocale(QCoreApplication& application) {
    application.installEventFilter(new FileDialogWatch(&application));
}

// SPDX-License-Identifier: MIT
#include "window/toolkit/FileDialog.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QLayout>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <array>

namespace {

enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };

// The widest a date of the detail view can be: the model writes the date in the short form of
// the program's language or of the system's, whichever it takes; month names differ in width.
int widestDate(const QFontMetrics& metrics) {
    int widest = 0;
    for (const QLocale& locale : {QLocale(), QLocale::system()})
        for (int month = 1; month <= 12; ++month)
            widest = std::max(widest, metrics.horizontalAdvance(locale.toString(
                                          QDateTime(QDate(2000, month, 28), QTime(23, 59, 59)),
                                          QLocale::ShortFormat)));
    return widest;
}

int widestSize(const QFontMetrics& metrics) {
    int widest = 0;
    for (const QLocale& locale : {QLocale(), QLocale::system()})
        for (const qint64 bytes : {qint64(999), qint64(1023) << 10, qint64(1023) << 20,
                                   qint64(1023) << 30, qint64(1023) << 40})
            widest = std::max(widest, metrics.horizontalAdvance(locale.formattedDataSize(bytes)));
    return widest;
}

} // namespace

FileDialog::FileDialog(QWidget* parent) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);
}

std::optional<QString> FileDialog::choose(const QString& name) const {
    FileDialog dialog(parentWidget());
    dialog.setOptions(options());
    dialog.setNameFilters(nameFilters());
    dialog.setFileMode(fileMode());
    dialog.setAcceptMode(acceptMode());
    dialog.setRefusal(refusal_);
    if (!name.isEmpty())
        dialog.selectFile(name);
    dialog.fitContents();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

// Before the question whether to replace the file: a refused file is not to be replaced.
void FileDialog::accept() {
    const QStringList chosen = selectedFiles();
    if (refusal_ && !chosen.isEmpty() && !QFileInfo(chosen.first()).isDir()) {
        if (const std::optional<QString> why = refusal_(chosen.first())) {
            QMessageBox::warning(this, windowTitle(), *why);
            return;
        }
    }
    QFileDialog::accept();
}

void FileDialog::fitContents() {
    auto* files = findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* sidebar = findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"));
    if (files == nullptr || sidebar == nullptr || splitter == nullptr)
        return;
    const QFontMetrics metrics = files->fontMetrics();
    const int margin = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, files) +
                       2 * files->frameWidth() + metrics.averageCharWidth() * 2;

    // The columns other than the name fit their widest text, header and rows alike, also as
    // the folder's rows arrive; the name takes the rest.
    QHeaderView* header = files->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    for (const int column : {SizeColumn, TypeColumn, DateColumn})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    const int cellPadding = metrics.averageCharWidth() * 3;
    const std::array<int, 4> contents{
        metrics.averageCharWidth() * 28 + files->iconSize().width(),
        widestSize(metrics) + cellPadding,
        metrics.horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")),
        widestDate(metrics) + cellPadding,
    };
    int columnsWidth = 0;
    for (int column = NameColumn; column <= DateColumn; ++column)
        columnsWidth += std::max(header->sectionSizeHint(column), contents[column]);

    const int sidebarWidth = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() +
                             style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sidebar) +
                             metrics.averageCharWidth() * 2;
    splitter->setSizes({sidebarWidth, columnsWidth + margin});

    const QMargins outside = layout()->contentsMargins();
    int width =
        std::max(sizeHint().width(), outside.left() + sidebarWidth + splitter->handleWidth() +
                                         columnsWidth + margin + outside.right());
    if (const QScreen* screen = this->screen())
        width = std::min(width, screen->availableGeometry().width());
    resize(width, std::max(height(), sizeHint().height()));
}

// SPDX-License-Identifier: MIT
#include "window/toolkit/FileDialog.h"

#include "window/toolkit/FileDialogDetails.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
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
    showDetailsInProgramLocale(*this);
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
    // The columns other than the name fit their widest text, header and rows alike, also as
    // the folder's rows arrive; the name takes the rest.
    QHeaderView* header = files->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    for (const int column : {SizeColumn, TypeColumn, DateColumn})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);

    const QFontMetrics metrics = sidebar->fontMetrics();
    const int sidebarWidth = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() +
                             style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sidebar) +
                             metrics.averageCharWidth() * 2;
    splitter->setSizes({sidebarWidth, filesWidth(*files)});
    resize(std::max(width(), sizeHint().width()), std::max(height(), sizeHint().height()));
    widenFor(*files, *splitter);
    // The rows of a folder arrive after it is shown, their types in the system's words.
    if (auto* model = findChild<QFileSystemModel*>())
        connect(
            model, &QFileSystemModel::directoryLoaded, this,
            [this, files, splitter] { widenFor(*files, *splitter); }, Qt::QueuedConnection);
}

// What the detail view needs: each column its widest text (the rows there are and the widest a
// size or date can be), the name at least a good part of a long one, and its frame.
int FileDialog::filesWidth(const QTreeView& files) {
    // The tree view hides what every item view tells.
    const QAbstractItemView& view = files;
    const QFontMetrics metrics = files.fontMetrics();
    const int characters = metrics.averageCharWidth();
    const int cellPadding = characters * 3;
    const std::array<int, 4> widest{
        std::clamp(view.sizeHintForColumn(NameColumn), characters * 28 + files.iconSize().width(),
                   characters * 48),
        widestSize(metrics) + cellPadding,
        // A type's name until the rows say more.
        metrics.horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")),
        widestDate(metrics) + cellPadding,
    };
    int width = 2 * files.frameWidth() +
                files.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &files);
    for (int column = NameColumn; column <= DateColumn; ++column)
        width += std::max({files.header()->sectionSizeHint(column),
                           column == NameColumn ? 0 : view.sizeHintForColumn(column),
                           widest[static_cast<std::size_t>(column)]});
    return width;
}

// Grows the dialog, never shrinks it, and never past the screen; the sidebar keeps its width
// (the splitter shares out what the screen takes off in proportion).
void FileDialog::widenFor(const QTreeView& files, QSplitter& splitter) {
    const int sidebar = splitter.sizes().value(0);
    const int wanted = filesWidth(files);
    const QMargins outside = layout()->contentsMargins();
    int grown = outside.left() + sidebar + splitter.handleWidth() + wanted + outside.right();
    if (const QScreen* screen = this->screen())
        grown = std::min(grown, screen->availableGeometry().width());
    if (grown <= width())
        return;
    resize(grown, height());
    splitter.setSizes({sidebar, wanted});
}

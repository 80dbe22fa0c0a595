// SPDX-License-Identifier: MIT
#pragma once
// The open and save dialogs: the toolkit's own file dialog (the same on every desktop), opened
// wide enough that its sidebar and every column of its detail view show whole at its font and
// in its language. A dialog may refuse some files: choosing one says why and leaves the
// dialog open, so that the user picks another.

#include <QFileDialog>

#include <functional>
#include <optional>

class QSplitter;
class QTreeView;

class FileDialog : public QFileDialog {
public:
    // Why `file` is refused; nothing when it is taken.
    using Refusal = std::function<std::optional<QString>(const QString& file)>;

    explicit FileDialog(QWidget* parent);

    void setRefusal(Refusal refusal) { refusal_ = std::move(refusal); }

    // Shows a fresh dialog set up like this one, starting from `name` (none when empty), and
    // returns the confirmed file; nothing when cancelled. A dialog shown before would keep in
    // its name field whatever was typed there last, and nothing public empties it.
    std::optional<QString> choose(const QString& name) const;

    // Confirming a refused file shows why, under the dialog's title, and goes on choosing.
    void accept() override;

private:
    // Widens the dialog, within the screen, to what its sidebar and columns need.
    void fitContents();
    static int filesWidth(const QTreeView& files);
    void widenFor(const QTreeView& files, QSplitter& splitter);

    Refusal refusal_;
};

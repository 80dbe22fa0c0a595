// SPDX-License-Identifier: MIT
// The file dialogs as they open: wide enough that the sidebar, every column header and every
// row of the detail view show whole, in the system's language and in Japanese, on the smallest
// screen desktops commonly have; and a refused file keeps the dialog open.

#include "support/ModalDriver.h"
#include "window/toolkit/FileDialog.h"
#include "window/toolkit/QtTranslations.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What a dialog showed once its folder's rows were in.
struct Seen {
    bool loaded = false;
    QStringList cut; // what did not show whole, one line each
};

// Runs `look` on the dialog once the rows of `folder` are in and laid out, then closes it.
void lookOnceLoaded(QWidget* modal, const QString& folder, std::function<void(QFileDialog&)> look) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(files);
    auto* model = dialog->findChild<QFileSystemModel*>();
    QVERIFY(model);
    auto* poll = new QTimer(dialog);
    auto settled = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, dialog, [=] {
        // A few ticks more once the rows are in: the dialog widens on a queued signal.
        if (model->rowCount(model->index(folder)) < 3 && *settled == 0)
            return;
        if (++*settled < 10)
            return;
        poll->stop();
        look(*dialog);
        rejectQueued(dialog);
    });
    poll->start(20);
}

} // namespace

class FileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installQtTranslations(*QCoreApplication::instance()); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void opensWideEnoughForItsColumns_data() {
        QTest::addColumn<bool>("japanese");
        QTest::newRow("system's language") << false;
        QTest::newRow("Japanese") << true;
    }

    void opensWideEnoughForItsColumns() {
        QFETCH(bool, japanese);
        if (japanese)
            QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().width(), 1024);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("フォルダ")));
        // Late in a month whose name is long where months are written out.
        const QString longName = dir.filePath(QStringLiteral("長い名前のテキストファイル.txt"));
        {
            QFile file(longName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(QByteArray(123456, 'x')) == 123456);
            QVERIFY(file.setFileTime(QDateTime(QDate(2026, 9, 28), QTime(23, 59, 59)),
                                     QFileDevice::FileModificationTime));
        }
        QFile(dir.filePath("a.txt")).open(QIODevice::WriteOnly);

        QWidget parent;
        FileDialog setup(&parent);
        setup.setAcceptMode(QFileDialog::AcceptSave);
        setup.setFileMode(QFileDialog::AnyFile);
        ModalDriver dialogs;
        Seen seen;
        dialogs.expect([&](QWidget* modal) {
            lookOnceLoaded(modal, dir.path(), [&](QFileDialog& dialog) {
                seen.loaded = true;
                auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
                const QAbstractItemView& view = *files;
                QHeaderView* header = files->header();
                for (int column = 0; column < header->count(); ++column) {
                    const QString name =
                        header->model()->headerData(column, Qt::Horizontal).toString();
                    if (header->sectionSize(column) < header->sectionSizeHint(column))
                        seen.cut << "header " + name;
                    if (header->sectionSize(column) < view.sizeHintForColumn(column))
                        seen.cut << "rows of " + name;
                }
                if (header->length() > files->viewport()->width())
                    seen.cut << "columns wider than the view";
                auto* sidebar = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
                if (sidebar->viewport()->width() < sidebar->sizeHintForColumn(0))
                    seen.cut << "sidebar";
            });
        });
        QCOMPARE(setup.choose(dir.filePath("new.txt")), std::nullopt);
        QVERIFY(seen.loaded);
        QCOMPARE(seen.cut, QStringList());
        QCOMPARE(dialogs.unexpected(), QStringList());
    }

    // The refusal is asked before anything else, and the dialog takes another name after it.
    void refusedFileKeepsTheDialogOpen() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QWidget parent;
        FileDialog setup(&parent);
        setup.setAcceptMode(QFileDialog::AcceptSave);
        setup.setFileMode(QFileDialog::AnyFile);
        QStringList asked;
        setup.setRefusal([&](const QString& file) -> std::optional<QString> {
            asked << file;
            if (file.endsWith("refused.txt"))
                return QStringLiteral("no");
            return std::nullopt;
        });
        ModalDriver dialogs;
        QString refusal;
        dialogs.expect([&](QWidget* modal) {
            QPointer<QFileDialog> dialog = qobject_cast<QFileDialog*>(modal);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(dir.filePath("refused.txt"));
            dialogs.expectNext([&, dialog, name](QWidget* box) {
                auto* message = qobject_cast<QMessageBox*>(box);
                QVERIFY(message);
                refusal = message->text();
                message->button(QMessageBox::Ok)->click();
                QTimer::singleShot(0, dialog, [dialog, name, &dir] {
                    QVERIFY(dialog->isVisible());
                    name->setText(dir.filePath("taken.txt"));
                    acceptQueued(dialog);
                });
            });
            acceptQueued(dialog);
        });
        QCOMPARE(setup.choose(QString()), dir.filePath("taken.txt"));
        QCOMPARE(refusal, QStringLiteral("no"));
        QCOMPARE(asked, QStringList({dir.filePath("refused.txt"), dir.filePath("taken.txt")}));
        QCOMPARE(dialogs.unexpected(), QStringList());
    }
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"

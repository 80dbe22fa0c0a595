// SPDX-License-Identifier: MIT
// Qt's own texts in the window come in Japanese: the standard context menus of the URL box,
// the proxy field and the displays, the titles of the four dialogs and the dialog buttons, and
// the sizes, types and dates of the file dialog, whatever the system's locale.

#include "window/Form1.h"
#include "window/toolkit/FileDialog.h"
#include "window/toolkit/FontColourDialog.h"
#include "window/toolkit/QtTranslations.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

// A single character at or above U+3000 counts, which covers kana and kanji. Empty or ASCII-only
// text gives false.
bool hasJapanese(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

} // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;

private slots:
    void initTestCase() {
        // Installed before the one form that serves every test in this class is built.
        installQtTranslations(*QCoreApplication::instance());
        form = std::make_unique<TForm1>();
    }
    void cleanupTestCase() { form.reset(); }

    void contextMenusOfTheOneLineControls() {
        for (QLineEdit* edit : {form->cboUrl->lineEdit(), form->edtProxyUrl, form->edtServer,
                                form->edtProxy, form->edtRequest}) {
            // The caller owns the menu from createStandardContextMenu, so the unique_ptr deletes
            // it.
            const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
            QStringList texts;
            for (const QAction* action : menu->actions())
                if (!action->isSeparator())
                    texts << action->text().section(QLatin1Char('\t'), 0, 0);
            QVERIFY(texts.contains(QStringLiteral("コピー(&C)")));
            // Paste is required only of editable fields.
            if (!edit->isReadOnly())
                QVERIFY(texts.contains(QStringLiteral("貼り付け(&P)")));
            QVERIFY(texts.contains(QStringLiteral("すべてを選択")));
            for (const QString& text : texts)
                QVERIFY2(hasJapanese(text), qPrintable(text));
        }
    }

    void dialogTitlesAndButtons() {
        QCOMPARE(form->OpenDialog1->windowTitle(), QStringLiteral("開く"));
        QCOMPARE(form->SaveDialog1->windowTitle(), QStringLiteral("名前を付けて保存"));
        QCOMPARE(form->FontDialog1->windowTitle(), QStringLiteral("フォントの選択"));
        QCOMPARE(form->ColorDialog1->windowTitle(), QStringLiteral("色を選択"));
        const auto* buttons = form->SaveDialog1->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        for (const QAbstractButton* button : buttons->buttons())
            QVERIFY2(hasJapanese(button->text()), qPrintable(button->text()));
    }

    void fileDialogDetails() {
        // One 12-byte file and one subfolder, so the dialog's view must list exactly two rows.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("twelve bytes");
        file.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));

        FileDialog dialog(form.get());
        dialog.setDirectory(dir.path());
        dialog.selectFile(file.fileName());
        dialog.show();
        const auto* view = dialog.findChild<QTreeView*>();
        QVERIFY(view);
        const QAbstractItemModel* model = view->model();
        // The file system model fills in after the dialog shows, so the count is retried until it
        // arrives.
        QTRY_COMPARE(model->rowCount(view->rootIndex()), 2);
        // The file chosen before the dialog showed stays chosen.
        QCOMPARE(dialog.selectedFiles(), QStringList{file.fileName()});
        QTRY_COMPARE(view->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(view->selectionModel()->selectedRows().first().data().toString(),
                 QStringLiteral("a.txt"));
        // Finds the row by name in column 0 and returns that row's text in the given column. An
        // unknown name gives an empty string, which fails the comparisons. Column 1 is the size, 2
        // the type and 3 the date.
        const auto cell = [&](const QString& name, int column) {
            for (int row = 0; row < 2; ++row)
                if (model->index(row, 0, view->rootIndex()).data().toString() == name)
                    return model->index(row, column, view->rootIndex()).data().toString();
            return QString();
        };
        const QLocale japanese(QLocale::Japanese, QLocale::Japan);
        // The size text must be the Japanese locale's form of 12 bytes.
        QCOMPARE(cell(QStringLiteral("a.txt"), 1), japanese.formattedDataSize(12));
        QVERIFY2(cell(QStringLiteral("a.txt"), 1).contains(QStringLiteral("バイト")),
                 qPrintable(cell(QStringLiteral("a.txt"), 1)));
        QCOMPARE(cell(QStringLiteral("a.txt"), 3),
                 japanese.toString(QFileInfo(file).lastModified(), QLocale::ShortFormat));
        // The type column must be in Japanese for both the file and the folder.
        for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("sub")})
            QVERIFY2(hasJapanese(cell(name, 2)), qPrintable(cell(name, 2)));
        dialog.close();
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"

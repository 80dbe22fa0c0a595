// SPDX-License-Identifier: MIT
// Qt's own texts in the window come in Japanese: the standard context menus of the URL box,
// the proxy field and the displays, the titles of the four dialogs and the dialog buttons.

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
#include <QtTest>
#include <memory>

namespace {

bool hasJapanese(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

} // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;

private slots:
    void initTestCase() {
        installQtTranslations(*QCoreApplication::instance());
        form = std::make_unique<TForm1>();
    }
    void cleanupTestCase() { form.reset(); }

    void contextMenusOfTheOneLineControls() {
        for (QLineEdit* edit : {form->cboUrl->lineEdit(), form->edtProxyUrl, form->edtServer,
                                form->edtProxy, form->edtRequest}) {
            const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
            QStringList texts;
            for (const QAction* action : menu->actions())
                if (!action->isSeparator())
                    texts << action->text().section(QLatin1Char('\t'), 0, 0);
            QVERIFY(texts.contains(QStringLiteral("コピー(&C)")));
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
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"

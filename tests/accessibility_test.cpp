// SPDX-License-Identifier: MIT
// The window for those who use the keyboard alone or a screen reader: every control named, the
// icon a button that a screen reader can press, the status panels read with their text, and
// F6 and Shift+F6 between the entry field and the answer view without touching the Tab order.

#include "support/RunHarness.h"
#include "support/ScriptedServer.h"
#include "support/ViewBytes.h"
#include "window/Form1.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/PanelStatusBar.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include "window/toolkit/ByteView.h"
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QObject* object) {
    QAccessibleInterface* face = accessible(object);
    return face ? face->text(QAccessible::Name) : QString();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, key, modifiers);
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;

    QWidget* focused() const { return QApplication::focusWidget(); }
    bool focusIn(const QWidget* pane) const {
        return focused() == pane || pane->isAncestorOf(focused());
    }

private slots:
    void init() { QVERIFY(openFreshWindow(form)); }
    void cleanup() { form.reset(); }

    void everyControlIsNamed() {
        form->edtProxy->show();
        form->edtProxyUrl->show();
        const QList<QPair<QObject*, QString>> expected = {
            {form->cboUrl, "URL"},
            {form->cboUrl->lineEdit(), "URL"},
            {form->edtProxyUrl, "プロクシサーバ：ポート"},
            {form->edtServer, "サーバ"}, // from the caption beside it
            {form->edtProxy, "プロクシ"},
            {form->edtRequest, "コマンド"},
            {form->redResult, "応答"},
            {form->imgIcon, "実行/中止"},
            {form->btnExec, "実行"},
            {form->btnCancel, "中止"},
            {form->rgrRequest, "ﾘｸｴｽﾄ"},
            {form->rgrVersion, "ﾊﾞｰｼﾞｮﾝ"},
            {form->StatusBar1->panel(0), "状態"},
            {form->StatusBar1->panel(1), "詳細"},
        };
        for (const auto& [object, name] : expected)
            QCOMPARE(nameOf(object), name);
        for (RadioGroup* group : {form->rgrRequest, form->rgrVersion})
            for (QAbstractButton* item : group->findChildren<QAbstractButton*>())
                QCOMPARE(nameOf(item), item->text());
        // The captions are tied to their lines, as a screen reader follows them.
        const auto labelled = accessible(form->edtServer)->relations(QAccessible::Label);
        QCOMPARE(labelled.size(), 1);
        QCOMPARE(labelled.first().first->object(), form->lblServer);
    }

    void statusPanelsAreReadWithTheirText() {
        toolkit::setText(form->StatusBar1->panel(0), cp932::encode(u"完了"));
        toolkit::setText(form->StatusBar1->panel(1), cp932::encode(u"接続しました"));
        QCOMPARE(nameOf(form->StatusBar1->panel(0)), QStringLiteral("状態：完了"));
        QCOMPARE(nameOf(form->StatusBar1->panel(1)), QStringLiteral("詳細：接続しました"));
        QCOMPARE(accessible(form->StatusBar1->panel(0))->role(), QAccessible::StaticText);
    }

    // The icon is a push button whose press action runs the same command as a click: a run
    // starts, and its answer lands in the view.
    void iconIsAButtonThatRuns() {
        QAccessibleInterface* icon = accessible(form->imgIcon);
        QVERIFY(icon);
        QCOMPARE(icon->role(), QAccessible::Button);
        QAccessibleActionInterface* actions = icon->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // Labels that are captions stay labels.
        QCOMPARE(accessible(form->lblServer)->role(), QAccessible::StaticText);

        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\n\r\nanswer body"}));
        typeUrl(*form, loopbackUrl(server.port()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(form->runActive());
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(documentBytes(*form->redResult), ByteText("HTTP/1.0 200 OK\r\n\r\nanswer body"));
    }

    void f6GoesBetweenEntryAndAnswer() {
        form->cboUrl->setFocus();
        QTRY_VERIFY(focusIn(form->cboUrl));
        press(Qt::Key_F6);
        QVERIFY(focusIn(form->redResult));
        press(Qt::Key_F6);
        QVERIFY(focusIn(form->cboUrl));
        press(Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(focusIn(form->redResult));
        press(Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(focusIn(form->cboUrl));

        // From elsewhere: F6 into the answer, Shift+F6 back to the entry.
        form->rgrVersion->findChildren<QAbstractButton*>().first()->setFocus();
        press(Qt::Key_F6);
        QVERIFY(focusIn(form->redResult));
        form->rgrVersion->findChildren<QAbstractButton*>().first()->setFocus();
        press(Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(focusIn(form->cboUrl));

        // With the proxy box in place of the URL box, that is the entry.
        form->ProxyClick(form->Proxy);
        press(Qt::Key_F6);
        QVERIFY(focusIn(form->redResult));
        press(Qt::Key_F6);
        QCOMPARE(focused(), form->edtProxyUrl);
    }

    void tabOrderLeavesTheAnswerOut() {
        form->cboUrl->setFocus();
        QTRY_VERIFY(focusIn(form->cboUrl));
        typeUrl(*form, "http://server/"); // the execute button takes the focus too
        for (int i = 0; i < 12; ++i) {
            press(Qt::Key_Tab);
            QVERIFY2(!focusIn(form->redResult),
                     qPrintable(QStringLiteral("Tab %1 reached the answer view").arg(i + 1)));
        }
    }

    // After F6 the editing keys act on the answer: Ctrl+A and Ctrl+C copy it whole.
    void f6ThenSelectAllAndCopyTakeTheAnswer() {
        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\n\r\nline 1\r\nline 2"}));
        startRun(*form, loopbackUrl(server.port()));
        QVERIFY(waitForRunEnd(*form));
        QTRY_VERIFY(focusIn(form->cboUrl));
        QGuiApplication::clipboard()->clear();
        press(Qt::Key_F6);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("HTTP/1.0 200 OK\n\nline 1\nline 2"));
        QVERIFY(focusIn(form->redResult));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"

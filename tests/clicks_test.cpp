// SPDX-License-Identifier: MIT
// Clicks and double clicks on the icon and the labels, counted as the Windows-style toolkit
// counts them: a double click is one click followed by one double click, never a second click.
// The mouse events come in the order Qt delivers a real double click: press, release, then a
// double-click press and its release.

#include "support/RunHarness.h"
#include "support/ScriptedServer.h"
#include "window/Form1.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/ShellOpen.h"
#include "window/toolkit/Toolkit.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The second press of a double click reaches the widget under the mouse as a double-click
// event; its release follows as usual.
void doubleClickAfterClick(QWidget* first, QWidget* second) {
    QTest::mouseClick(first, Qt::LeftButton);
    QTest::mouseDClick(second, Qt::LeftButton);
    QTest::mouseRelease(second, Qt::LeftButton);
}

} // namespace

class ClicksTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;

private slots:
    void cleanup() {
        form.reset();
        setDesktopOpener({});
        toolkit::setBusyPointer(false);
    }

    void clicksAndDoubleClicksAsThePlatformCountsThem_data() {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("doubleClicks");
        QTest::newRow("single click") << "click" << 1 << 0;
        QTest::newRow("double click") << "double" << 1 << 1;
        QTest::newRow("triple click") << "triple" << 2 << 1;
        QTest::newRow("two double clicks") << "double double" << 2 << 2;
        QTest::newRow("released outside") << "outside" << 0 << 0;
        QTest::newRow("right button") << "right" << 0 << 0;
    }

    void clicksAndDoubleClicksAsThePlatformCountsThem() {
        QFETCH(QString, gesture);
        QFETCH(int, clicks);
        QFETCH(int, doubleClicks);

        ClickLabel label(QStringLiteral("label"));
        label.resize(40, 20);
        int clicked = 0;
        int doubleClicked = 0;
        connect(&label, &ClickLabel::clicked, this, [&] { ++clicked; });
        connect(&label, &ClickLabel::doubleClicked, this, [&] { ++doubleClicked; });

        for (const QString& step : gesture.split(QLatin1Char(' '))) {
            if (step == "click") {
                QTest::mouseClick(&label, Qt::LeftButton);
            } else if (step == "double") {
                doubleClickAfterClick(&label, &label);
            } else if (step == "triple") {
                doubleClickAfterClick(&label, &label);
                QTest::mouseClick(&label, Qt::LeftButton);
            } else if (step == "outside") {
                QTest::mousePress(&label, Qt::LeftButton);
                QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(100, 100));
            } else if (step == "right") {
                QTest::mouseClick(&label, Qt::RightButton);
                QTest::mouseDClick(&label, Qt::RightButton);
                QTest::mouseRelease(&label, Qt::RightButton);
            }
        }
        QCOMPARE(clicked, clicks);
        QCOMPARE(doubleClicked, doubleClicks);
    }

    // The run the first click starts keeps running; the double click then hands the URL over.
    void aDoubleClickOnTheIconStartsARunAndOpensTheUrl() {
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QStringList handedOver;
        setDesktopOpener([&](const QString& target) { handedOver << target; });
        ScriptedServer server(
            answer({"HTTP/1.0 200 OK\r\n\r\n"}, 0ms, AnswerScript::End::KeepOpen));
        const std::string url = loopbackUrl(server.port());
        form->cboUrl->setEditText(QString::fromStdString(url));

        doubleClickAfterClick(form->imgIcon, form->imgIcon);
        QVERIFY(form->btnCancel->isEnabled()); // running, not cancelled
        QCOMPARE(handedOver, QStringList{QString::fromStdString(url)});
        QTRY_COMPARE(statusState(*form), QStringLiteral("取得"));

        form->btnCancelClick(form->btnCancel);
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(server.connectionCount(), std::size_t{1});
    }

    // The first click shows the proxy label in the same place, so the double click lands there.
    void aDoubleClickOnTheServerLabelEntersTheProxyModeOnce() {
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        doubleClickAfterClick(form->lblServer, form->lblProxy);
        QVERIFY(form->Proxy->isChecked());
        QVERIFY(form->lblProxy->isVisible());

        doubleClickAfterClick(form->lblProxy, form->lblServer);
        QVERIFY(!form->Proxy->isChecked());
        QVERIFY(form->lblServer->isVisible());
    }

    void aDoubleClickOnTheCommandLabelFlipsTheFlagOnce() {
        form = std::make_unique<TForm1>();
        form->cboUrl->setEditText(QStringLiteral("server.example/"));
        form->mnu09Click(form->mnu09);
        QCOMPARE(form->rgrVersion->tag(), 0);
        doubleClickAfterClick(form->lblRequest, form->lblRequest);
        QCOMPARE(form->rgrVersion->tag(), 1);
        QCOMPARE(form->edtRequest->text(), QStringLiteral("HEAD / HTTP/0.9"));
    }
};

QTEST_MAIN(ClicksTest)
#include "clicks_test.moc"

// SPDX-License-Identifier: MIT
// The request handlers on a real window: keystroke by keystroke, proxy edit mode, menu mirroring.

#include "request/SharedTarget.h"
#include "window/Form1.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// Drives the request handlers of a real TForm1. init builds a new window before each test and
// cleanup destroys it.
class RequestWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;

    // The server field shows host:port, or the proxy address when a proxy is set.
    QString server() const { return form->edtServer->text(); }
    QString request() const { return form->edtRequest->text(); }

private slots:
    void init() { form = std::make_unique<TForm1>(); }
    void cleanup() { form.reset(); }

    // Item 1 of rgrRequest is HEAD and item 1 of rgrVersion is 1.0, matching the checked menu
    // items.
    void startsEmptyWithHeadAndVersion10() {
        QCOMPARE(server(), QString());
        QCOMPARE(request(), QString());
        QVERIFY(!form->btnExec->isEnabled());
        QCOMPARE(form->rgrRequest->itemIndex(), 1);
        QCOMPARE(form->rgrVersion->itemIndex(), 1);
        QVERIFY(form->mnuHead->isChecked());
        QVERIFY(form->mnu10->isChecked());
    }

    // Each step gives the full box text after some keys have been typed, and what the server and
    // request fields must show at that point.
    void typingRebuildsAtEveryKeystroke() {
        struct Step {
            const char* typed;
            const char* server;
            const char* request;
        };
        // Checkpoints while "http://h:8/a b" is typed one key at a time.
        const Step steps[] = {
            {"h", "h:80", "HEAD / HTTP/1.0"},
            {"http:", "http:0", "HEAD / HTTP/1.0"},
            {"http:/", "http:0", "HEAD / HTTP/1.0"},
            {"http://", "", ""},
            {"http://h", "h:80", "HEAD / HTTP/1.0"},
            {"http://h:8", "h:8", "HEAD / HTTP/1.0"},
            {"http://h:8/a", "h:8", "HEAD /a HTTP/1.0"},
            {"http://h:8/a b", "h:8", "HEAD /a b HTTP/1.0"},
        };
        // Keys go to the combo box's line edit, so every key press runs the change handler just as
        // typing would.
        QLineEdit* edit = form->cboUrl->lineEdit();
        QString typed;
        for (const Step& step : steps) {
            const QString target = QString::fromLatin1(step.typed);
            // Only the characters not typed yet are sent, which keeps the box text equal to the
            // step's text.
            QTest::keyClicks(edit, target.mid(typed.size()));
            typed = target;
            QCOMPARE(form->cboUrl->currentText(), typed);
            QCOMPARE(server(), QString::fromLatin1(step.server));
            QCOMPARE(request(), QString::fromLatin1(step.request));
            // Execute is enabled exactly when a request line exists.
            QCOMPARE(form->btnExec->isEnabled(), !request().isEmpty());
        }
        // Erasing everything returns to the empty state.
        for (int i = 0; i < typed.size(); ++i)
            QTest::keyClick(edit, Qt::Key_Backspace);
        // After one backspace per typed character the box is empty, so the fields clear and
        // execute is disabled again.
        QCOMPARE(server(), QString());
        QCOMPARE(request(), QString());
        QVERIFY(!form->btnExec->isEnabled());
    }

    // The field shows the characters as typed, while RequestTarget holds the path as cp932 bytes.
    void japaneseTextGoesIntoTheLineAsBytes() {
        form->cboUrl->setEditText(QStringLiteral("server.example/日本語ﾊﾞｰｼﾞｮﾝ"));
        QCOMPARE(request(), QStringLiteral("HEAD /日本語ﾊﾞｰｼﾞｮﾝ HTTP/1.0"));
        QCOMPARE(RequestTarget, cp932::encode(u"/日本語ﾊﾞｰｼﾞｮﾝ"));
    }

    void proxyEditModeSwapsThePairsAndKeepsValues() {
        form->cboUrl->setEditText(QStringLiteral("http://server.example/dir/page.html"));
        // Clicking the server label enters proxy edit mode and checks the Proxy menu item.
        form->lblServerClick(form->lblServer);
        QVERIFY(form->Proxy->isChecked());
        // In proxy mode each visible label, field and box is swapped for its proxy twin.
        QVERIFY(form->lblServer->isHidden() && !form->lblProxy->isHidden());
        QVERIFY(form->edtServer->isHidden() && !form->edtProxy->isHidden());
        QVERIFY(form->cboUrl->isHidden() && !form->edtProxyUrl->isHidden());

        // The typed text has blanks, a scheme in capitals and a path; only host:port is kept as
        // the proxy address.
        QTest::keyClicks(form->edtProxyUrl, QStringLiteral(" HTTP://proxy.example:8080/path "));
        QCOMPARE(form->edtProxy->text(), QStringLiteral("proxy.example:8080"));
        QCOMPARE(server(), QStringLiteral("proxy.example:8080"));
        // With a proxy set, the target is the absolute URL.
        QCOMPARE(request(), QStringLiteral("HEAD http://server.example/dir/page.html HTTP/1.0"));

        // Leaving the mode restores the first set of controls but keeps the proxy values and the
        // line.
        form->ProxyClick(form->Proxy); // leaves the mode
        QVERIFY(!form->Proxy->isChecked());
        QVERIFY(!form->lblServer->isHidden() && form->lblProxy->isHidden());
        QVERIFY(!form->edtServer->isHidden() && form->edtProxy->isHidden());
        QVERIFY(!form->cboUrl->isHidden() && form->edtProxyUrl->isHidden());
        QCOMPARE(server(), QStringLiteral("proxy.example:8080"));
        QCOMPARE(request(), QStringLiteral("HEAD http://server.example/dir/page.html HTTP/1.0"));
        // The port derived from the proxy text is stored as a number.
        QCOMPARE(ServerPort, std::uint16_t{8080});

        // Entering again rewrites the field to the derived address.
        form->ProxyClick(form->Proxy);
        // The proxy field now holds the derived address, without its scheme, blanks or path.
        QCOMPARE(form->edtProxyUrl->text(), QStringLiteral("proxy.example:8080"));
        QCOMPARE(request(), QStringLiteral("HEAD http://server.example/dir/page.html HTTP/1.0"));

        // A leading "/" bypasses the proxy; emptying the field switches the proxy off.
        form->lblProxyClick(form->lblProxy);
        // With a leading "/" the server is the URL's own host at port 80, not the proxy.
        form->cboUrl->setEditText(QStringLiteral("/server.example/dir/"));
        QCOMPARE(server(), QStringLiteral("server.example:80"));
        form->cboUrl->setEditText(QStringLiteral("server.example/x"));
        QCOMPARE(request(), QStringLiteral("HEAD /server.example/x HTTP/1.0"));
        // Clearing the proxy field switches the proxy off, and the same box text is parsed again
        // as a direct request.
        form->edtProxyUrl->clear();
        QCOMPARE(server(), QStringLiteral("server.example:80"));
        QCOMPARE(request(), QStringLiteral("HEAD /x HTTP/1.0"));
    }

    // With a proxy but an empty URL box, the server field shows the proxy and no line is made.
    void emptyOrBlankUrlWithProxy() {
        form->edtProxyUrl->setText(QStringLiteral("proxy.example:8080"));
        QCOMPARE(server(), QStringLiteral("proxy.example:8080"));
        QCOMPARE(request(), QString());
        QVERIFY(!form->btnExec->isEnabled());
        // Blanks alone are not an empty box: they parse to "/", so a line appears and execute
        // turns on.
        form->cboUrl->setEditText(QStringLiteral("   "));
        QCOMPARE(request(), QStringLiteral("HEAD / HTTP/1.0"));
        QVERIFY(form->btnExec->isEnabled());
    }

    void menuAndRadioGroupsStayInStep() {
        form->cboUrl->setEditText(QStringLiteral("server.example"));
        form->mnuGet->trigger();
        QCOMPARE(form->rgrRequest->itemIndex(), 0);
        QVERIFY(form->mnuGet->isChecked() && !form->mnuHead->isChecked());
        QCOMPARE(request(), QStringLiteral("GET / HTTP/1.0"));
        // Triggering the item that is already checked leaves the line as it was.
        form->mnuGet->trigger(); // already GET: same line
        QCOMPARE(request(), QStringLiteral("GET / HTTP/1.0"));

        form->mnu09->trigger();
        QCOMPARE(form->rgrVersion->itemIndex(), 0);
        // 0.9 with the flag at 0 gives the short form, with no version text.
        QCOMPARE(request(), QStringLiteral("GET /"));

        // Clicking the radio items reaches the menu through MakeCommand.
        auto* head = form->rgrRequest->findChildren<QRadioButton*>().at(1);
        // Item 1 of each group is HEAD and 1.0.
        auto* v10 = form->rgrVersion->findChildren<QRadioButton*>().at(1);
        head->click();
        v10->click();
        // Clicks on the radio items are mirrored into the menu checks.
        QVERIFY(form->mnuHead->isChecked() && !form->mnuGet->isChecked());
        QVERIFY(form->mnu10->isChecked() && !form->mnu09->isChecked());
        QCOMPARE(request(), QStringLiteral("HEAD / HTTP/1.0"));
    }

    // A double click maps the tag t to 1 - t. So 5 becomes -4 and back, and 1 becomes 0; only the
    // pair 1 and 0 changes whether the suffix shows.
    void doubleClickFlipsTheSuffixFlag() {
        form->cboUrl->setEditText(QStringLiteral("server.example/p"));
        form->rgrVersion->setTag(5);
        form->mnu09->trigger();
        QCOMPARE(request(), QStringLiteral("HEAD /p HTTP/0.9"));
        QTest::mouseDClick(form->lblRequest, Qt::LeftButton);
        QCOMPARE(form->rgrVersion->tag(), -4);
        // -4 is still nonzero, so the suffix stays.
        QCOMPARE(request(), QStringLiteral("HEAD /p HTTP/0.9"));
        form->lblRequestDblClick(form->lblRequest);
        QCOMPARE(form->rgrVersion->tag(), 5);

        form->rgrVersion->setTag(1);
        form->lblRequestDblClick(form->lblRequest);
        QCOMPARE(form->rgrVersion->tag(), 0);
        // Tag 0 gives the short 0.9 form.
        QCOMPARE(request(), QStringLiteral("HEAD /p"));

        // With 1.0 chosen the flip is invisible until 0.9 is chosen.
        form->mnu10->trigger();
        // The flip turns 0 into 1 while 1.0 is chosen; the line only shows it once 0.9 is chosen.
        form->lblRequestDblClick(form->lblRequest);
        QCOMPARE(request(), QStringLiteral("HEAD /p HTTP/1.0"));
        form->mnu09->trigger();
        QCOMPARE(request(), QStringLiteral("HEAD /p HTTP/0.9"));

        // The extremes wrap instead of overflowing.
        form->rgrVersion->setTag(std::numeric_limits<std::int32_t>::min());
        form->lblRequestDblClick(form->lblRequest);
        // 1 - INT_MIN does not fit in 32 bits and wraps to INT_MIN + 1.
        QCOMPARE(form->rgrVersion->tag(), std::numeric_limits<std::int32_t>::min() + 1);
    }

    // A 10000-character host and a 10001-character path both survive parsing; the host goes to
    // ServerHost and the path whole into the line.
    void longUrlIsNotTruncated() {
        const QString path = QStringLiteral("/") + QString(10000, QLatin1Char('p'));
        const QString host = QString(10000, QLatin1Char('h'));
        form->cboUrl->setEditText(host + path);
        QCOMPARE(ServerHost.size(), std::size_t{10000});
        QCOMPARE(request(), QStringLiteral("HEAD ") + path + QStringLiteral(" HTTP/1.0"));
    }
};

// An application object is created because the tests build real widgets.
QTEST_MAIN(RequestWindowTest)
#include "request_window_test.moc"

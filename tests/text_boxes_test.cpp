// SPDX-License-Identifier: MIT
// The URL box and the proxy field as the user sees them: execute sends the line the window
// shows, typed text is taken as typed, texts of any length are kept whole, and a one-line box
// keeps the first line of a text with line breaks. Checked on the wire at loopback servers.

#include "support/RunHarness.h"
#include "support/ScriptedServer.h"
#include "support/ViewBytes.h"
#include "window/Form1.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/Toolkit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <string>

namespace {

// Total length of the long URL and proxy texts; the server's address counts toward it.
constexpr int LongLength = 100'000;

// Row data carries the literal PORT, replaced by the port the system gave the server, known only
// once it runs.
QString withPort(QString text, std::uint16_t port) {
    return text.replace(QStringLiteral("PORT"), QString::number(port));
}

} // namespace

class TextBoxesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;

    // The request line the window shows; on the wire it is followed by a blank line.
    QString request() const { return form->edtRequest->text(); }

    void useProxy(std::uint16_t port) {
        form->edtProxyUrl->setText(QStringLiteral("127.0.0.1:%1").arg(port));
    }

    // Presses execute and waits for the run's end; the bytes the server got.
    std::string executeAndCollect(const ScriptedServer& server) {
        if (!form->btnExec->isEnabled())
            return "(execute disabled)";
        form->btnExecClick(form->btnExec);
        if (!waitForRunEnd(*form))
            return "(run did not end)";
        const std::vector<std::string> requests = server.requests();
        return requests.empty() ? std::string("(nothing received)") : requests.front();
    }

    void focus(QWidget* widget) {
        // QTRY_COMPARE keeps processing events until focus has arrived, since key clicks and Paste
        // act on the focused widget.
        widget->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }

private slots:
    // Each test gets a fresh window; cleanup destroys it and clears the busy pointer.
    void init() { QVERIFY(openFreshWindow(form)); }

    void cleanup() {
        form.reset();
        toolkit::setBusyPointer(false);
    }

    // Trimming the box at execute is the program's own change: the line shown is sent.
    void executeSendsTheLineShownWhenItWasPressed_data() {
        // proxy chooses whether the proxy field names the server; typed goes into the URL box,
        // shown is the expected request line, box the box's text after execute.
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("box");
        // Blanks only with a proxy still send a line, with target /; after execute the box is
        // empty.
        QTest::newRow("only blanks, with a proxy") << true << "   "
                                                   << "HEAD / HTTP/1.0"
                                                   << "";
        QTest::newRow("blanks around a URL, with a proxy")
            << true << " \t http://server.example/a  "
            << "HEAD http://server.example/a HTTP/1.0"
            << "http://server.example/a";
        // Direct, the blanks go, host and port are the server's and the target is /a.
        QTest::newRow("blanks around a URL, direct") << false << "  127.0.0.1:PORT/a "
                                                     << "HEAD /a HTTP/1.0"
                                                     << "127.0.0.1:PORT/a";
    }

    void executeSendsTheLineShownWhenItWasPressed() {
        QFETCH(bool, proxy);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, box);

        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\n\r\n"}));
        if (proxy)
            useProxy(server.port());
        form->cboUrl->setEditText(withPort(typed, server.port()));
        // The request line already shows the trimmed parse before execute.
        QCOMPARE(request(), shown);
        QVERIFY(form->btnExec->isEnabled());

        // The wire carries exactly the shown line and the blank line.
        QCOMPARE(executeAndCollect(server), shown.toStdString() + "\r\n\r\n");
        // After execute the box holds the trimmed text, while the request line stays the same.
        QCOMPARE(form->cboUrl->currentText(), withPort(box, server.port()));
        QCOMPARE(request(), shown);
    }

    // With a history entry that begins like the typed text, nothing is completed, and the
    // first Enter executes.
    void typedTextIsTakenAsTyped() {
        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\n\r\n"}));
        const QString typed = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
        // A history entry that extends the typed text, the case a completer would fill in.
        toolkit::insertItem(form->cboUrl, 0, typed.toStdString() + "longer/page.html");
        focus(form->cboUrl);

        QTest::keyClicks(QApplication::focusWidget(), typed);
        QCOMPARE(form->cboUrl->currentText(), typed);
        // No selected text means nothing was completed behind the cursor.
        QCOMPARE(form->cboUrl->lineEdit()->selectedText(), QString());
        QCOMPARE(request(), QStringLiteral("HEAD / HTTP/1.0"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Return starts the run at once, without a second key.
        QVERIFY(form->runActive());
        QVERIFY(waitForRunEnd(*form));
        // Exactly one connection, so Return ran the request once.
        QCOMPARE(server.requests(), std::vector<std::string>{"HEAD / HTTP/1.0\r\n\r\n"});
    }

    // Choosing an entry, from the drop-down list or with the arrow keys, parses it.
    void theDropDownListStillChoosesAnEntry() {
        // Each insert at 0 pushes the other down: first.example ends at row 0, second.example at
        // row 1.
        toolkit::insertItem(form->cboUrl, 0, "http://second.example/b");
        toolkit::insertItem(form->cboUrl, 0, "http://first.example/a");
        form->cboUrl->showPopup();
        QAbstractItemView* list = form->cboUrl->view();
        QTRY_VERIFY(list->isVisible());
        const QRect row = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(form->cboUrl->currentText(), QStringLiteral("http://second.example/b"));
        // Choosing the entry parses it: edtServer shows the host with the default port 80.
        QCOMPARE(form->edtServer->text(), QStringLiteral("second.example:80"));
        QCOMPARE(request(), QStringLiteral("HEAD /b HTTP/1.0"));

        focus(form->cboUrl);
        // Up moves to row 0 and parses that entry too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(form->cboUrl->currentText(), QStringLiteral("http://first.example/a"));
        QCOMPARE(request(), QStringLiteral("HEAD /a HTTP/1.0"));
    }

    void aLongUrlIsKeptWhole_data() {
        QTest::addColumn<bool>("pasted");
        QTest::newRow("typed") << false;
        QTest::newRow("pasted") << true;
    }

    void aLongUrlIsKeptWhole() {
        QFETCH(bool, pasted);

        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\n\r\n"}));
        const QString prefix = QStringLiteral("127.0.0.1:%1/").arg(server.port());
        const QString url = prefix + QString(LongLength - prefix.size(), QLatin1Char('a'));
        if (pasted) {
            QGuiApplication::clipboard()->setText(url);
            focus(form->cboUrl);
            // Paste goes through the window's menu handler into the focused URL box.
            form->Paste1Click(form->Paste1);
        } else {
            form->cboUrl->setEditText(url);
        }
        QCOMPARE(form->cboUrl->currentText().size(), qsizetype{LongLength});
        // Direct, host and port are left out of the line: HEAD, the slash and the a's, then the
        // version.
        const QString line = QStringLiteral("HEAD /") +
                             QString(LongLength - prefix.size(), QLatin1Char('a')) +
                             QStringLiteral(" HTTP/1.0");
        // Lengths first, so a mismatch reports a number instead of two 100,000-character texts.
        QCOMPARE(request().size(), line.size());
        QCOMPARE(request(), line);

        QCOMPARE(executeAndCollect(server), line.toStdString() + "\r\n\r\n");
        // Execute leaves the long URL whole in the box.
        QCOMPARE(form->cboUrl->currentText().size(), qsizetype{LongLength});
    }

    // Blanks in front of the proxy's address, and a proxy host name of that length.
    void aLongProxyTextIsKeptWhole() {
        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\n\r\n"}));
        const QString address = QStringLiteral("127.0.0.1:%1").arg(server.port());
        // Blanks fill the field up to LongLength in front of the address.
        const QString padded = QString(LongLength - address.size(), QLatin1Char(' ')) + address;
        form->lblServerClick(form->lblServer);
        form->edtProxyUrl->setText(padded);
        QCOMPARE(form->edtProxyUrl->text().size(), qsizetype{LongLength});
        // edtProxy shows the address with the blanks dropped.
        QCOMPARE(form->edtProxy->text(), address);
        form->cboUrl->setEditText(QStringLiteral("http://server.example/"));
        // Through the proxy the target is the whole URL.
        QCOMPARE(executeAndCollect(server), "HEAD http://server.example/ HTTP/1.0\r\n\r\n");

        // A 100,000-character host replaces the whole field through select-all and paste.
        const QString host(LongLength, QLatin1Char('h'));
        form->lblServerClick(form->lblServer);
        QGuiApplication::clipboard()->setText(host);
        form->edtProxyUrl->selectAll();
        form->Paste1Click(form->Paste1);
        QCOMPARE(form->edtProxyUrl->text(), host);
        QCOMPARE(form->edtProxy->text(), host);
        // With no port given the proxy port is 80.
        QCOMPARE(form->edtServer->text(), host + QStringLiteral(":80"));
        // The request line still names the same URL; the proxy's name does not appear in it.
        QCOMPARE(request(), QStringLiteral("HEAD http://server.example/ HTTP/1.0"));
    }

    // A text with line breaks that reaches a one-line box keeps its first line: no header
    // line of its own can be slipped into the request.
    void aOneLineBoxKeepsTheFirstLine_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("before"); // box text; "|" marks the cursor
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("box");
        // box is the expected field text and line the expected request line; PORT is filled in
        // from the server.
        QTest::addColumn<QString>("line");

        const QString injected = QStringLiteral("127.0.0.1:PORT/echo\r\nX-Injected: yes");
        const QString viaProxy = QStringLiteral("HEAD http://server.example/echo HTTP/1.0");
        // In each paste row the text is cut at its first line break; what stood before and after
        // the cursor stays.
        QTest::newRow("pasted into the URL box") << "paste url"
                                                 << "|" << injected << "127.0.0.1:PORT/echo"
                                                 << "HEAD /echo HTTP/1.0";
        QTest::newRow("pasted into the middle of the URL box") << "paste url"
                                                               << "127.0.0.1:PORT/|?q"
                                                               << "echo\nX-Injected: yes"
                                                               << "127.0.0.1:PORT/echo?q"
                                                               << "HEAD /echo?q HTTP/1.0";
        // A lone CR is a line break as well.
        QTest::newRow("lone CR") << "paste url"
                                 << "|"
                                 << "127.0.0.1:PORT/echo\rX-Injected: yes"
                                 << "127.0.0.1:PORT/echo"
                                 << "HEAD /echo HTTP/1.0";
        // Leading blanks and the trailing LF go too; the server gets the first line's request
        // once.
        QTest::newRow("executed from the answer text") << "execute"
                                                       << ""
                                                       << "  127.0.0.1:PORT/echo\nX-Injected: yes\n"
                                                       << "127.0.0.1:PORT/echo"
                                                       << "HEAD /echo HTTP/1.0";
        QTest::newRow("pasted into the proxy field") << "paste proxy"
                                                     << "|"
                                                     << "127.0.0.1:PORT\r\nX-Injected: yes"
                                                     << "127.0.0.1:PORT" << viaProxy;
        // Set through toolkit::setText with CP932 bytes instead of the clipboard.
        QTest::newRow("set in the proxy field") << "set proxy"
                                                << ""
                                                << "127.0.0.1:PORT\r\nX-Injected: yes"
                                                << "127.0.0.1:PORT" << viaProxy;
    }

    void aOneLineBoxKeepsTheFirstLine() {
        QFETCH(QString, route);
        QFETCH(QString, before);
        QFETCH(QString, text);
        QFETCH(QString, box);
        QFETCH(QString, line);

        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\n\r\n"}));
        text = withPort(text, server.port());
        before = withPort(before, server.port());
        box = withPort(box, server.port());
        // Routes ending in proxy work on the proxy field, with a fixed remote URL so the request
        // line names it.
        const bool proxyField = route.endsWith(QStringLiteral("proxy"));
        if (proxyField) {
            form->cboUrl->setEditText(QStringLiteral("http://server.example/echo"));
            form->lblServerClick(form->lblServer);
        }
        QLineEdit* edit = proxyField ? form->edtProxyUrl : form->cboUrl->lineEdit();

        if (route.startsWith(QStringLiteral("paste"))) {
            // Focus picks the box that Paste1 writes into.
            focus(proxyField ? static_cast<QWidget*>(form->edtProxyUrl) : form->cboUrl);
            const qsizetype cursor = before.indexOf(QLatin1Char('|'));
            // The | is removed from before and its index becomes the cursor position.
            edit->setText(QString(before).remove(cursor, 1));
            edit->setCursorPosition(static_cast<int>(cursor));
            QGuiApplication::clipboard()->setText(text);
            form->Paste1Click(form->Paste1);
        } else if (route == "set proxy") {
            toolkit::setText(form->edtProxyUrl, cp932::encode(text));
        } else {
            // The selection is taken out as the view holds it, line breaks as they came.
            const ByteText selected = cp932::encode(text);
            // see plus a blank is 4 bytes, so the selection from 4 to 4 plus the size covers
            // exactly the encoded text.
            setDocumentBytes(*form->redResult, "see " + selected + "there");
            form->redResult->select(4, 4 + selected.size());
            // Open2 with a selection runs a request, so the run's end is awaited.
            form->Open2Click(form->Open2);
            QVERIFY(waitForRunEnd(*form));
        }
        QCOMPARE(edit->text(), box);
        QCOMPARE(request(), line);

        const std::string expected = line.toStdString() + "\r\n\r\n";
        // The execute route has already sent; exactly one request is expected.
        if (route == "execute") {
            QCOMPARE(server.requests(), std::vector<std::string>{expected});
            return;
        }
        if (proxyField)
            form->lblProxyClick(form->lblProxy);
        // The paste and set routes execute now and check the wire.
        QCOMPARE(executeAndCollect(server), expected);
    }
};

QTEST_MAIN(TextBoxesTest)
#include "text_boxes_test.moc"

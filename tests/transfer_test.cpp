// SPDX-License-Identifier: MIT
// One run through the real window against loopback peers: the bytes on the wire, the stages
// and their texts, how the answer arrives, and every way a run ends.

#include "request/SharedTarget.h"
#include "support/ByteConversions.h"
#include "support/RunHarness.h"
#include "support/ScriptedServer.h"
#include "support/ViewBytes.h"
#include "transfer/SharedTransfer.h"
#include "transfer/Sockets.h"
#include "window/Form1.h"
#include "window/SharedSettings.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

using Stages = QList<StageRecorder::Texts>;

// Error state text shared by the data rows and the checks.
const QString Error = QStringLiteral("エラー");

// Edits made on the window while a run is under way.
enum Edit {
    // Bit flags, combined with | in the data rows and tested with & in the test body, so each is a
    // distinct power of two.
    TypeProxy = 1,
    EmptyProxy = 2,
    TypeUrl = 4,
    ChooseGet09 = 8,
};

// Loopback in network byte order, the form the test resolvers return.
sockets::Ipv4Address loopbackAddress() {
    return htonl(INADDR_LOOPBACK);
}

} // namespace

// Each test gets a fresh, exposed window; init and cleanup clear the shared ExtraHeaders before
// and after each test so no test inherits another's headers.
class TransferTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;

    // Bytes currently shown in the result view.
    ByteText resultView() const { return documentBytes(*form->redResult); }

private slots:
    void init() {
        ExtraHeaders.clear();
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void cleanup() {
        // The window is destroyed first, before the host resolver and the headers are reset.
        form.reset();
        sockets::setHostResolver({});
        ExtraHeaders.clear();
    }

    // Rows give the method index (0 GET, 1 HEAD), the version index (0 for 0.9, 1 for 1.0), the
    // version group's tag, the extra headers and the exact request expected on the wire.
    void requestBytesOnTheWire_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("http09Suffix");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray headers = "User-Agent: Vostrelline\r\nX-Two: 2\r\n";
        QTest::newRow("1.0 GET, no extra headers")
            << 0 << 1 << 0 << QByteArray() << QByteArray("GET /a.html HTTP/1.0\r\n\r\n");
        QTest::newRow("1.0 HEAD with extra headers")
            << 1 << 1 << 0 << headers << "HEAD /a.html HTTP/1.0\r\n" + headers + "\r\n";
        // Under 0.9 the headers are left out, but the request line is still followed by an empty
        // line.
        QTest::newRow("0.9 never sends the extra headers")
            << 0 << 0 << 0 << headers << QByteArray("GET /a.html\r\n\r\n");
        // A tag of 1 adds the HTTP/0.9 suffix to the 0.9 request line.
        QTest::newRow("0.9 with the version suffix")
            << 0 << 0 << 1 << headers << QByteArray("GET /a.html HTTP/0.9\r\n\r\n");
    }

    void requestBytesOnTheWire() {
        QFETCH(int, method);
        QFETCH(int, version);
        QFETCH(int, http09Suffix);
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, expected);

        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\n\r\nbody"}));
        ExtraHeaders = headers.toStdString();
        form->rgrRequest->setItemIndex(method);
        form->rgrVersion->setItemIndex(version);
        form->rgrVersion->setTag(http09Suffix);
        // The choices are set before MakeCommand and the run, so the request is made from them.
        form->MakeCommand(form.get());
        startRun(*form, loopbackUrl(server.port(), "/a.html"));
        QVERIFY(waitForRunEnd(*form));

        QCOMPARE(statusState(*form), QStringLiteral("完了"));
        QCOMPARE(server.requests().size(), std::size_t{1});
        QCOMPARE(bytesOf(server.requests().front()), expected);
        // The stored answer is the server's bytes exactly as sent.
        QCOMPARE(bytesOf(answerBytes()), QByteArray("HTTP/1.0 200 OK\r\n\r\nbody"));
    }

    // Far more than the system takes in one send: the rest must follow.
    void aLargeRequestIsSentWhole() {
        ScriptedServer server(answer({"HTTP/1.0 204 No Content\r\n\r\n"}));
        // Adds header lines of about 216 bytes until the total reaches 12 MiB, about 58,000 lines.
        std::string headers;
        for (int i = 0; headers.size() < 12 * 1024 * 1024; ++i)
            headers += "X-Fill-" + std::to_string(i) + ": " + std::string(200, 'f') + "\r\n";
        ExtraHeaders = headers;
        form->rgrRequest->setItemIndex(0);
        form->MakeCommand(form.get());
        startRun(*form, loopbackUrl(server.port(), "/"));
        // A 60 s limit, since sending and receiving 12 MiB takes longer than the default wait.
        QVERIFY(waitForRunEnd(*form, 60'000));
        QCOMPARE(statusState(*form), QStringLiteral("完了"));
        const std::string expected = "GET / HTTP/1.0\r\n" + headers + "\r\n";
        // Sizes go through QCOMPARE for a readable failure message; contents go through QVERIFY so
        // a mismatch does not print megabytes.
        QCOMPARE(server.requests().front().size(), expected.size());
        QVERIFY(server.requests().front() == expected);
    }

    // The url holds %1 for the server port; an empty proxy means a direct run; host is the text of
    // the 接続 stage and target that of 取得.
    void stagesInOrderWithTheirTexts_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("requestLine");
        QTest::addColumn<QString>("target");

        QTest::newRow("dotted address") << "http://127.0.0.1:%1/a.html" << QString() << "127.0.0.1"
                                        << "HEAD /a.html HTTP/1.0"
                                        << "/a.html";
        // No scheme, a host name resolved by the test resolver, and a half-width katakana path
        // that goes on the wire in code page 932.
        QTest::newRow("host name, looked up")
            << "server1:%1/dir/ｶﾀｶﾅ.html" << QString() << "server1"
            << "HEAD /dir/ｶﾀｶﾅ.html HTTP/1.0"
            << "/dir/ｶﾀｶﾅ.html";
        // Through the proxy the request line carries the whole URL, and 接続 shows the proxy's host,
        // not server1.
        QTest::newRow("through a proxy") << "http://server1/a.html"
                                         << "127.0.0.1:%1"
                                         << "127.0.0.1"
                                         << "HEAD http://server1/a.html HTTP/1.0"
                                         << "http://server1/a.html";
    }

    void stagesInOrderWithTheirTexts() {
        QFETCH(QString, url);
        QFETCH(QString, proxy);
        QFETCH(QString, host);
        QFETCH(QString, requestLine);
        QFETCH(QString, target);

        // Three chunks 5 ms apart, so the stages are seen one after another.
        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\n", "\r\n", "body"}, 5ms));
        // Only server1 resolves, to loopback; any other name fails the lookup.
        sockets::setHostResolver([](std::string_view name) -> std::optional<sockets::Ipv4Address> {
            if (name == "server1")
                return loopbackAddress();
            return std::nullopt;
        });
        const QString port = QString::number(server.port());
        // The proxy is entered by clicking the server label, typing the address and clicking the
        // proxy label, the same steps setProxy takes below.
        if (!proxy.isEmpty()) {
            form->lblServerClick(form->lblServer);
            form->edtProxyUrl->setText(proxy.arg(port));
            form->lblProxyClick(form->lblProxy);
        }
        StageRecorder recorder(*form);
        // The proxy row's url has no %1 placeholder, so it is used as it stands.
        startRun(*form, cp932::encode(proxy.isEmpty() ? url.arg(port) : url));
        QVERIFY(waitForRunEnd(*form));

        // 開始 and 要求 both show the request line, 接続 the host connected to, 取得 the target, and 完了
        // has no text.
        const Stages expected = {
            {QStringLiteral("開始"), requestLine}, {QStringLiteral("接続"), host},
            {QStringLiteral("要求"), requestLine}, {QStringLiteral("取得"), target},
            {QStringLiteral("完了"), QString()},
        };
        QCOMPARE(recorder.seen(), expected);
        // With ExtraHeaders cleared in init, the request is its line followed by one empty line.
        QCOMPARE(server.requests().front(), cp932::encode(requestLine) + "\r\n\r\n");
    }

    void failuresAndEmptyAnswers_data() {
        // 0: port 0, 1: refused, 2: lookup fails, 3: closes at once, 4: zero byte in the host
        QTest::addColumn<int>("peer");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("detail");

        QTest::newRow("port 0") << 0 << Error << QStringLiteral("サーバへの接続失敗");
        QTest::newRow("refused") << 1 << Error << QStringLiteral("サーバへの接続失敗");
        QTest::newRow("lookup finds nothing")
            << 2 << Error << QStringLiteral("ホストアドレス取得失敗");
        // A server that closes without a byte is a finished run with an empty answer, not an
        // error.
        QTest::newRow("server closes without answering")
            << 3 << QStringLiteral("完了") << QString();
        // Never taken as the shorter name before the zero byte.
        QTest::newRow("zero byte in the host")
            << 4 << Error << QStringLiteral("ホストアドレス取得失敗");
    }

    void failuresAndEmptyAnswers() {
        QFETCH(int, peer);
        QFETCH(QString, state);
        QFETCH(QString, detail);

        // The server answers with nothing and lookups of names fail; dotted addresses still
        // connect, as row 3 shows.
        ScriptedServer server(answer({}));
        failEveryLookup();
        const std::string urls[] = {
            "http://127.0.0.1:0/",
            loopbackUrl(ScriptedServer::refusedPort()),
            "http://nowhere.invalid/",
            loopbackUrl(server.port()),
            std::string("http://127.0.0.1\0x:", 19) + std::to_string(server.port()) + "/",
        };
        // Text placed in the view first, so the checks below show that the view was emptied by the
        // run.
        setDocumentBytes(*form->redResult, "left over");
        startRun(*form, urls[peer]);
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(statusState(*form), state);
        QCOMPARE(statusDetail(*form), detail);
        QCOMPARE(bytesOf(answerBytes()), QByteArray());
        QCOMPARE(bytesOf(resultView()), QByteArray());
        QCOMPARE(sockets::openHandleCount(), std::size_t{0});
        if (peer == 4)
            QCOMPARE(server.connectionCount(), std::size_t{0});
    }

    // Each row is the list of chunks the server sends, one after another.
    void answerArrivesByteForByte_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");

        // "表" is 0x95 0x5C: its trail byte is a backslash.
        QTest::newRow("line ends and a double-byte character split between chunks")
            << QList<QByteArray>{"HTTP/1.0 200 OK\r", "\nContent-Type: text/plain\r\n\r\n\x82",
                                 "\xA0\x82\xA2\x95", "\\\r\nsecond\r", "\nthird"};
        // A lone CR and a lone LF must reach the view unchanged, not turned into CR LF.
        QTest::newRow("lone CR and lone LF")
            << QList<QByteArray>{"one\rtwo\nthree\r\n", "\r\r\n\nfour\n"};
        QTest::newRow("zero bytes and bytes that are no code page 932 text")
            << QList<QByteArray>{QByteArray("GIF89a\0\0\x01", 9), QByteArray("\0head\0", 6),
                                 "\x80\xA0\xFD\xFE\xFF", "\x81\x7F\x82"};
        // Forty chunks: those with i divisible by 3 (14 of them) end in a lone CR, the other 26 in
        // CR LF.
        QTest::newRow("many chunks") << [] {
            QList<QByteArray> chunks;
            for (int i = 0; i < 40; ++i)
                chunks.append("line " + QByteArray::number(i) + (i % 3 ? "\r\n" : "\r"));
            return chunks;
        }();
        // One chunk of 309,097 bytes: 300,000 x, CR LF, 4,095 zero bytes and 5,000 bytes 0x82.
        QTest::newRow("much more than one receive") << QList<QByteArray>{
            QByteArray(300'000, 'x') + "\r\n" + QByteArray(4095, '\0') + QByteArray(5000, '\x82')};
    }

    // The script keeps the chunk borders while whole is their concatenation; the stored answer and
    // the view must both equal whole.
    void answerArrivesByteForByte() {
        QFETCH(QList<QByteArray>, chunks);
        std::vector<std::string> script;
        std::string whole;
        for (const QByteArray& chunk : chunks) {
            script.push_back(chunk.toStdString());
            whole += chunk.toStdString();
        }
        ScriptedServer server(answer(script, 5ms));
        startRun(*form, loopbackUrl(server.port()));
        // A 60 s limit, for the largest row.
        QVERIFY(waitForRunEnd(*form, 60'000));
        QCOMPARE(statusState(*form), QStringLiteral("完了"));
        QVERIFY(answerBytes() == whole);
        QCOMPARE(bytesOf(resultView()), bytesOf(whole));
    }

    // Complete lines show while the answer arrives; a cancel keeps what has come.
    void previewThenCancelKeepsThePartialAnswer() {
        // The first chunk ends inside a line with hel, the second completes hello and leaves wor;
        // the connection stays open after that.
        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\nA: b\r\n\r\nhel", "lo\r\nwor"}, 30ms,
                                     AnswerScript::End::KeepOpen));
        startRun(*form, loopbackUrl(server.port()));
        // A line split between two chunks shows once it is whole.
        QTRY_COMPARE(bytesOf(resultView()), QByteArray("HTTP/1.0 200 OK\r\nA: b\r\n\r\nhello\r\n"));
        // After 50 ms the run must still be going, since the server keeps the connection open.
        QTest::qWait(50);
        QVERIFY(form->runActive());
        form->btnCancelClick(form->btnCancel);
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(statusState(*form), QStringLiteral("中止"));
        QCOMPARE(statusDetail(*form), QStringLiteral("サーバからの受信中断"));
        // After the cancel the unfinished wor is kept, both in the stored answer and in the view.
        QCOMPARE(bytesOf(answerBytes()), QByteArray("HTTP/1.0 200 OK\r\nA: b\r\n\r\nhello\r\nwor"));
        QCOMPARE(bytesOf(resultView()), QByteArray("HTTP/1.0 200 OK\r\nA: b\r\n\r\nhello\r\nwor"));
    }

    // Each chunk ends on a line end, so the view shows all of it without waiting for the
    // connection to close.
    void aChunkEndingWithItsLineShowsItAtOnce() {
        ScriptedServer server(
            answer({"one\r\ntwo\r\n", "three\r\n\r\n"}, 30ms, AnswerScript::End::KeepOpen));
        startRun(*form, loopbackUrl(server.port()));
        QTRY_COMPARE(bytesOf(resultView()), QByteArray("one\r\ntwo\r\nthree\r\n\r\n"));
        form->btnCancelClick(form->btnCancel);
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(bytesOf(resultView()), QByteArray("one\r\ntwo\r\nthree\r\n\r\n"));
    }

    // The run stays in 接続 for at least 100 ms; a cancel then ends it as a connect failure, not as
    // 中止.
    void cancelWhileConnectingIsAConnectFailure() {
        StalledListener listener;
        startRun(*form, loopbackUrl(listener.port()));
        QTRY_COMPARE(statusState(*form), QStringLiteral("接続"));
        QTest::qWait(100);
        QVERIFY(form->runActive());
        form->btnCancelClick(form->btnCancel);
        // Within 5 s: the cancel must cut the connect short.
        QVERIFY(waitForRunEnd(*form, 5'000));
        QCOMPARE(statusState(*form), Error);
        QCOMPARE(statusDetail(*form), QStringLiteral("サーバへの接続失敗"));
    }

    // Closing the socket does not cut short a name lookup; the bind after it fails.
    void cancelDuringTheLookupFailsAtTheBind() {
        // looking tells the test that the lookup has begun; release lets the resolver return.
        std::atomic<bool> looking = false;
        std::atomic<bool> release = false;
        sockets::setHostResolver([&](std::string_view) -> std::optional<sockets::Ipv4Address> {
            looking = true;
            while (!release)
                std::this_thread::sleep_for(1ms);
            return loopbackAddress();
        });
        ScriptedServer server;
        startRun(*form, "server1:" + std::to_string(server.port()) + "/");
        QTRY_VERIFY(looking);
        // The cancel comes while the resolver is blocked; release follows, so the lookup finishes
        // after the cancel.
        form->btnCancelClick(form->btnCancel);
        release = true;
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(statusState(*form), Error);
        QCOMPARE(statusDetail(*form), QStringLiteral("bind失敗"));
        // No connection is made once the bind has failed.
        QCOMPARE(server.connectionCount(), std::size_t{0});
    }

    // Before the worker has a socket there is nothing to close: it stops at its next step.
    void anEarlyCancelEndsTheRunAsCancelled() {
        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\n\r\n"}));
        startRun(*form, loopbackUrl(server.port()));
        // Cancelled right after the start, before the worker has a socket.
        form->btnCancelClick(form->btnCancel);
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(statusState(*form), QStringLiteral("中止"));
        QCOMPARE(statusDetail(*form), QStringLiteral("サーバからの受信中断"));
        // No connection arrives within 200 ms.
        QVERIFY(!server.waitForConnections(1, 200ms));
        QCOMPARE(sockets::openHandleCount(), std::size_t{0});
    }

    void aClosedSocketWithoutCancelIsAReceiveFailure() {
        // No delay, and the connection stays open, so the run waits in 取得.
        ScriptedServer server(answer({"partial\r\n"}, 0ms, AnswerScript::End::KeepOpen));
        startRun(*form, loopbackUrl(server.port()));
        QTRY_COMPARE(statusState(*form), QStringLiteral("取得"));
        // The test closes the run's socket itself, with no cancel, so the run reports a receive
        // failure rather than 中止.
        const SocketHandle socket = ActiveSocket.load();
        sockets::shutdown(socket, sockets::ShutdownBoth);
        sockets::close(socket);
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(statusState(*form), Error);
        QCOMPARE(statusDetail(*form), QStringLiteral("サーバからの受信失敗"));
    }

    void aResetBeforeTheRequestIsASendFailure() {
        // The server does not wait for a request: 100 ms after the connection it resets it.
        AnswerScript reset;
        reset.awaitRequest = false;
        reset.delay = 100ms; // the connect completes first
        reset.end = AnswerScript::End::Reset;
        ScriptedServer server(reset);
        // The request stage shows once connected, while the worker waits to build the request: hold
        // it there until the server has reset the connection.
        bool serverReset = false;
        // On the 要求 stage the recorder waits up to 5 s for the server to finish, plus 50 ms, so
        // the reset lands before anything is sent.
        StageRecorder recorder(*form, [&](const StageRecorder::Texts& texts) {
            if (texts.first == QStringLiteral("要求")) {
                serverReset = server.waitForFinished(1, 5s);
                std::this_thread::sleep_for(50ms);
            }
        });
        startRun(*form, loopbackUrl(server.port()));
        QVERIFY(waitForRunEnd(*form));
        // Proves the reset came before the send failed.
        QVERIFY(serverReset);
        QCOMPARE(statusState(*form), Error);
        QCOMPARE(statusDetail(*form), QStringLiteral("サーバへの送信失敗"));
    }

    // Edits made while the run looks its server up, before it builds the request: the run keeps
    // the server and target it started with, on the wire and in its reports, while the method
    // and version follow the menu until the request is built. "{A}" and "{B}" stand for the
    // ports of a server and of a proxy, both on loopback.
    void editsDuringARunKeepItsServerAndTarget_data() {
        // startProxy is set before the run; edits are Edit flags applied during the lookup; the
        // rest are the bytes each peer must receive and the expected stage texts.
        QTest::addColumn<QString>("startProxy");
        QTest::addColumn<int>("edits");
        QTest::addColumn<QByteArray>("toServer"); // empty: no connection
        QTest::addColumn<QByteArray>("toProxy");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("sentLine");
        QTest::addColumn<QString>("target");

        const QByteArray headers = "X-Extra: 1\r\n\r\n";
        // A proxy typed after the start: the run still goes straight to servera.
        QTest::newRow("a proxy typed during a direct run")
            << QString() << int(TypeProxy) << "HEAD /a.html HTTP/1.0\r\n" + headers << QByteArray()
            << "servera"
            << "HEAD /a.html HTTP/1.0"
            << "HEAD /a.html HTTP/1.0"
            << "/a.html";
        // The proxy emptied after the start: the run still goes through proxyb with the whole URL.
        QTest::newRow("the proxy emptied during a run through it")
            << "proxyb:{B}" << int(EmptyProxy) << QByteArray()
            << "HEAD http://servera:{A}/a.html HTTP/1.0\r\n" + headers << "proxyb"
            << "HEAD http://servera:{A}/a.html HTTP/1.0"
            << "HEAD http://servera:{A}/a.html HTTP/1.0"
            << "http://servera:{A}/a.html";
        // The new URL points at the proxy server's port, which must still receive nothing.
        QTest::newRow("another URL typed during a run")
            << QString() << int(TypeUrl) << "HEAD /a.html HTTP/1.0\r\n" + headers << QByteArray()
            << "servera"
            << "HEAD /a.html HTTP/1.0"
            << "HEAD /a.html HTTP/1.0"
            << "/a.html";
        // GET and 0.9 chosen during the lookup shape the request, which then has no headers, but
        // 開始 already showed HEAD and 1.0.
        QTest::newRow("method and version follow, the target stays")
            << QString() << int(TypeProxy | ChooseGet09) << QByteArray("GET /a.html\r\n\r\n")
            << QByteArray() << "servera"
            << "HEAD /a.html HTTP/1.0"
            << "GET /a.html"
            << "/a.html";
    }

    void editsDuringARunKeepItsServerAndTarget() {
        QFETCH(QString, startProxy);
        QFETCH(int, edits);
        QFETCH(QByteArray, toServer);
        QFETCH(QByteArray, toProxy);
        QFETCH(QString, host);
        QFETCH(QString, firstLine);
        QFETCH(QString, sentLine);
        QFETCH(QString, target);

        // Which of the two loopback peers gets a request shows whether the run went through a
        // proxy.
        ScriptedServer server(answer({"from the server"}));
        ScriptedServer proxy(answer({"from the proxy"}));
        // Fills {A} and {B} with the actual ports of the two peers.
        const auto withPorts = [&](QString text) {
            return text.replace(QStringLiteral("{A}"), QString::number(server.port()))
                .replace(QStringLiteral("{B}"), QString::number(proxy.port()));
        };
        const auto setProxy = [&](const QString& address) {
            form->lblServerClick(form->lblServer);
            form->edtProxyUrl->setText(withPorts(address));
            form->lblProxyClick(form->lblProxy);
        };
        // Every lookup waits until the edits are made.
        std::atomic<bool> looking = false;
        std::atomic<bool> release = false;
        // Both names resolve to loopback, but only once release is set.
        sockets::setHostResolver([&](std::string_view name) -> std::optional<sockets::Ipv4Address> {
            looking = true;
            while (!release)
                std::this_thread::sleep_for(1ms);
            if (name == "servera" || name == "proxyb")
                return loopbackAddress();
            return std::nullopt;
        });
        ExtraHeaders = "X-Extra: 1\r\n";
        if (!startProxy.isEmpty())
            setProxy(startProxy);
        StageRecorder recorder(*form);
        startRun(*form, "http://servera:" + std::to_string(server.port()) + "/a.html");
        // Edits begin only once the lookup is under way.
        QTRY_VERIFY(looking);
        if (edits & TypeProxy)
            setProxy(QStringLiteral("proxyb:{B}"));
        if (edits & EmptyProxy)
            setProxy(QString());
        if (edits & TypeUrl)
            typeUrl(*form, "http://127.0.0.1:" + std::to_string(proxy.port()) + "/b.html");
        if (edits & ChooseGet09) {
            form->mnuGetClick(form->mnuGet);
            form->mnu09Click(form->mnu09);
        }
        // The lookup is let go only after every edit.
        release = true;
        QVERIFY(waitForRunEnd(*form));

        // All requests a peer received, joined, so an extra or a missing request shows.
        const auto requestsTo = [](const ScriptedServer& peer) {
            QByteArray all;
            for (const std::string& request : peer.requests())
                all += bytesOf(request);
            return all;
        };
        // An empty row value means that peer must have received nothing.
        QCOMPARE(requestsTo(server), withPorts(QString::fromLatin1(toServer)).toLatin1());
        QCOMPARE(requestsTo(proxy), withPorts(QString::fromLatin1(toProxy)).toLatin1());
        const Stages expected = {
            {QStringLiteral("開始"), withPorts(firstLine)},
            {QStringLiteral("接続"), host},
            {QStringLiteral("要求"), withPorts(sentLine)},
            {QStringLiteral("取得"), withPorts(target)},
            {QStringLiteral("完了"), QString()},
        };
        QCOMPARE(recorder.seen(), expected);
    }
};

QTEST_MAIN(TransferTest)
#include "transfer_test.moc"

// SPDX-License-Identifier: MIT
// Whole runs of the real window against a real nginx and a real tinyproxy on loopback, started by
// the test fixture: what goes on the wire, what comes back, and what the window shows.

#include "support/RunHarness.h"
#include "support/ViewBytes.h"
#include "transfer/SharedTransfer.h"
#include "window/Form1.h"
#include "window/SharedSettings.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

ByteText bytesOf(const QByteArray& data) {
    return ByteText(data.constData(), data.size());
}

// The servers' set-up, as the fixture hands it over.
struct Servers {
    QByteArray nginxPort;
    QByteArray proxyPort;
    QString state;
    QString www;

    bool complete() const {
        return !nginxPort.isEmpty() && !proxyPort.isEmpty() && !state.isEmpty() && !www.isEmpty();
    }
    ByteText origin() const { return "127.0.0.1:" + bytesOf(nginxPort); }
    ByteText proxy() const { return "127.0.0.1:" + bytesOf(proxyPort); }
};

ByteText fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return bytesOf(file.readAll());
}

// A log file read from where the previous look stopped: the lines one run added.
class LogTail {
public:
    explicit LogTail(QString path) : path_(std::move(path)) { offset_ = QFileInfo(path_).size(); }

    ByteText added() const {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(offset_))
            return {};
        return bytesOf(file.readAll());
    }

private:
    QString path_;
    qint64 offset_ = 0;
};

// An answer split where HTTP puts its empty line; an answer without one is all body.
struct Answer {
    ByteText head;
    ByteText body;
    bool hasHead = false;

    explicit Answer(const ByteText& raw) {
        const std::size_t end = raw.find("\r\n\r\n");
        if (raw.rfind("HTTP/", 0) == 0 && end != ByteText::npos) {
            hasHead = true;
            head = raw.substr(0, end + 2);
            body = raw.substr(end + 4);
        } else {
            body = raw;
        }
    }
    ByteText statusLine() const { return head.substr(0, head.find("\r\n")); }
    bool hasHeader(const ByteText& line) const {
        return head.find("\r\n" + line) != ByteText::npos;
    }
};

} // namespace

class RealServerTest : public QObject {
    Q_OBJECT
    Servers servers;
    std::unique_ptr<TForm1> form;

    QString accessLog() const { return servers.state + QStringLiteral("/nginx-access.log"); }
    QString proxyLog() const { return servers.state + QStringLiteral("/tinyproxy.log"); }

    void choose(const QByteArray& method, const QByteArray& version) {
        if (method == "GET")
            form->mnuGetClick(nullptr);
        else
            form->mnuHeadClick(nullptr);
        if (version == "0.9")
            form->mnu09Click(nullptr);
        else
            form->mnu10Click(nullptr);
    }

    // Runs the request for url as the execute button does and returns the final result view.
    ByteText run(const ByteText& url) {
        startRun(*form, url);
        if (!waitForRunEnd(*form))
            return "(the run did not end)";
        return documentBytes(*form->redResult);
    }

    // Waits for the server to write its log line for the run, which may come after the close.
    static ByteText waitForLog(const LogTail& log, const ByteText& wanted) {
        ByteText text;
        (void)QTest::qWaitFor(
            [&] {
                text = log.added();
                return text.find(wanted) != ByteText::npos;
            },
            5000);
        return text;
    }

private slots:
    void initTestCase() {
        servers = {qgetenv("VOSTRELLINE_NGINX_PORT"), qgetenv("VOSTRELLINE_PROXY_PORT"),
                   qEnvironmentVariable("VOSTRELLINE_SERVERS_STATE"),
                   qEnvironmentVariable("VOSTRELLINE_WWW")};
        if (!servers.complete())
            QFAIL("No real servers: run this test through ctest, which starts them, or set "
                  "VOSTRELLINE_NGINX_PORT, VOSTRELLINE_PROXY_PORT, VOSTRELLINE_SERVERS_STATE and "
                  "VOSTRELLINE_WWW after tests/servers/start.sh");
        QVERIFY(QFileInfo::exists(accessLog()));
    }

    void init() {
        ExtraHeaders.clear();
        form = std::make_unique<TForm1>();
    }
    void cleanup() {
        form.reset();
        ExtraHeaders.clear();
    }

    void directExchange_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("status"); // empty: the answer is the body alone
        QTest::addColumn<bool>("bodyIsFile");

        QTest::newRow("GET 1.0 page")
            << QByteArray("GET") << QByteArray("1.0") << QByteArray("/index.html")
            << QByteArray("HTTP/1.1 200 OK") << true;
        QTest::newRow("GET 1.0 Japanese")
            << QByteArray("GET") << QByteArray("1.0") << QByteArray("/japanese.txt")
            << QByteArray("HTTP/1.1 200 OK") << true;
        QTest::newRow("GET 1.0 large")
            << QByteArray("GET") << QByteArray("1.0") << QByteArray("/large.txt")
            << QByteArray("HTTP/1.1 200 OK") << true;
        QTest::newRow("GET 1.0 missing")
            << QByteArray("GET") << QByteArray("1.0") << QByteArray("/missing.txt")
            << QByteArray("HTTP/1.1 404 Not Found") << false;
        QTest::newRow("HEAD 1.0 Japanese")
            << QByteArray("HEAD") << QByteArray("1.0") << QByteArray("/japanese.txt")
            << QByteArray("HTTP/1.1 200 OK") << false;
        QTest::newRow("GET 0.9 Japanese") << QByteArray("GET") << QByteArray("0.9")
                                          << QByteArray("/japanese.txt") << QByteArray() << true;
        QTest::newRow("GET 0.9 large") << QByteArray("GET") << QByteArray("0.9")
                                       << QByteArray("/large.txt") << QByteArray() << true;
        // HTTP/0.9 knows GET only: the refusal comes as a bare page, passed on as it came.
        QTest::newRow("HEAD 0.9 refused") << QByteArray("HEAD") << QByteArray("0.9")
                                          << QByteArray("/index.html") << QByteArray() << false;
    }

    void directExchange() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, status);
        QFETCH(bool, bodyIsFile);

        choose(method, version);
        const ByteText url = "http://" + servers.origin() + bytesOf(path);
        typeUrl(*form, url);
        const ByteText requestLine = toolkit::text(form->edtRequest);
        const ByteText expectedLine =
            bytesOf(method) + " " + bytesOf(path) + (version == "1.0" ? " HTTP/1.0" : "");
        QCOMPARE(requestLine, expectedLine);

        const LogTail log(accessLog());
        const Answer answer(run(url));
        QCOMPARE(statusState(*form), QStringLiteral("完了"));
        QCOMPARE(statusDetail(*form), QString());

        // The request line reached the server as the window showed it.
        const ByteText logged = waitForLog(log, "\"" + requestLine + "\"");
        QVERIFY2(logged.find("\"" + requestLine + "\"") != ByteText::npos, logged.c_str());

        const ByteText file = fileBytes(servers.www + QString::fromLatin1(path));
        QCOMPARE(answer.hasHead, !status.isEmpty());
        if (answer.hasHead)
            QCOMPARE(answer.statusLine(), bytesOf(status));
        if (bodyIsFile)
            QVERIFY2(answer.body == file, "the body differs from the served file");
        if (method == "HEAD" && version == "1.0") {
            QVERIFY(answer.body.empty());
            QVERIFY(answer.hasHeader("Content-Length: " + std::to_string(file.size())));
        }
        if (method == "HEAD" && version == "0.9")
            QVERIFY(answer.body.find("400 Bad Request") != ByteText::npos);
    }

    // Every byte of the Japanese page comes back unchanged in the view, and a second run
    // replaces the first answer. The page holds double-byte characters whose second byte is
    // "\" or "|", and the NEC-selected duplicates of IBM extensions, which are no character's
    // own form and must still survive as bytes.
    void japaneseFileByteForByte() {
        choose("GET", "0.9");
        const ByteText file = fileBytes(servers.www + QStringLiteral("/japanese.txt"));
        QVERIFY(file.find("\x83\x5C") != ByteText::npos); // "ソ"
        QVERIFY(file.find("\x83\x7C") != ByteText::npos); // "ポ"
        QVERIFY(file.find("\xED\x40") != ByteText::npos); // duplicate of "纊"
        const ByteText url = "http://" + servers.origin() + "/japanese.txt";
        QCOMPARE(run(url), file);
        QCOMPARE(run(url), file);
        QCOMPARE(answerBytes(), file);
        const QString shown = toolkit::qs(documentBytes(*form->redResult));
        QCOMPARE(shown.split(QStringLiteral("\r\n")).first(),
                 QStringLiteral("Vostrelline CP932 sample"));
        QVERIFY(shown.contains(QStringLiteral("纊褜鍈銈蓜")));
    }

    // Extra header lines from the settings go out with version 1.0 only.
    void extraHeadersOnlyWithVersion10_data() {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("agent");
        QTest::newRow("1.0") << QByteArray("1.0") << QByteArray("agent=\"Vostrelline test\"");
        QTest::newRow("0.9") << QByteArray("0.9") << QByteArray("agent=\"-\"");
    }

    void extraHeadersOnlyWithVersion10() {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, agent);
        ExtraHeaders = "User-Agent: Vostrelline test\r\nAccept: text/plain\r\n";
        choose("GET", version);
        const LogTail log(accessLog());
        run("http://" + servers.origin() + "/index.html?extra=" + bytesOf(version));
        QCOMPARE(statusState(*form), QStringLiteral("完了"));
        const ByteText logged = waitForLog(log, bytesOf(agent));
        QVERIFY2(logged.find("/index.html?extra=" + bytesOf(version)) != ByteText::npos,
                 logged.c_str());
        QVERIFY2(logged.find(bytesOf(agent)) != ByteText::npos, logged.c_str());
    }

    void throughProxy_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("GET 1.0") << QByteArray("GET") << QByteArray("1.0")
                                 << QByteArray("/japanese.txt");
        QTest::newRow("HEAD 1.0") << QByteArray("HEAD") << QByteArray("1.0")
                                  << QByteArray("/japanese.txt");
        QTest::newRow("GET 1.0 large")
            << QByteArray("GET") << QByteArray("1.0") << QByteArray("/large.txt");
        QTest::newRow("GET 0.9") << QByteArray("GET") << QByteArray("0.9")
                                 << QByteArray("/japanese.txt");
    }

    // The absolute form goes to the proxy, which accepts it and fetches from nginx.
    void throughProxy() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, path);

        form->edtProxyUrl->setText(toolkit::qs(servers.proxy()));
        choose(method, version);
        const ByteText absolute = "http://" + servers.origin() + bytesOf(path);
        typeUrl(*form, absolute);
        QCOMPARE(toolkit::text(form->edtServer), servers.proxy());
        const ByteText requestLine = toolkit::text(form->edtRequest);
        QCOMPARE(requestLine,
                 bytesOf(method) + " " + absolute + (version == "1.0" ? " HTTP/1.0" : ""));

        const LogTail originLog(accessLog());
        const LogTail proxyLogTail(proxyLog());
        const Answer answer(run(absolute));
        QCOMPARE(statusState(*form), QStringLiteral("完了"));

        // The proxy received the absolute form ...
        const ByteText proxyLines = waitForLog(proxyLogTail, requestLine);
        QVERIFY2(proxyLines.find("Request (file descriptor") != ByteText::npos &&
                     proxyLines.find(": " + requestLine + "\n") != ByteText::npos,
                 proxyLines.c_str());
        // ... and nginx got the origin form from it.
        const ByteText originLines = waitForLog(originLog, "tinyproxy");
        QVERIFY2(originLines.find("\"" + bytesOf(method) + " " + bytesOf(path)) != ByteText::npos &&
                     originLines.find("tinyproxy") != ByteText::npos,
                 originLines.c_str());

        const ByteText file = fileBytes(servers.www + QString::fromLatin1(path));
        if (version == "0.9") {
            QVERIFY(!answer.hasHead);
            QVERIFY2(answer.body == file, "the body differs from the served file");
            return;
        }
        QVERIFY(answer.hasHead);
        QCOMPARE(answer.statusLine(), ByteText("HTTP/1.1 200 OK"));
        QVERIFY2(answer.head.find("\r\nVia: ") != ByteText::npos &&
                     answer.head.find("tinyproxy") != ByteText::npos,
                 answer.head.c_str());
        QVERIFY(answer.hasHeader("Content-Length: " + std::to_string(file.size())));
        if (method == "GET")
            QVERIFY2(answer.body == file, "the body differs from the served file");
        else
            QVERIFY(answer.body.empty());
    }

    // A leading "/" goes straight to the server although a proxy is set.
    void slashBypassesTheProxy() {
        form->edtProxyUrl->setText(toolkit::qs(servers.proxy()));
        choose("GET", "1.0");
        // Not "/" + origin: GCC 12 at -O3 reports a false overlap (-Wrestrict) for that form.
        const ByteText url = ByteText("/").append(servers.origin()) + "/index.html?direct";
        typeUrl(*form, url);
        QCOMPARE(toolkit::text(form->edtRequest), ByteText("GET /index.html?direct HTTP/1.0"));
        const LogTail originLog(accessLog());
        const LogTail proxyLogTail(proxyLog());
        const Answer answer(run(url));
        QCOMPARE(statusState(*form), QStringLiteral("完了"));
        QCOMPARE(answer.statusLine(), ByteText("HTTP/1.1 200 OK"));
        const ByteText logged = waitForLog(originLog, "/index.html?direct");
        QVERIFY2(logged.find("\"GET /index.html?direct HTTP/1.0\" 200 ") != ByteText::npos &&
                     logged.find("via=\"-\"") != ByteText::npos,
                 logged.c_str());
        QVERIFY(proxyLogTail.added().find("index.html?direct") == ByteText::npos);
    }

    // The proxy's own refusal of a target it cannot reach is an answer like any other.
    void proxyRefusalIsShownAsAnswer() {
        form->edtProxyUrl->setText(toolkit::qs(servers.proxy()));
        choose("GET", "1.0");
        // A port nothing listens on: the fixture's proxy port is taken by the proxy itself,
        // so ask for port 1 on loopback, which is closed.
        const Answer answer(run("http://127.0.0.1:1/"));
        QCOMPARE(statusState(*form), QStringLiteral("完了"));
        QVERIFY(answer.hasHead);
        QVERIFY2(answer.statusLine().rfind("HTTP/1.0 5", 0) == 0, answer.statusLine().c_str());
        QVERIFY(answer.head.find("Server: tinyproxy") != ByteText::npos);
    }
};

QTEST_MAIN(RealServerTest)
#include "real_server_test.moc"

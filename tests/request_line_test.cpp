// SPDX-License-Identifier: MIT
#include "request/RequestLine.h"
#include "request/TargetParse.h"
#include "support/ByteConversions.h"

#include <QTest>

#include <climits>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

// The version items as the window offers them: item 0 is "0.9", item 1 is "1.0".
RequestChoice choiceOf(const QByteArray& method, bool version09, int http09Suffix) {
    return {view(method), version09 ? "0.9" : "1.0", version09, http09Suffix};
}

// What the window shows for a URL box text and a proxy address, without the empty-box rule.
QByteArray lineFor(const QByteArray& url, const QByteArray& proxy, const RequestChoice& choice) {
    // parseTarget reads the URL box text together with the proxy text, so the same URL yields a
    // path-only target when the proxy is empty and an absolute URL when it is set.
    const ParsedTarget parsed = parseTarget(view(url), view(proxy));
    // The third argument is true only when a server could be derived. The rows with no host expect
    // an empty line, so composeRequestLine gives nothing when it is false.
    return bytesOf(composeRequestLine(choice, parsed.target, !serverDisplay(parsed).empty()));
}

// The column order has to match the order in which every row streams its values. Both data
// functions share it, so noServerNoLine can reuse compose as its check.
void addColumns() {
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("proxy");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("version09");
    QTest::addColumn<int>("http09Suffix");
    QTest::addColumn<QByteArray>("line");
}

} // namespace

// Data-driven checks of the request line composed from URL text, proxy text, method, version and
// suffix flag, plus one check that a very long target is kept whole.
class RequestLineTest : public QObject {
    Q_OBJECT

private slots:
    void compose_data();
    void compose();
    void noServerNoLine_data();
    void noServerNoLine();
    void longTargetKeptWhole();
};

void RequestLineTest::compose_data() {
    addColumns();
    const QByteArray page = "http://server.example/dir/page.html";
    const QByteArray proxyAddress = "proxy.example:8080";

    // Only 0.9 looks at the flag: "any" rows try off, on and a negative on.
    const auto row = [&](const char* method, bool version09, std::initializer_list<int> suffixes,
                         const QByteArray& proxy, const char* line) {
        // Each suffix value becomes its own row. The tag carries method, version, flag and direct
        // or proxy, so no two tags repeat even though -4 sits in both lists.
        for (int suffix : suffixes)
            QTest::addRow("%s %s flag %d %s", method, version09 ? "0.9" : "1.0", suffix,
                          proxy.isEmpty() ? "direct" : "proxy")
                << page << proxy << QByteArray(method) << version09 << suffix << QByteArray(line);
    };
    // With 1.0 chosen, the flag must not change the line, so 0, 1 and -4 all expect the same text.
    const std::initializer_list<int> any = {0, 1, -4};
    // Any nonzero flag, including negatives and INT_MIN, keeps the " HTTP/0.9" suffix; only 0
    // gives the short form.
    const std::initializer_list<int> on = {1, 5, -4, INT_MIN};

    // Direct rows send only the path part of the URL.
    row("GET", false, any, {}, "GET /dir/page.html HTTP/1.0");
    row("GET", true, {0}, {}, "GET /dir/page.html");
    row("GET", true, on, {}, "GET /dir/page.html HTTP/0.9");
    row("HEAD", false, any, {}, "HEAD /dir/page.html HTTP/1.0");
    row("HEAD", true, {0}, {}, "HEAD /dir/page.html");
    row("HEAD", true, on, {}, "HEAD /dir/page.html HTTP/0.9");
    // Rows through the proxy send the whole absolute URL as the target.
    row("GET", false, any, proxyAddress, "GET http://server.example/dir/page.html HTTP/1.0");
    row("GET", true, {0}, proxyAddress, "GET http://server.example/dir/page.html");
    row("GET", true, on, proxyAddress, "GET http://server.example/dir/page.html HTTP/0.9");
    row("HEAD", false, any, proxyAddress, "HEAD http://server.example/dir/page.html HTTP/1.0");
    row("HEAD", true, {0}, proxyAddress, "HEAD http://server.example/dir/page.html");
    row("HEAD", true, on, proxyAddress, "HEAD http://server.example/dir/page.html HTTP/0.9");

    // A host with no path gets "/" as its target.
    QTest::newRow("initial choices, host alone")
        << QByteArray("server.example") << QByteArray() << QByteArray("HEAD") << false << 0
        << QByteArray("HEAD / HTTP/1.0");
    // Blanks around the box text are trimmed, but a blank inside the path stays in the target.
    QTest::newRow("blank inside the target")
        << QByteArray("  http://server.example/a b  ") << QByteArray() << QByteArray("GET") << false
        << 0 << QByteArray("GET /a b HTTP/1.0");
    // Bytes above 0x7F are copied unchanged, with no percent-encoding, and the short 0.9 form
    // follows.
    QTest::newRow("cp932 target byte for byte")
        << QByteArray("server.example/\x83\x5c?q=\x82\xa0") << QByteArray() << QByteArray("GET")
        << true << 0 << QByteArray("GET /\x83\x5c?q=\x82\xa0");
    // A line break can never end the request line early and start a header line of its own.
    const QByteArray injected = "X-Injected: yes";
    // The target ends at the first CR. Everything after it is dropped, including the injected
    // header text.
    QTest::newRow("CR LF in the target")
        << QByteArray("server.example/echo\r\n" + injected) << QByteArray() << QByteArray("GET")
        << false << 0 << QByteArray("GET /echo HTTP/1.0");
    // LF alone also ends the target.
    QTest::newRow("lone LF in the target")
        << QByteArray("server.example/echo\n" + injected) << QByteArray() << QByteArray("GET")
        << false << 0 << QByteArray("GET /echo HTTP/1.0");
    // CR alone ends it as well; in the short form nothing follows the path.
    QTest::newRow("lone CR in the target, short 0.9 form")
        << QByteArray("server.example/echo\r" + injected) << QByteArray() << QByteArray("GET")
        << true << 0 << QByteArray("GET /echo");
    // Through a proxy, the absolute URL is cut at the same place.
    QTest::newRow("CR LF in a URL through proxy")
        << QByteArray("http://server.example/echo\r\n" + injected) << proxyAddress
        << QByteArray("HEAD") << false << 0
        << QByteArray("HEAD http://server.example/echo HTTP/1.0");
    // An empty URL box through a proxy still parses to a line; the caller drops it.
    QTest::newRow("blank URL through proxy")
        << QByteArray("   ") << proxyAddress << QByteArray("GET") << false << 0
        << QByteArray("GET / HTTP/1.0");
}

void RequestLineTest::compose() {
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, proxy);
    QFETCH(QByteArray, method);
    QFETCH(bool, version09);
    QFETCH(int, http09Suffix);
    QFETCH(QByteArray, line);

    // The text is built without the window, so these rows test parsing and composing only.
    QCOMPARE(lineFor(url, proxy, choiceOf(method, version09, http09Suffix)), line);
}

// Five texts without a host, one of them with a port but an empty host name, are crossed with 2
// methods, 2 versions and 2 flags, making 40 rows. Each expects an empty line.
void RequestLineTest::noServerNoLine_data() {
    addColumns();
    for (const char* url : {"", "/", "http://", "   ", "http://:8080/x"})
        for (const QByteArray& method : {QByteArray("GET"), QByteArray("HEAD")})
            for (bool version09 : {false, true})
                for (int suffix : {0, 1})
                    QTest::addRow("'%s' %s %s flag %d", url, method.constData(),
                                  version09 ? "0.9" : "1.0", suffix)
                        << QByteArray(url) << QByteArray() << method << version09 << suffix
                        << QByteArray();
}

void RequestLineTest::noServerNoLine() {
    // The columns match compose_data, so the same fetch and compare serves these rows.
    compose();
}

void RequestLineTest::longTargetKeptWhole() {
    // The path is 20001 bytes: a slash plus 20000 letters.
    const std::string path = '/' + std::string(20'000, 'p');
    const std::string line = composeRequestLine(choiceOf("GET", false, 0), path, true);
    // 4 bytes for "GET " plus 9 for " HTTP/1.0", giving 20014 bytes in all.
    QCOMPARE(line.size(), 4 + path.size() + 9);
    QVERIFY(line == "GET " + path + " HTTP/1.0");
}

// No application object is created; the functions under test need no window or event loop.
QTEST_APPLESS_MAIN(RequestLineTest)
#include "request_line_test.moc"

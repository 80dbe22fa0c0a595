// SPDX-License-Identifier: MIT
#include "request/TargetParse.h"
#include "support/ByteConversions.h"

#include <QTest>

#include <string>
#include <string_view>

namespace {

// Each long text is 10,000 bytes, the path counting its leading slash; the rows using them expect
// every field back whole.
QByteArray longHost() {
    return QByteArray(10'000, 'h');
}
QByteArray longPath() {
    return '/' + QByteArray(9'999, 'p');
}
QByteArray longProxyHost() {
    return QByteArray(10'000, 'x');
}

} // namespace

class TargetParseTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void portFromText_data();
    void portFromText();
    void deriveProxyAddress_data();
    void deriveProxyAddress();
    void proxyFieldThroughParse_data();
    void proxyFieldThroughParse();
};

namespace {

// Without a tag the row is named from the URL and the proxy, with none for an empty proxy; long or
// control-byte inputs pass a tag so the name does not carry them.
void addParseRow(const QByteArray& url, const QByteArray& proxy, const QByteArray& host, int port,
                 const QByteArray& target, const QByteArray& display, const char* tag = nullptr) {
    if (tag)
        QTest::newRow(tag) << url << proxy << host << port << target << display;
    else
        QTest::addRow("%s | %s", url.constData(), proxy.isEmpty() ? "none" : proxy.constData())
            << url << proxy << host << port << target << display;
}

} // namespace

// An empty URL box gets no request line from its caller, whatever the parse gives.
void TargetParseTest::parse_data() {
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("proxy");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("display");

    const QByteArray page = "http://server.example/dir/page.html";
    const QByteArray proxy = "proxy.example:8080";
    const QByteArray server = "server.example";
    const QByteArray server80 = "server.example:80";
    const QByteArray proxyDisplay = "proxy.example:8080";

    addParseRow(page, "", server, 80, "/dir/page.html", server80);
    addParseRow("HTTP://Server.Example/Dir/", "", "Server.Example", 80, "/Dir/",
                "Server.Example:80");
    addParseRow("server.example/dir/page.html", "", server, 80, "/dir/page.html", server80);
    addParseRow("server.example", "", server, 80, "/", server80);
    addParseRow("http://server.example:8080/x", "", server, 8080, "/x", "server.example:8080");
    // Port text is what lies between the first colon and the slash; empty port text gives 0.
    addParseRow("http://server.example:/x", "", server, 0, "/x", "server.example:0");
    // Ports wrap modulo 65536: 65536 gives 0, and 99999 gives 99999 - 65536 = 34463.
    addParseRow("http://server.example:65536/", "", server, 0, "/", "server.example:0");
    addParseRow("http://server.example:99999/", "", server, 34463, "/", "server.example:34463");
    // Six characters of port text are too many, so the port stays 80; five are accepted, as 65535
    // below shows.
    addParseRow("http://server.example:123456/", "", server, 80, "/", server80);
    // -1 wraps to 65535.
    addParseRow("http://server.example:-1/", "", server, 65535, "/", "server.example:65535");
    addParseRow("http://server.example:abc/", "", server, 0, "/", "server.example:0");
    // An empty host gives an empty display, whatever the port.
    addParseRow("http://:8080/x", "", "", 8080, "/x", "");
    // Only a slash ends the host, so ? and # stay part of it.
    addParseRow("server.example?q=1", "", "server.example?q=1", 80, "/", "server.example?q=1:80");
    addParseRow("https://server.example/", "", "https", 0, "//server.example/", "https:0");
    addParseRow("   http://server.example/a b   ", "", server, 80, "/a b", server80,
                "blanks around, blank inside");
    // With no host the target still defaults to / and the port to 80.
    addParseRow("/", "", "", 80, "/", "");
    addParseRow("http://", "", "", 80, "/", "");
    addParseRow("", "", "", 80, "/", "");
    addParseRow("server.example/http://other.example/", "", server, 80, "http://other.example/",
                server80);
    // Through a proxy the host and port are the proxy's, and the target is the whole URL as typed,
    // case kept.
    addParseRow(page, proxy, "proxy.example", 8080, page, proxyDisplay);
    addParseRow("HTTP://Server.Example/Dir/", proxy, "proxy.example", 8080,
                "HTTP://Server.Example/Dir/", proxyDisplay);
    // No slash is added to a proxied URL that has a scheme and no path.
    addParseRow("http://server.example", proxy, "proxy.example", 8080, "http://server.example",
                proxyDisplay);
    // A proxy without a port uses 80.
    addParseRow(page, "proxy.example", "proxy.example", 80, page, "proxy.example:80");
    // A proxied URL without a scheme gets a slash in front.
    addParseRow("server.example/dir/page.html", proxy, "proxy.example", 8080,
                "/server.example/dir/page.html", proxyDisplay);
    // A leading slash makes the URL direct even while a proxy is set: the slash is dropped and the
    // rest parsed as a direct URL.
    addParseRow("/server.example/dir/", proxy, server, 80, "/dir/", server80);
    addParseRow("", proxy, "proxy.example", 8080, "/", proxyDisplay);

    // Blanks only: nothing to reach directly, but the proxy still gets "/".
    addParseRow("   ", "", "", 80, "/", "", "blanks only");
    addParseRow("   ", proxy, "proxy.example", 8080, "/", proxyDisplay, "blanks only via proxy");
    // The leading "/" is looked for after trimming, and a scheme may follow it.
    addParseRow("  /http://server.example/x", proxy, server, 80, "/x", server80,
                "blanks then direct with scheme");
    addParseRow("hTtP://server.example/", "", server, 80, "/", server80);
    // http:/ with one slash is no scheme, so http becomes the host with empty port text.
    addParseRow("http:/server.example", "", "http", 0, "/server.example", "http:0");
    // Trimming from the end stops at DEL, so the control byte in front of it stays too.
    addParseRow("\t\r\n\x01server.example/x\x1f\x7f", "", server, 80, "/x\x1f\x7f",
                "server.example:80", "controls trimmed, DEL kept");
    // Code page 932 bytes are text, not controls: a leading half-width katakana and a
    // trailing double-byte character whose trail byte is "\" stay.
    addParseRow("\xb1server.example/\x83\x5c", "", "\xb1server.example", 80, "/\x83\x5c",
                "\xb1server.example:80", "cp932 bytes kept");
    addParseRow("server.example/a?b#c", "", server, 80, "/a?b#c", server80);
    addParseRow("server.example#frag", "", "server.example#frag", 80, "/",
                "server.example#frag:80");
    // Only the host part carries a port; a colon in the target does not.
    addParseRow("server.example/a:1", "", server, 80, "/a:1", server80);
    addParseRow("server.example/HTTP://Other/", "", server, 80, "HTTP://Other/", server80);
    addParseRow("server.example/http:/x", "", server, 80, "/http:/x", server80);
    addParseRow("server.example//x", "", server, 80, "//x", server80);
    // Port text length counts every byte after the first colon, blanks included.
    addParseRow("server.example:65535/", "", server, 65535, "/", "server.example:65535");
    // The port parse stops at the first non-digit: 80x gives 80, 8:9 gives 8.
    addParseRow("server.example:80x/", "", server, 80, "/", server80);
    addParseRow("server.example:8:9/", "", server, 8, "/", "server.example:8");
    // A blank and 8080 make five characters and parse past the blank; two blanks make six, too
    // many, so 80.
    addParseRow("server.example: 8080/", "", server, 8080, "/", "server.example:8080");
    addParseRow("server.example:  8080/", "", server, 80, "/", server80);
    // A tab is white space to the port parse, like a blank.
    addParseRow("server.example:\t8081", "", server, 8081, "/", "server.example:8081");
    // A sign is accepted; -0 gives 0.
    addParseRow("server.example:+81/", "", server, 81, "/", "server.example:81");
    addParseRow("server.example:-0/", "", server, 0, "/", "server.example:0");
    // A colon with nothing after it gives port 0, for a URL's host and for a proxy alike.
    addParseRow("server.example:", "", server, 0, "/", "server.example:0");
    addParseRow("server.example/x", "proxy.example:", "proxy.example", 0, "/server.example/x",
                "proxy.example:0");

    addParseRow("http://" + longHost() + longPath(), "", longHost(), 80, longPath(),
                longHost() + ":80", "long host and path");
    addParseRow("http://" + longHost() + longPath(), longProxyHost() + ":8080", longProxyHost(),
                8080, "http://" + longHost() + longPath(), longProxyHost() + ":8080",
                "long URL via long proxy");
    // The length limit is on the port text only: a 10,000-byte host still takes port 81.
    addParseRow('/' + longHost() + ":81" + longPath(), proxy, longHost(), 81, longPath(),
                longHost() + ":81", "long direct URL while a proxy is set");
    // 10,000 digits are far over the limit, so port 80 and the display h:80.
    addParseRow("h:" + QByteArray(10'000, '9') + "/", "", "h", 80, "/", "h:80", "long port text");
}

// Each row compares host, port, target and serverDisplay's text from one parseTarget call on the
// URL and proxy as given.
void TargetParseTest::parse() {
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, proxy);
    QFETCH(QByteArray, host);
    QFETCH(int, port);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, display);

    const ParsedTarget parsed = parseTarget(view(url), view(proxy));
    QCOMPARE(bytesOf(parsed.host), host);
    QCOMPARE(int(parsed.port), port);
    QCOMPARE(bytesOf(parsed.target), target);
    QCOMPARE(bytesOf(serverDisplay(parsed)), display);
}

// portFromText alone has no length limit: the many-digit rows wrap modulo 65536 instead of falling
// back to 80.
void TargetParseTest::portFromText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("port");

    // No digits at all give 0.
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("80") << QByteArray("80") << 80;
    QTest::newRow("65535") << QByteArray("65535") << 65535;
    QTest::newRow("65536 wraps") << QByteArray("65536") << 0;
    QTest::newRow("99999 wraps") << QByteArray("99999") << 34463;
    // Negative values wrap too: -65535 gives 1, and -99999 gives 131072 - 99999 = 31073.
    QTest::newRow("-1") << QByteArray("-1") << 65535;
    QTest::newRow("-65535") << QByteArray("-65535") << 1;
    QTest::newRow("-99999") << QByteArray("-99999") << 31073;
    QTest::newRow("plus") << QByteArray("+8080") << 8080;
    // At most one sign, directly in front of the digits; anything else gives 0.
    QTest::newRow("sign alone") << QByteArray("-") << 0;
    QTest::newRow("two signs") << QByteArray("+-1") << 0;
    QTest::newRow("blank after sign") << QByteArray("- 1") << 0;
    QTest::newRow("letters") << QByteArray("abc") << 0;
    QTest::newRow("digits then letters") << QByteArray("80x") << 80;
    QTest::newRow("colon stops") << QByteArray("8:9") << 8;
    // Leading white space of these six kinds is skipped; -2 then wraps to 65534.
    QTest::newRow("all white space kinds") << QByteArray(" \t\n\v\f\r-2") << 65534;
    // Any other control byte stops the parse before a digit, so 0.
    QTest::newRow("other control is no space") << QByteArray("\x01"
                                                             "5")
                                               << 0;
    // Only ASCII digits count, so a two-byte full-width digit gives 0.
    QTest::newRow("full-width digit") << QByteArray("\x82\x55") << 0;
    QTest::newRow("many digits") << QByteArray("123456789012345678901234567890") << 2770;
    // 65536 - 2770 = 62766, the wrap of the row above negated.
    QTest::newRow("many digits negated") << QByteArray("-123456789012345678901234567890") << 62766;
}

void TargetParseTest::portFromText() {
    QFETCH(QByteArray, text);
    QFETCH(int, port);
    QCOMPARE(int(::portFromText(view(text))), port);
}

void TargetParseTest::deriveProxyAddress_data() {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("address");

    QTest::newRow("scheme and slash")
        << QByteArray("http://proxy.example:8080/") << QByteArray("proxy.example:8080");
    QTest::newRow("upper-case scheme")
        << QByteArray("HTTP://proxy.example:8080") << QByteArray("proxy.example:8080");
    QTest::newRow("blanks around, path after")
        << QByteArray("  proxy.example:8080/some/path \t") << QByteArray("proxy.example:8080");
    QTest::newRow("leading slash") << QByteArray("/proxy.example:8080") << QByteArray();
    QTest::newRow("blanks then slash") << QByteArray("  /proxy.example") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("blanks only") << QByteArray("   ") << QByteArray();
    QTest::newRow("scheme only") << QByteArray("http://") << QByteArray();
    // The port is not checked here; parseTarget reads it later.
    QTest::newRow("port kept as text")
        << QByteArray("proxy.example:abc") << QByteArray("proxy.example:abc");
    QTest::newRow("scheme dropped once")
        << QByteArray("http://http://proxy.example/") << QByteArray("http:");
    QTest::newRow("long") << "  http://" + longProxyHost() + ":8080/path  "
                          << longProxyHost() + ":8080";
}

void TargetParseTest::deriveProxyAddress() {
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, address);
    QCOMPARE(bytesOf(::deriveProxyAddress(view(field))), address);
}

// Feeds deriveProxyAddress's result to parseTarget, so the field's trimming and cutting meet the
// URL parse.
void TargetParseTest::proxyFieldThroughParse_data() {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("target");

    const QByteArray page = "http://server.example/dir/page.html";
    QTest::newRow("full proxy URL") << QByteArray("http://proxy.example:8080/") << page
                                    << QByteArray("proxy.example") << 8080 << page;
    QTest::newRow("URL without scheme")
        << QByteArray("HTTP://proxy.example:8080") << QByteArray("server.example/x")
        << QByteArray("proxy.example") << 8080 << QByteArray("/server.example/x");
    QTest::newRow("proxy path dropped") << QByteArray(" proxy.example/some/path ") << page
                                        << QByteArray("proxy.example") << 80 << page;
    // An empty derived address leaves the URL parsed directly.
    QTest::newRow("slash means no proxy")
        << QByteArray("/proxy.example:8080") << page << QByteArray("server.example") << 80
        << QByteArray("/dir/page.html");
    QTest::newRow("blank field means no proxy")
        << QByteArray("  ") << page << QByteArray("server.example") << 80
        << QByteArray("/dir/page.html");
    // The proxy port follows a URL's rules: five digits wrap, six fall back to 80.
    QTest::newRow("proxy port wraps") << QByteArray("proxy.example:99999") << page
                                      << QByteArray("proxy.example") << 34463 << page;
    QTest::newRow("proxy port too long")
        << QByteArray("proxy.example:123456") << page << QByteArray("proxy.example") << 80 << page;
}

void TargetParseTest::proxyFieldThroughParse() {
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, host);
    QFETCH(int, port);
    QFETCH(QByteArray, target);

    const ParsedTarget parsed = parseTarget(view(url), ::deriveProxyAddress(view(field)));
    QCOMPARE(bytesOf(parsed.host), host);
    QCOMPARE(int(parsed.port), port);
    QCOMPARE(bytesOf(parsed.target), target);
}

QTEST_APPLESS_MAIN(TargetParseTest)
#include "target_parse_test.moc"

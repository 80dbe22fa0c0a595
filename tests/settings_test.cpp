// SPDX-License-Identifier: MIT
#include "support/ByteConversions.h"
#include "support/SampleSettings.h"
#include "window/Settings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>

#include <functional>
#include <string>

// Registers these types so they can serve as QTest table columns and be read with QFETCH.
Q_DECLARE_METATYPE(Settings)
Q_DECLARE_METATYPE(std::optional<std::int32_t>)

namespace {

// Percent-encodes every byte except letters, digits, "-._~" and the listed characters. CR, LF, NUL
// and high bytes therefore show up in a failure message; for example, "a\r\n" becomes "a%0D%0A".
QString shown(std::string_view text) {
    return QString::fromLatin1(bytesOf(text).toPercentEncoding(" :/=+-"));
}

// Prints "-" for an unset value, so unset and 0 read differently.
QString optionalText(const std::optional<std::int32_t>& value) {
    return value ? QString::number(*value) : QStringLiteral("-");
}

// Renders every field on one line, so that a QCOMPARE on two descriptions shows which field
// differs.
QString describe(const Settings& s) {
    QStringList urls;
    for (const auto& url : s.urls)
        urls << shown(url);
    return QStringLiteral("urls[%1] proxy=%2 http09=%3 left=%4 top=%5 width=%6 height=%7 "
                          "hideButtons=%8 headers=%9")
        .arg(urls.join(QLatin1Char(',')), s.proxy ? shown(*s.proxy) : QStringLiteral("-"),
             optionalText(s.http09), optionalText(s.left), optionalText(s.top),
             optionalText(s.width), optionalText(s.height),
             s.hideButtons ? QStringLiteral("yes") : QStringLiteral("no"), shown(s.extraHeaders));
}

// Starts from default Settings and applies one change. Rows therefore only list the fields that
// should differ from the defaults.
Settings with(const std::function<void(Settings&)>& change) {
    Settings s;
    change(s);
    return s;
}

Settings withUrls(std::vector<std::string> urls) {
    return with([&](Settings& s) { s.urls = std::move(urls); });
}

Settings withHeaders(std::string headers) {
    return with([&](Settings& s) { s.extraHeaders = std::move(headers); });
}

// QByteArray(const char*) stops at the first NUL, so the NUL is appended as a separate character
// between the two pieces.
QByteArray withNul(const char* before, const char* after) {
    return QByteArray(before) + '\0' + QByteArray(after);
}

// The UTF-8 byte-order mark, as an editor may write it at the start of a file.
const QByteArray byteOrderMark("\xEF\xBB\xBF");

// A new seed each run widens what the random rows explore; a failure names its seed, and
// VOSTRELLINE_SEED gives it back to replay that run.
quint32 randomSeed() {
    bool given = false;
    // toUInt sets given to false on text that is not a number, and an unset variable also yields
    // false.
    const quint32 seed = qEnvironmentVariable("VOSTRELLINE_SEED").toUInt(&given);
    // Zero is not accepted as a seed, because 0 marks the non-random rows in hostileFiles.
    if (given && seed != 0)
        return seed;
    // bounded(1, 0xFFFFFFFF) yields values from 1 to 0xFFFFFFFE, so a random seed is never 0.
    return QRandomGenerator::global()->bounded(1u, 0xFFFFFFFFu);
}

// Shared by the tables with a "file" and an "expected" column.
void verifyParsedAsExpected() {
    // QFETCH reads the current row, so this must be called from a test function whose table has
    // "file" and "expected" columns.
    QFETCH(QByteArray, file);
    QFETCH(Settings, expected);
    const Settings actual = parseSettings(view(file));
    QCOMPARE(describe(actual), describe(expected));
    // The equality check also covers any field that describe does not print.
    QVERIFY(actual == expected);
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void settingsPath_data();
    void settingsPath();
    void numbers_data();
    void numbers();
    void urlNormalisation_data();
    void urlNormalisation();
    void keyRules_data();
    void keyRules();
    void values_data();
    void values();
    void fileStructure_data();
    void fileStructure();
    void hostileFiles_data();
    void hostileFiles();
};

// Only the extension of the last path component is replaced with ".ini", and ".ini" is appended
// when there is none. Both '/' and '\' end a component.
void SettingsTest::settingsPath_data() {
    QTest::addColumn<QByteArray>("executable");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("no extension") << QByteArray("/usr/bin/vostrelline")
                                  << QByteArray("/usr/bin/vostrelline.ini");
    QTest::newRow("dot in a directory only")
        << QByteArray("/a/dir.x/prog") << QByteArray("/a/dir.x/prog.ini");
    QTest::newRow("extension replaced") << QByteArray("/a/prog.exe") << QByteArray("/a/prog.ini");
    // Only the text after the last dot is replaced: prog.tar.gz becomes prog.tar.ini.
    QTest::newRow("only the last extension")
        << QByteArray("/a/prog.tar.gz") << QByteArray("/a/prog.tar.ini");
    // A trailing dot is replaced together with its empty extension, giving "prog.ini" rather than
    // "prog..ini".
    QTest::newRow("trailing dot") << QByteArray("/a/prog.") << QByteArray("/a/prog.ini");
    QTest::newRow("backslash path")
        << QByteArray("C:\\tools\\reqtool.exe") << QByteArray("C:\\tools\\reqtool.ini");
    QTest::newRow("dot in a backslash directory")
        << QByteArray("C:\\dir.x\\reqtool") << QByteArray("C:\\dir.x\\reqtool.ini");
    // A colon after the dot ends the search for an extension, as a separator does. "a.b:c"
    // therefore becomes "a.b:c.ini" and not "a.ini".
    QTest::newRow("colon after the dot") << QByteArray("a.b:c") << QByteArray("a.b:c.ini");
    QTest::newRow("multi-byte file name") << QByteArray("/opt/\xE8\xA9\xA6/\xE8\xA9\xA6.bin")
                                          << QByteArray("/opt/\xE8\xA9\xA6/\xE8\xA9\xA6.ini");
}

void SettingsTest::settingsPath() {
    QFETCH(QByteArray, executable);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytesOf(settingsPathFor(view(executable))), expected);
}

// A number is at most one sign followed by decimal digits only, and it must fit in 32 bits.
// Blanks, fractions, hex and any trailing text are rejected.
void SettingsTest::numbers_data() {
    using N = std::optional<std::int32_t>;
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<N>("expected");
    QTest::newRow("zero") << QByteArray("0") << N{0};
    QTest::newRow("plus sign") << QByteArray("+42") << N{42};
    QTest::newRow("minus sign") << QByteArray("-42") << N{-42};
    QTest::newRow("minus zero") << QByteArray("-0") << N{0};
    // The number of digits alone is not limited: leading zeros do not count against the range.
    QTest::newRow("leading zeros") << QByteArray("0000000000000000000000012") << N{12};
    QTest::newRow("largest") << QByteArray("2147483647") << N{2147483647};
    // The value is written as -2147483647 - 1 because the literal 2147483648 does not fit in an
    // int.
    QTest::newRow("smallest") << QByteArray("-2147483648") << N{-2147483647 - 1};
    QTest::newRow("one above largest") << QByteArray("2147483648") << N{};
    QTest::newRow("one below smallest") << QByteArray("-2147483649") << N{};
    // 4294967297 would become 1 if cut to 32 bits. Rejecting it shows that overflow is detected
    // rather than wrapped.
    QTest::newRow("wraps to a small value in 32 bits") << QByteArray("4294967297") << N{};
    QTest::newRow("far too long") << QByteArray(1000, '9') << N{};
    QTest::newRow("empty") << QByteArray() << N{};
    QTest::newRow("sign only") << QByteArray("-") << N{};
    QTest::newRow("two signs") << QByteArray("--1") << N{};
    QTest::newRow("plus then minus") << QByteArray("+-1") << N{};
    QTest::newRow("plus sign only") << QByteArray("+") << N{};
    QTest::newRow("leading blank") << QByteArray(" 1") << N{};
    QTest::newRow("trailing letter") << QByteArray("12px") << N{};
    QTest::newRow("fraction") << QByteArray("1.5") << N{};
    QTest::newRow("hexadecimal") << QByteArray("0x10") << N{};
    QTest::newRow("inner blank") << QByteArray("1 2") << N{};
    // Bytes above 0x7F are never taken as digits.
    QTest::newRow("full-width digit") << QByteArray("\x82\x4F") << N{};
}

void SettingsTest::numbers() {
    QFETCH(QByteArray, text);
    QFETCH(std::optional<std::int32_t>, expected);
    // Compares the printed forms, so a failure shows both values, with "-" for unset.
    QCOMPARE(optionalText(parseSettingsNumber(view(text))), optionalText(expected));
}

void SettingsTest::urlNormalisation_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("host and path")
        << QByteArray("url=server1/a.html") << QByteArray("http://server1/a.html");
    QTest::newRow("prefix present")
        << QByteArray("url=http://server1/") << QByteArray("http://server1/");
    QTest::newRow("prefix test respects case")
        << QByteArray("url=HTTP://server1/") << QByteArray("http://HTTP://server1/");
    QTest::newRow("direct marker") << QByteArray("url=/server1/") << QByteArray("/http://server1/");
    QTest::newRow("direct marker with prefix")
        << QByteArray("url=/http://server1/") << QByteArray("/http://server1/");
    QTest::newRow("empty value") << QByteArray("url=") << QByteArray("http://");
    QTest::newRow("marker only") << QByteArray("url=/") << QByteArray("/http://");
    // Trimming removes space, tab and control bytes such as 0x01 and 0x1F at both ends.
    QTest::newRow("trimmed at both ends")
        << QByteArray("url= \t\x01server1/ \t\x1F") << QByteArray("http://server1/");
    QTest::newRow("marker after leading blanks")
        << QByteArray("url=  /server1/") << QByteArray("/http://server1/");
    QTest::newRow("inner blanks kept") << QByteArray("url=a b") << QByteArray("http://a b");
    // Only the first '=' splits key from value.
    QTest::newRow("second equals sign is value")
        << QByteArray("url=a?b=c") << QByteArray("http://a?b=c");
    QTest::newRow("double-byte text untouched") << QByteArray("url=\x83\x5C\x83\x74\x83\x67/")
                                                << QByteArray("http://\x83\x5C\x83\x74\x83\x67/");
}

void SettingsTest::urlNormalisation() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, entry);
    const Settings settings = parseSettings(view(line));
    QCOMPARE(settings.urls.size(), std::size_t{1});
    QCOMPARE(bytesOf(settings.urls.front()), entry);
}

// A key is matched without regard to case. It must start the line, match the whole known name and
// be followed directly by '='. Any other line is ignored.
void SettingsTest::keyRules_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Settings>("expected");
    QTest::newRow("upper-case key") << QByteArray("URL=a") << withUrls({"http://a"});
    QTest::newRow("mixed-case keys")
        << QByteArray("Url=a\nPROXY=p:1\nHttp09=3\nLeFt=1\nTOP=2\nWidth=3\nHEIGHT=4\nButton=0\n"
                      "HEADER=H: 1")
        << with([](Settings& s) {
               s.urls = {"http://a"};
               s.proxy = "p:1";
               s.http09 = 3;
               s.left = 1;
               s.top = 2;
               s.width = 3;
               s.height = 4;
               s.hideButtons = true;
               // Each header value gets CRLF appended, and "button=0" sets hideButtons.
               s.extraHeaders = "H: 1\r\n";
           });
    QTest::newRow("blank before key") << QByteArray(" url=a\n\twidth=9") << Settings{};
    QTest::newRow("blank between key and equals") << QByteArray("url =a\nwidth =9") << Settings{};
    QTest::newRow("longer or shorter key")
        << QByteArray("urls=a\nur=b\nwidths=9\nhead=x") << Settings{};
    QTest::newRow("no equals sign") << QByteArray("url\nwidth 640\n\n") << Settings{};
    // With an empty key, the line is ignored; it is not read as "url=a".
    QTest::newRow("empty key") << QByteArray("=url=a") << Settings{};
    QTest::newRow("key with a double-byte character")
        << QByteArray("\x82\x75rl=a\nu\x82\x92l=b") << Settings{};
    // There is no section or comment syntax. "[Vostrelline]" has no '=', and ";url" and "#url" are
    // unknown keys.
    QTest::newRow("sections and comments are just lines")
        << QByteArray("[Vostrelline]\n;url=a\n#url=b\nurl=c") << withUrls({"http://c"});
}

void SettingsTest::keyRules() {
    verifyParsedAsExpected();
}

void SettingsTest::values_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Settings>("expected");

    QTest::newRow("proxy trimmed") << QByteArray("proxy= \tproxyhost:8080 \x01")
                                   << with([](Settings& s) { s.proxy = "proxyhost:8080"; });
    // An empty proxy, even after trimming, leaves proxy unset and never empty.
    QTest::newRow("proxy empty") << QByteArray("proxy=") << Settings{};
    QTest::newRow("proxy blanks only") << QByteArray("proxy= \t ") << Settings{};

    QTest::newRow("http09 number")
        << QByteArray("http09=5") << with([](Settings& s) { s.http09 = 5; });
    // A value of 0 is stored as 0, which stays distinct from unset.
    QTest::newRow("http09 zero") << QByteArray("http09=0")
                                 << with([](Settings& s) { s.http09 = 0; });
    QTest::newRow("http09 negative trimmed")
        << QByteArray("http09= -4 ") << with([](Settings& s) { s.http09 = -4; });
    QTest::newRow("http09 not a number") << QByteArray("http09=yes") << Settings{};
    QTest::newRow("http09 out of range") << QByteArray("http09=2147483648") << Settings{};
    QTest::newRow("http09 empty") << QByteArray("http09=") << Settings{};
    QTest::newRow("http09 zero with proxy")
        << QByteArray("proxy=p:8080\nhttp09=0") << with([](Settings& s) {
               s.proxy = "p:8080";
               s.http09 = 0;
           });

    QTest::newRow("left and top") << QByteArray("left=-20\ntop= 30 ") << with([](Settings& s) {
        s.left = -20;
        s.top = 30;
    });
    // Empty left and top values leave both unset.
    QTest::newRow("left empty keeps centring") << QByteArray("left=\ntop= ") << Settings{};
    // A non-number left or top becomes 0, whereas an empty value leaves it unset.
    QTest::newRow("left and top not numbers")
        << QByteArray("left=abc\ntop=1.5") << with([](Settings& s) {
               s.left = 0;
               s.top = 0;
           });
    QTest::newRow("width and height")
        << QByteArray("width=640\nheight=480") << with([](Settings& s) {
               s.width = 640;
               s.height = 480;
           });
    // A non-number width becomes 520, and an out-of-range height becomes 1.
    QTest::newRow("width and height not numbers")
        << QByteArray("width=wide\nheight=9999999999") << with([](Settings& s) {
               s.width = 520;
               s.height = 1;
           });

    // Only a value that parses to 0 hides the buttons. "-00" parses to 0, while words and 1 do
    // not.
    QTest::newRow("button 0") << QByteArray("button=0")
                              << with([](Settings& s) { s.hideButtons = true; });
    QTest::newRow("button 0 written differently")
        << QByteArray("button= -00 ") << with([](Settings& s) { s.hideButtons = true; });
    QTest::newRow("button 1") << QByteArray("button=1") << Settings{};
    QTest::newRow("button empty") << QByteArray("button=") << Settings{};
    QTest::newRow("button a word") << QByteArray("button=off") << Settings{};

    // Header values are trimmed only at the front. Trailing blanks stay before the appended CRLF.
    QTest::newRow("header trailing blanks kept") << QByteArray("header= \t\x01User-Agent: test \t")
                                                 << withHeaders("User-Agent: test \t\r\n");
    // An empty header still adds a bare CRLF, which is an empty line in the request head.
    QTest::newRow("header empty value adds an empty line")
        << QByteArray("header=A: 1\nheader=\nheader=B: 2") << withHeaders("A: 1\r\n\r\nB: 2\r\n");
    QTest::newRow("header blanks only") << QByteArray("header=   ") << withHeaders("\r\n");
    QTest::newRow("header value with equals sign")
        << QByteArray("header=Cookie: a=b") << withHeaders("Cookie: a=b\r\n");
}

void SettingsTest::values() {
    verifyParsedAsExpected();
}

void SettingsTest::fileStructure_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Settings>("expected");

    // Empty input yields default Settings.
    QTest::newRow("no file content") << QByteArray() << Settings{};
    QTest::newRow("sample file") << QByteArray(SampleSettingsFile) << with([](Settings& s) {
        s.urls = {"http://server1/", "/http://intranet/index.html"};
        s.proxy = "proxyhost:8080";
        s.width = 640;
        s.height = 480;
        s.hideButtons = true;
        s.extraHeaders = "User-Agent: test\r\nAccept: text/plain\r\n";
    });

    // The window inserts each at the top and skips ones it holds already, letter case
    // ignored; it needs every one, in file order, to do that.
    QTest::newRow("urls all kept in file order")
        << QByteArray("url=a\nurl=b\nurl=c\nurl=A")
        << withUrls({"http://a", "http://b", "http://c", "http://A"});
    QTest::newRow("headers in file order between other lines")
        << QByteArray("header=A: 1\nwidth=9\nheader=B: 2\nurl=x\nheader=C: 3")
        << with([](Settings& s) {
               s.width = 9;
               s.urls = {"http://x"};
               s.extraHeaders = "A: 1\r\nB: 2\r\nC: 3\r\n";
           });
    // For scalar keys the first occurrence wins, while url and header lines accumulate.
    QTest::newRow("first occurrence counts")
        << QByteArray("proxy=p1:1\nproxy=p2:2\nhttp09=7\nhttp09=8\nleft=1\nleft=2\ntop=3\ntop=4\n"
                      "width=5\nwidth=6\nheight=7\nheight=8\nbutton=0\nbutton=1")
        << with([](Settings& s) {
               s.proxy = "p1:1";
               s.http09 = 7;
               s.left = 1;
               s.top = 3;
               s.width = 5;
               s.height = 7;
               s.hideButtons = true;
           });
    // An empty first occurrence still wins, so the later values are ignored and the fields stay
    // unset or default.
    QTest::newRow("an empty first occurrence still counts")
        << QByteArray("proxy=\nproxy=p:1\nhttp09=\nhttp09=1\nleft=\nleft=5\nbutton=\nbutton=0")
        << Settings{};
    // A bad first value also wins. http09 stays unset, width takes 520 as in values, and the
    // buttons stay shown.
    QTest::newRow("a not-a-number first occurrence still counts")
        << QByteArray("http09=x\nhttp09=1\nwidth=x\nwidth=800\nbutton=x\nbutton=0")
        << with([](Settings& s) { s.width = 520; });
    // CR, LF and CRLF each end a line. "\n\r" ends two lines with an empty one between them, which
    // adds nothing.
    QTest::newRow("mixed line ends")
        << QByteArray("url=a\rurl=b\nurl=c\r\nurl=d\n\rurl=e")
        << withUrls({"http://a", "http://b", "http://c", "http://d", "http://e"});
    // The first NUL ends all input, so "width=6" is cut to 6 and nothing after the NUL counts.
    QTest::newRow("text after NUL ignored")
        << withNul("url=a\nwidth=6", "40\nurl=b\nheader=X: 1") << with([](Settings& s) {
               s.urls = {"http://a"};
               s.width = 6;
           });
    QTest::newRow("NUL first") << withNul("", "url=a\nwidth=640") << Settings{};
    QTest::newRow("NUL inside a value cuts it")
        << withNul("proxy=host", ":8080") << with([](Settings& s) { s.proxy = "host"; });
    // The mark stays part of the first key, so the first line matches no key and is skipped.
    QTest::newRow("byte-order mark spoils the first line")
        << byteOrderMark + QByteArray("url=a\r\nurl=b\r\n") << withUrls({"http://b"});
    // Because of this, the second width line is the first to count.
    QTest::newRow("byte-order mark hides a first-occurrence key")
        << byteOrderMark + QByteArray("width=800\r\nwidth=640")
        << with([](Settings& s) { s.width = 640; });
}

void SettingsTest::fileStructure() {
    verifyParsedAsExpected();
}

void SettingsTest::hostileFiles_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<quint32>("seed"); // of the random rows; 0 for the others
    // Eight MiB per input, large enough for quadratic work to show in the time limit.
    constexpr qsizetype size = 8 * 1024 * 1024;

    const quint32 seed = randomSeed();
    QRandomGenerator random(seed);
    QByteArray noise(size, Qt::Uninitialized);
    for (auto& byte : noise)
        byte = char(1 + random.bounded(255)); // no NUL, so the whole file is read
    QTest::newRow("random bytes") << noise << seed;

    // Random pieces that make the parser take every path, over and over.
    const QList<QByteArray> pieces{"url=", "URL=/",  "header=", "proxy=",  "http09=", "left=",
                                   "top=", "width=", "height=", "button=", "=",       "\r",
                                   "\n",   "\r\n",   " ",       "\t",      "-",       "0",
                                   "9",    "/",      "http://", "\x83\x5C"};
    QByteArray mix;
    mix.reserve(size + 16);
    // The loop can overshoot by up to one piece of at most 7 bytes, which the reserve of size + 16
    // covers.
    while (mix.size() < size)
        mix += pieces.at(random.bounded(pieces.size()));
    QTest::newRow("random settings fragments") << mix << seed;

    QTest::newRow("one endless line") << QByteArray("url=") + QByteArray(size, 'a') << quint32{0};
    QTest::newRow("endless number") << QByteArray("width=") + QByteArray(size, '7') << quint32{0};
    QTest::newRow("only line breaks") << QByteArray(size, '\n') << quint32{0};
    QTest::newRow("only equals signs") << QByteArray(size, '=') << quint32{0};
    // "header=X\n" is 9 bytes, so size / 9 repetitions fill about 8 MiB with roughly 932,000
    // headers.
    QTest::newRow("many header lines") << QByteArray("header=X\n").repeated(size / 9) << quint32{0};
}

void SettingsTest::hostileFiles() {
    QFETCH(QByteArray, file);
    QFETCH(quint32, seed);
    // The guard runs on every return, including the early return of a failed QVERIFY, so a failing
    // random row always prints its seed.
    const auto reportSeed = qScopeGuard([seed] {
        if (seed != 0 && QTest::currentTestFailed())
            qWarning("random seed %u (set VOSTRELLINE_SEED to replay it)", seed);
    });
    QElapsedTimer timer;
    timer.start();
    const Settings settings = parseSettings(view(file));
    const auto elapsed = timer.elapsed();
    // Linear work on 8 MB takes well under a second even with sanitizers.
    QVERIFY2(elapsed < 20000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));

    // These checks hold for any input: urls carry the prefix, headers end in CRLF and contain no
    // NUL, and a set proxy is never empty.
    for (const auto& url : settings.urls)
        QVERIFY(url.starts_with("http://") || url.starts_with("/http://"));
    QVERIFY(settings.extraHeaders.empty() || settings.extraHeaders.ends_with("\r\n"));
    QVERIFY(settings.extraHeaders.find('\0') == std::string::npos);
    QVERIFY(!settings.proxy || !settings.proxy->empty());
}

// Runs with a non-GUI application object.
QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"

// SPDX-License-Identifier: MIT
#include "request/HistoryEntry.h"
#include "support/ByteConversions.h"

#include <QTest>

class HistoryEntryTest : public QObject {
    Q_OBJECT

private slots:
    void entry_data();
    void entry();
};

void HistoryEntryTest::entry_data() {
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("entry");

    QTest::newRow("no scheme") << QByteArray("server1/a.html")
                               << QByteArray("http://server1/a.html");
    QTest::newRow("scheme") << QByteArray("http://server1/") << QByteArray("http://server1/");
    // Letter case counts here, unlike in the target parse.
    QTest::newRow("upper-case scheme")
        << QByteArray("HTTP://server1/") << QByteArray("http://HTTP://server1/");
    // A leading slash stays first, and the scheme goes in after it.
    QTest::newRow("direct, no scheme") << QByteArray("/server1/") << QByteArray("/http://server1/");
    QTest::newRow("direct, scheme")
        << QByteArray("/http://server1/") << QByteArray("/http://server1/");
    // Empty input still gets the scheme, so no entry comes out empty.
    QTest::newRow("empty") << QByteArray() << QByteArray("http://");
    QTest::newRow("slash alone") << QByteArray("/") << QByteArray("/http://");
    // A long URL is kept whole, with nothing cut.
    QTest::newRow("long") << QByteArray(10'000, 'h') << "http://" + QByteArray(10'000, 'h');
}

void HistoryEntryTest::entry() {
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, entry);
    // The URL goes in as a view, and the result is turned back into a QByteArray to compare with
    // the row's entry.
    QCOMPARE(bytesOf(historyEntry(view(url))), entry);
}

QTEST_APPLESS_MAIN(HistoryEntryTest)
#include "history_entry_test.moc"

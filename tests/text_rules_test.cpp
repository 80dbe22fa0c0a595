// SPDX-License-Identifier: MIT
#include "request/TextRules.h"
#include "support/ByteConversions.h"

#include <QTest>

class TextRulesTest : public QObject {
    Q_OBJECT

private slots:
    void trimming_data();
    void trimming();
    void asciiLower();
};

void TextRulesTest::trimming_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("trimmed");
    QTest::addColumn<QByteArray>("leadingTrimmed");

    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("controls only")
        << QByteArray("\0\x01 \x1f\x20", 5) << QByteArray() << QByteArray();
    QTest::newRow("zero bytes around")
        << QByteArray("\0a b\0", 5) << QByteArray("a b") << QByteArray("a b\0", 4);
    QTest::newRow("inner controls stay")
        << QByteArray(" a\tb ") << QByteArray("a\tb") << QByteArray("a\tb ");
    QTest::newRow("DEL stays") << QByteArray("\x7f") << QByteArray("\x7f") << QByteArray("\x7f");
    QTest::newRow("cp932 bytes stay") << QByteArray(" \xb1\x81\x40 ") << QByteArray("\xb1\x81\x40")
                                      << QByteArray("\xb1\x81\x40 ");
    QTest::newRow("high byte alone")
        << QByteArray("\xa0") << QByteArray("\xa0") << QByteArray("\xa0");
}

void TextRulesTest::trimming() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, trimmed);
    QFETCH(QByteArray, leadingTrimmed);
    QCOMPARE(bytesOf(::trimControls(view(text))), trimmed);
    QCOMPARE(bytesOf(::trimLeadingControls(view(text))), leadingTrimmed);
}

void TextRulesTest::asciiLower() {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        const char expected = byte >= 'A' && byte <= 'Z' ? char(byte + ('a' - 'A')) : c;
        QCOMPARE(::asciiLower(c), expected);
    }
}

QTEST_GUILESS_MAIN(TextRulesTest)
#include "text_rules_test.moc"

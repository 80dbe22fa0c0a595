// SPDX-License-Identifier: MIT
#include "request/TextRules.h"
#include "support/ByteConversions.h"

#include <QTest>

// Checks the byte rules used on request text: trimming of control bytes, ASCII-only lower-casing,
// and case folding that reads double-byte pairs as one character.
class TextRulesTest : public QObject {
    Q_OBJECT

private slots:
    void trimming_data();
    void trimming();
    void asciiLower();
    void letterCase_data();
    void letterCase();
};

// From these rows, the bytes 0x00 through 0x20 (space included) are trimmed; DEL and every byte
// above 0x7F stay, and so do controls between other bytes.
void TextRulesTest::trimming_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("trimmed");
    QTest::addColumn<QByteArray>("leadingTrimmed");

    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("controls only")
        << QByteArray("\0\x01 \x1f\x20", 5) << QByteArray() << QByteArray();
    // trimLeadingControls strips only the front, so the trailing zero byte survives in the third
    // column; the explicit length keeps both NULs.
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

// All 256 values are tried, so negative chars are covered too: only 'A' through 'Z' change, by
// adding 'a' - 'A' (32). For example 'Q' (81) becomes 'q' (113), and 0xC1 is left as it is.
void TextRulesTest::asciiLower() {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        const char expected = byte >= 'A' && byte <= 'Z' ? char(byte + ('a' - 'A')) : c;
        QCOMPARE(::asciiLower(c), expected);
    }
}

// The rows show that a lead byte and the byte after it are folded as one character. A second byte
// that equals an ASCII capital's code is therefore never lowered, while bytes outside pairs follow
// asciiLower.
void TextRulesTest::letterCase_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("folded");

    QTest::newRow("ASCII") << QByteArray("HTTP://Server/A-Z") << QByteArray("http://server/a-z");
    // Ａ Ｚ ａ ｚ
    QTest::newRow("full-width Latin") << QByteArray("\x82\x60\x82\x79\x82\x81\x82\x9a")
                                      << QByteArray("\x82\x81\x82\x9a\x82\x81\x82\x9a");
    // Α Ω α ω
    QTest::newRow("Greek") << QByteArray("\x83\x9f\x83\xb6\x83\xbf\x83\xd6")
                           << QByteArray("\x83\xbf\x83\xd6\x83\xbf\x83\xd6");
    // А Ё Н О Я: the small letters skip 0x7F between н and о.
    QTest::newRow("Cyrillic") << QByteArray("\x84\x40\x84\x46\x84\x4e\x84\x4f\x84\x60")
                              << QByteArray("\x84\x70\x84\x76\x84\x7e\x84\x80\x84\x91");
    // ア and ツ differ only in a second byte that is the code of "A" or "c".
    QTest::newRow("second byte is no letter")
        << QByteArray("\x83\x41\x83\x63") << QByteArray("\x83\x41\x83\x63");
    // After the last capital of a row: other characters.
    QTest::newRow("beyond the capitals")
        << QByteArray("\x82\x7a\x83\xb7\x84\x61") << QByteArray("\x82\x7a\x83\xb7\x84\x61");
    // 0xB1 stands alone rather than opening a pair, so the 'Z' after it is read afresh and
    // lowered.
    QTest::newRow("half-width katakana") << QByteArray("\xb1Z") << QByteArray("\xb1z");
    // A first byte without its second is a character of its own; what follows is read anew.
    QTest::newRow("first byte before a blank") << QByteArray("\x82 A") << QByteArray("\x82 a");
    // A lead byte as the last byte is kept unchanged, and the earlier 'A' is still folded.
    QTest::newRow("first byte at the end") << QByteArray("A\x82") << QByteArray("a\x82");
    // The first 0x82 takes the second as its partner, leaving 0x60 alone; it is no ASCII capital,
    // so nothing changes. Read as 0x82 0x60, it would have folded as in the full-width row.
    QTest::newRow("two first bytes pair up")
        << QByteArray("\x82\x82\x60") << QByteArray("\x82\x82\x60");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Folding carries on past a zero byte: both capitals around it are lowered.
    QTest::newRow("zero byte kept") << QByteArray("A\0B", 3) << QByteArray("a\0b", 3);
}

void TextRulesTest::letterCase() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, folded);
    QCOMPARE(bytesOf(foldLetterCase(view(text))), folded);
}

QTEST_GUILESS_MAIN(TextRulesTest)
#include "text_rules_test.moc"

// SPDX-License-Identifier: MIT
#include "support/ByteConversions.h"
#include "window/TextLines.h"

#include <QList>
#include <QTest>

// Each row pairs raw bytes with the lines splitLines must return, with break bytes removed;
// QList<QByteArray> needs no extra metatype declaration for the columns.
class TextLinesTest : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
};

void TextLinesTest::lines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("expected");
    using L = QList<QByteArray>;
    // An empty text gives no lines at all, while a lone "\r\n" gives one empty line; a break at
    // the very end adds no empty line after it.
    QTest::newRow("empty text") << QByteArray() << L{};
    QTest::newRow("one line, no terminator") << QByteArray("a=1") << L{"a=1"};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << L{"a", "b"};
    QTest::newRow("lone CR") << QByteArray("a\rb") << L{"a", "b"};
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << L{"a", "b"};
    // LF then CR counts as two breaks, unlike CR then LF, so the line between them comes out
    // empty.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << L{"a", "", "b"};
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << L{"a", "", "b"};
    QTest::newRow("blank lines kept") << QByteArray("\r\n\r\nx") << L{"", "", "x"};
    QTest::newRow("break alone") << QByteArray("\r\n") << L{""};
    // The length argument is needed because the literal holds NULs that would otherwise end it
    // early.
    QTest::newRow("NUL is an ordinary byte")
        << QByteArray("a\0b\n\0", 5) << L{QByteArray("a\0b", 3), QByteArray("\0", 1)};
    QTest::newRow("bytes kept as they are")
        << QByteArray("\xEF\xBB\xBFk=\x83\x5C\t \x7F") << L{"\xEF\xBB\xBFk=\x83\x5C\t \x7F"};
}

void TextLinesTest::lines() {
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, expected);
    QList<QByteArray> actual;
    // Each returned view is copied into a QByteArray so the whole list compares with QCOMPARE.
    for (const auto& line : splitLines(view(text)))
        actual << bytesOf(line);
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(TextLinesTest)
#include "text_lines_test.moc"

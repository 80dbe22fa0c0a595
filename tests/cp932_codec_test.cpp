// SPDX-License-Identifier: MIT
#include "support/ByteConversions.h"
#include "window/toolkit/Cp932Codec.h"

#include <QByteArray>
#include <QString>
#include <QTest>

#include <random>
#include <vector>

namespace {

// Turns a hex literal from the tables into raw bytes, so rows can state exact byte sequences,
// including zero and high bytes.
QByteArray fromHex(const char* hex) {
    return QByteArray::fromHex(hex);
}

// Copies the QByteArray into a ByteText with an explicit size, so zero bytes inside the data are
// kept instead of ending the text.
ByteText toBytes(const QByteArray& bytes) {
    return ByteText(bytes.constData(), bytes.size());
}

// Prints the failing input as space-separated hex, so a bad random input can be copied straight
// into a fixed row of knownTextBothWays_data.
QString roundTripFailure(const ByteText& bytes) {
    return QStringLiteral("no round trip for %1")
        .arg(QString::fromLatin1(bytesOf(bytes).toHex(' ')));
}

// The unit the decoder gives a byte that has no character of its own: RawByteBase plus the byte.
// For example, 0x80 becomes RawByteBase + 0x80, so all 256 bytes get distinct units that encode
// can map back.
QString placeholder(unsigned byte) {
    return QString(QChar(static_cast<char16_t>(cp932::RawByteBase + byte)));
}

// Lead bytes, the trail bytes they take and the bytes that are raw on their own: the
// places where a byte-by-byte decoder can lose or invent bytes.
const std::vector<unsigned char> trickyBytes = {
    0x00, 0x3F, 0x40, 0x5C, 0x7E, 0x7F, 0x80, 0x81, 0x87, 0x9F, 0xA0, 0xA1, 0xDF,
    0xE0, 0xEA, 0xEB, 0xED, 0xEE, 0xEF, 0xF0, 0xF9, 0xFA, 0xFC, 0xFD, 0xFE, 0xFF};

// Shapes of random input; the data rows of randomBytesRoundTrip carry them as ints and cast them
// back.
enum class Profile { Uniform, LeadBytes, ZeroBytes, Extensions, Tricky };

// Produces exactly length bytes. Each profile replaces the uniform byte with a biased one on part
// of the rolls; on the other rolls the byte stays arbitrary, so every profile still mixes in
// ordinary data.
ByteText randomBytes(std::mt19937& random, Profile profile, std::size_t length) {
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<std::size_t> tricky(0, trickyBytes.size() - 1);
    const unsigned char extensionLeads[] = {0x87, 0xED, 0xEE, 0xFA, 0xFB, 0xFC, 0xF0, 0xF9};
    std::uniform_int_distribution<std::size_t> extension(0, sizeof extensionLeads - 1);
    ByteText bytes;
    bytes.reserve(length);
    while (bytes.size() < length) {
        const int roll = percent(random);
        unsigned char byte = static_cast<unsigned char>(anyByte(random));
        switch (profile) {
        case Profile::Uniform:
            break;
        case Profile::LeadBytes:
            if (roll < 60) {
                // Rolls 0 to 29 give 0x81 to 0x9E, and rolls 30 to 59 give 0xE0 up to 0xFD. For
                // example, roll 45 gives 0xEF, so about 60 percent of bytes sit in or next to the
                // lead ranges.
                byte = static_cast<unsigned char>(roll < 30 ? 0x81 + roll : 0xE0 + roll - 30);
            }
            break;
        case Profile::ZeroBytes:
            // About 40 percent zero bytes, so NUL must neither end the text nor pair up with a
            // lead before it.
            if (roll < 40) {
                byte = 0;
            }
            break;
        case Profile::Extensions:
            // Half the bytes come from extensionLeads, drawn evenly among its eight entries; the
            // other half stay uniform, so these leads meet many different trails.
            if (roll < 50) {
                byte = extensionLeads[extension(random)];
            }
            break;
        case Profile::Tricky:
            // Every byte comes from trickyBytes; the roll is drawn but not used in this profile.
            byte = trickyBytes[tricky(random)];
            break;
        }
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

// The test's own copy of the lead ranges, 0x81 to 0x9F and 0xE0 to 0xFC. The pair loops use it so
// they do not depend on the codec's isLeadByte, which leadBytes checks separately.
bool isLeadByte(unsigned byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Trails run from 0x40 to 0xFC without 0x7F. For example, 0x5C counts as a trail, which the "trail
// byte is a backslash" row relies on.
bool isTrailByte(unsigned byte) {
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

ByteText pairOf(unsigned lead, unsigned trail) {
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

QString hexOf(const ByteText& bytes) {
    return QString::fromLatin1(bytesOf(bytes).toHex(' '));
}

// True for exactly the 256 units that placeholder() can return.
bool isPlaceholder(QChar ch) {
    return ch.unicode() >= cp932::RawByteBase && ch.unicode() < cp932::RawByteBase + 256;
}

// U+FE00 to U+FE0F, the range that counts as a duplicate's mark in the checks below.
bool isVariationSelector(QChar ch) {
    return ch.unicode() >= 0xFE00 && ch.unicode() <= 0xFE0F;
}

// What a user sees as a character: printable, or a user-defined character of the private area.
bool isVisibleCharacter(QChar ch) {
    // Excludes placeholders, surrogates and marks, so a pair that decodes to a raw byte, half a
    // character or a bare mark fails the one-character check.
    return !isPlaceholder(ch) && !ch.isSurrogate() && !isVariationSelector(ch) &&
           (ch.isPrint() || ch.category() == QChar::Other_PrivateUse);
}

// The invisible mark the decoder puts after the character of a duplicate pair.
QString markOf(const char* pairHex) {
    // Decodes a duplicate pair and drops its first unit, leaving only the mark. For example,
    // markOf("ED40") is the second unit of what ED 40 decodes to.
    return cp932::decode(toBytes(fromHex(pairHex))).mid(1);
}

// Checks unit by unit, so both a lone half and a complete surrogate pair count.
bool hasSurrogate(const QString& text) {
    for (const QChar ch : text) {
        if (ch.isSurrogate()) {
            return true;
        }
    }
    return false;
}

} // namespace

// Each _data slot fills the table that the test slot of the same name reads through QFETCH.
class Cp932CodecTest : public QObject {
    Q_OBJECT

private slots:
    void knownTextBothWays_data();
    void knownTextBothWays();
    void encodeOnly_data();
    void encodeOnly();
    void everyAssignedPairShowsAsOneCharacter();
    void duplicatePairsShowAndSaveAsTheirBytes_data();
    void duplicatePairsShowAndSaveAsTheirBytes();
    void everyFormOfOneCharacterKeepsItsBytes();
    void textAfterAnyPairIsUntouched();
    void randomBytesRoundTrip_data();
    void randomBytesRoundTrip();
    void viewAndPlainTextDropMarksAndPlaceholders_data();
    void viewAndPlainTextDropMarksAndPlaceholders();
    void everyShortByteStringRoundTrips();
    void everyEncodableCharacterDecodesBack();
    void placeholdersEncodeToTheirByte();
    void largeInputRoundTrips();
    void leadBytes();
};

// Rows that must hold both ways: decoding the bytes gives the text, and encoding the text gives
// the same bytes back.
void Cp932CodecTest::knownTextBothWays_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii request line")
        << QStringLiteral("GET /index.html HTTP/1.0") << QByteArray("GET /index.html HTTP/1.0");
    QTest::newRow("backslash and tilde stay ascii")
        << QStringLiteral("C:\\~user") << QByteArray("C:\\~user");
    QTest::newRow("control characters")
        << QStringLiteral("\t\r\n\x1b\x7f") << QByteArray("\t\r\n\x1b\x7f");
    QTest::newRow("full width") << QStringLiteral(u"日本語のテキスト")
                                << fromHex("93FA967B8CEA82CC8365834C83588367");
    QTest::newRow("half width katakana") << QStringLiteral(u"ﾊﾞｰｼﾞｮﾝ") << fromHex("CADEB0BCDEAEDD");
    // The bytes are 95 5C for 表, 8E A6 for 示, a lone 5C and 83 5C for ソ. The 5C after a lead
    // belongs to its pair, while the lone 5C stays a backslash.
    QTest::newRow("trail byte is a backslash")
        << QStringLiteral(u"表示\\ソ") << fromHex("955C8EA65C835C");
    QTest::newRow("nec row 13") << QStringLiteral(u"①Ⅰ№") << fromHex("874087548782");
    // Each of these characters encodes to its IBM extension pair, not to an ED/EE pair, for
    // example 纊 to FA 5C.
    QTest::newRow("ibm extension is canonical over nec-selected")
        << QStringLiteral(u"髙ⅰ纊￤") << fromHex("FBFCFA40FA5CFA55");
    QTest::newRow("jis row is canonical over nec row 13 and ibm")
        << QStringLiteral(u"∵￢≒") << fromHex("81E681CA81E0");
    QTest::newRow("full width tilde, reverse solidus, yen")
        << QStringLiteral(u"～＼￥") << fromHex("8160815F818F");
    QTest::newRow("user-defined area")
        << QStringLiteral(u"\uE000\uE0BB\uE0BC\uE757") << fromHex("F040F0FCF140F9FC");
    QTest::newRow("mixed answer")
        << QStringLiteral(u"HTTP/1.0 200 OK\r\nタイトル: ﾃｽﾄ①\r\n")
        << fromHex("485454502F312E3020323030204F4B0D0A835E83438367838B3A20C3BDC487400D0A");

    // Bytes without a character of their own stay visible as placeholders.
    QTest::newRow("zero byte") << QString(placeholder(0x00)) << fromHex("00");
    QTest::newRow("zero bytes inside text")
        << QStringLiteral("a") + placeholder(0x00) + QStringLiteral("b") + placeholder(0x00)
        << fromHex("61006200");
    QTest::newRow("bytes outside the code page")
        << placeholder(0x80) + placeholder(0xA0) + placeholder(0xFD) + placeholder(0xFE) +
               placeholder(0xFF)
        << fromHex("80A0FDFEFF");
    // 82 A0 is あ; the final 82 has no trail left, so it becomes a placeholder rather than being
    // dropped.
    QTest::newRow("lead byte at the end")
        << QStringLiteral(u"あ") + placeholder(0x82) << fromHex("82A082");
    // 0x7F is not a trail, so 81 and 7F split: 81 becomes a placeholder and 7F stays the DEL
    // control character. The second 81 before a space splits the same way.
    QTest::newRow("lead byte before an invalid trail")
        << placeholder(0x81) + QStringLiteral("\x7f") + placeholder(0x81) + QStringLiteral(" ")
        << fromHex("817F8120");
    QTest::newRow("lead byte before zero")
        << placeholder(0x88) + placeholder(0x00) << fromHex("8800");
    // A lead byte and a trail byte are one unit even where the pair is unassigned.
    QTest::newRow("unassigned pair") << placeholder(0x85) + placeholder(0x40) << fromHex("8540");
    // 86 A0 is unassigned but still one unit, so it becomes two placeholders. The following 8A BF
    // and 8E 9A then decode normally as 漢字, which shows the pair took both bytes.
    QTest::newRow("unassigned pair before text")
        << placeholder(0x86) + placeholder(0xA0) + QStringLiteral(u"漢字")
        << fromHex("86A08ABF8E9A");
    // EB 8A is consumed as one unit, so 8A is not read as a new lead with BF; BF then decodes
    // alone as a half-width katakana.
    QTest::newRow("unassigned pair whose trail is a lead")
        << placeholder(0xEB) + placeholder(0x8A) + QStringLiteral(u"ｿ") << fromHex("EB8ABF");
}

void Cp932CodecTest::knownTextBothWays() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    QCOMPARE(cp932::decode(toBytes(bytes)), text);
    QCOMPARE(bytesOf(cp932::encode(text)), bytes);
}

// Encode-only rows: either the text has no CP932 form, or decoding the bytes gives a different
// text.
void Cp932CodecTest::encodeOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // A NUL character encodes to a zero byte, but byte 00 decodes to placeholder(0), so this only
    // holds one way.
    QTest::newRow("nul character")
        << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QByteArray("a\0b", 3);
    // A character with no form saves as one '?' byte; decoding would give a real '?', not the
    // original character.
    QTest::newRow("yen sign has no form") << QStringLiteral(u"¥100") << QByteArray("?100");
    QTest::newRow("euro sign") << QStringLiteral(u"5€") << QByteArray("5?");
    QTest::newRow("wave dash has no form of its own") << QStringLiteral(u"〜") << QByteArray("?");
    QTest::newRow("latin-1 outside the code page")
        << QStringLiteral(u"é\u00A0\u0080") << QByteArray("???");
    // A surrogate pair counts as one character and gives one '?', not two.
    QTest::newRow("emoji is one character") << QStringLiteral(u"a😀b") << QByteArray("a?b");
    QTest::newRow("two emoji") << QStringLiteral(u"😀😀") << QByteArray("??");
    QTest::newRow("lone high surrogate")
        << QString(QChar(0xD83D)) + QStringLiteral("x") << QByteArray("?x");
    // A lone low surrogate becomes '?' (3F), and the following あ still encodes normally as 82 A0.
    QTest::newRow("lone low surrogate")
        << QString(QChar(0xDE00)) + QStringLiteral(u"あ") << fromHex("3F82A0");
    QTest::newRow("high surrogate at the end")
        << QStringLiteral("x") + QChar(0xD83D) << QByteArray("x?");
    // The mark of a duplicate only means something right after that duplicate's character;
    // anywhere else it is a character without a form, as Windows would save it.
    QTest::newRow("mark alone") << markOf("ED40") << QByteArray("?");
    QTest::newRow("mark at the start") << markOf("ED40") + QStringLiteral("a") << QByteArray("?a");
    // 漢 has no duplicate pair, so the mark after it is a character without a form and adds a 3F.
    QTest::newRow("mark after a character without duplicates")
        << QStringLiteral(u"漢") + markOf("ED40") << fromHex("8ABF3F");
    // The mark of 8790 belongs to another character, so 纊 keeps its canonical FA 5C and the mark
    // saves as '?'.
    QTest::newRow("mark of another block")
        << QStringLiteral(u"纊") + markOf("8790") << fromHex("FA5C3F");
    QTest::newRow("mark after a placeholder")
        << placeholder(0x86) + markOf("ED40") << fromHex("863F");
    // The first mark selects 纊's duplicate ED 40. The second mark then has no character before it
    // and saves as '?'.
    QTest::newRow("mark twice") << QStringLiteral(u"纊") + markOf("ED40") + markOf("ED40")
                                << fromHex("ED403F");
    // A placeholder between characters saves as its own byte 8E.
    QTest::newRow("placeholder between characters")
        << QStringLiteral(u"日") + placeholder(0x8E) + QStringLiteral(u"本")
        << fromHex("93FA8E967B");
}

void Cp932CodecTest::encodeOnly() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    QCOMPARE(bytesOf(cp932::encode(text)), bytes);
}

// Walks every lead and trail pair and skips those that decode as two placeholders. Each remaining
// pair must show as one visible character, followed by a mark exactly when encoding the character
// alone gives other bytes.
void Cp932CodecTest::everyAssignedPairShowsAsOneCharacter() {
    int assigned = 0;
    int duplicates = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!isLeadByte(lead) || !isTrailByte(trail)) {
                continue;
            }
            const ByteText pair = pairOf(lead, trail);
            const QString text = cp932::decode(pair);
            if (text == placeholder(lead) + placeholder(trail)) {
                continue;
            }
            ++assigned;
            const bool oneCharacter =
                isVisibleCharacter(text[0]) &&
                (text.size() == 1 || (text.size() == 2 && isVariationSelector(text[1])));
            if (!oneCharacter) {
                QFAIL(qPrintable(QStringLiteral("%1 is not one character").arg(hexOf(pair))));
            }
            // Marked exactly when Windows would save the character as another pair.
            const bool duplicate = cp932::encode(text.left(1)) != pair;
            if (duplicate != (text.size() == 2)) {
                QFAIL(qPrintable(QStringLiteral("%1 is marked wrongly").arg(hexOf(pair))));
            }
            duplicates += duplicate ? 1 : 0;
        }
    }
    // JIS X 0208, NEC row 13, the NEC-selected IBM extensions, the IBM extensions and the
    // user-defined area.
    QCOMPARE(assigned, 6879 + 83 + 374 + 388 + 1880);
    // 9 NEC row 13 forms of JIS symbols, 15 IBM forms in FA4A-FA5B, all 374 of the ED/EE rows.
    QCOMPARE(duplicates, 9 + 15 + 374);
}

// Each row holds a duplicate pair, the character it shows and the pair that character saves as
// when typed without the mark.
void Cp932CodecTest::duplicatePairsShowAndSaveAsTheirBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QByteArray>("canonical");

    QTest::newRow("nec-selected kanji")
        << fromHex("ED40") << QStringLiteral(u"纊") << fromHex("FA5C");
    QTest::newRow("nec-selected kanji, last of its row")
        << fromHex("EDFC") << QStringLiteral(u"犱") << fromHex("FB5B");
    QTest::newRow("nec-selected kanji of the ibm last row")
        << fromHex("EEEC") << QStringLiteral(u"黑") << fromHex("FC4B");
    QTest::newRow("nec-selected kanji whose trail starts a pair")
        << fromHex("EEDF") << QStringLiteral(u"驎") << fromHex("FBFB");
    QTest::newRow("nec-selected small roman numeral")
        << fromHex("EEEF") << QStringLiteral(u"ⅰ") << fromHex("FA40");
    QTest::newRow("nec-selected not sign")
        << fromHex("EEF9") << QStringLiteral(u"￢") << fromHex("81CA");
    QTest::newRow("nec-selected quotation mark")
        << fromHex("EEFC") << QStringLiteral(u"＂") << fromHex("FA57");
    QTest::newRow("ibm roman numeral")
        << fromHex("FA4A") << QStringLiteral(u"Ⅰ") << fromHex("8754");
    QTest::newRow("ibm not sign") << fromHex("FA54") << QStringLiteral(u"￢") << fromHex("81CA");
    QTest::newRow("ibm company sign")
        << fromHex("FA58") << QStringLiteral(u"㈱") << fromHex("878A");
    QTest::newRow("ibm because") << fromHex("FA5B") << QStringLiteral(u"∵") << fromHex("81E6");
    QTest::newRow("nec row 13 approximately equal")
        << fromHex("8790") << QStringLiteral(u"≒") << fromHex("81E0");
    QTest::newRow("nec row 13 because")
        << fromHex("879A") << QStringLiteral(u"∵") << fromHex("81E6");
    QTest::newRow("nec row 13 union") << fromHex("879C") << QStringLiteral(u"∪") << fromHex("81BE");
}

// Checks that a duplicate decodes to its character plus a mark and encodes back to the same pair,
// while the bare character takes its canonical pair.
void Cp932CodecTest::duplicatePairsShowAndSaveAsTheirBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, character);
    QFETCH(QByteArray, canonical);

    const QString text = cp932::decode(view(bytes));
    QCOMPARE(text.left(1), character);
    QCOMPARE(text.size(), 2);
    QCOMPARE(bytesOf(cp932::encode(text)), bytes);
    // Typed without the mark, the character saves as Windows saves it.
    QCOMPARE(bytesOf(cp932::encode(character)), canonical);
    QCOMPARE(cp932::decode(view(canonical)), character);

    // Inside a text, between characters and before a lead byte cut off at the end.
    const QByteArray inText = bytes + fromHex("8ABF") + bytes + bytes + fromHex("EE");
    const QString shown = cp932::decode(view(inText));
    QCOMPARE(shown, text + QStringLiteral(u"漢") + text + text + placeholder(0xEE));
    QCOMPARE(bytesOf(cp932::encode(shown)), inText);
}

// ∵ and ￢ each decode from three pairs to the same first unit. The two duplicates carry different
// marks, so encoding restores each original pair.
void Cp932CodecTest::everyFormOfOneCharacterKeepsItsBytes() {
    // ∵ and ￢ each have a JIS pair and two duplicates.
    for (const char* forms : {"81E6879AFA5B", "81CAEEF9FA54"}) {
        const QByteArray bytes = fromHex(forms);
        const QString text = cp932::decode(view(bytes));
        // Five units: the JIS pair's character alone, then each duplicate as its character plus a
        // mark.
        QCOMPARE(text.size(), 5);
        QCOMPARE(text.count(text[0]), 3);
        // Units 1 and 2, and units 3 and 4, are the two marked duplicates; if they were equal, one
        // of them could not encode back to its own pair.
        QVERIFY(text.mid(1, 2) != text.mid(3, 2));
        QCOMPARE(bytesOf(cp932::encode(text)), bytes);
    }
}

// Decoding a pair followed by more bytes must equal decoding each part on its own, so no pair
// takes bytes from, or changes, what follows.
void Cp932CodecTest::textAfterAnyPairIsUntouched() {
    // Texts that begin with a lead byte, a trail byte or a single byte, and a cut-off lead.
    const std::vector<QByteArray> afters = {fromHex("8ABF8E9A"), fromHex("955C"),   fromHex("40B1"),
                                            fromHex("DF81"),     fromHex("000D0A"), fromHex("EE")};
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!isLeadByte(lead) || !isTrailByte(trail)) {
                continue;
            }
            const ByteText pair = pairOf(lead, trail);
            const QString pairText = cp932::decode(pair);
            for (const QByteArray& after : afters) {
                if (cp932::decode(pair + toBytes(after)) != pairText + cp932::decode(view(after))) {
                    QFAIL(qPrintable(QStringLiteral("text after %1 changes").arg(hexOf(pair))));
                }
            }
        }
    }
}

// maxLength is the inclusive upper bound of each random length. The long tricky row crosses many
// pair boundaries in one input.
void Cp932CodecTest::randomBytesRoundTrip_data() {
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("maxLength");

    QTest::newRow("uniform") << int(Profile::Uniform) << 64;
    QTest::newRow("lead bytes") << int(Profile::LeadBytes) << 64;
    QTest::newRow("zero bytes") << int(Profile::ZeroBytes) << 64;
    QTest::newRow("extension rows") << int(Profile::Extensions) << 64;
    QTest::newRow("tricky bytes") << int(Profile::Tricky) << 16;
    QTest::newRow("tricky bytes, long") << int(Profile::Tricky) << 4096;
}

void Cp932CodecTest::randomBytesRoundTrip() {
    QFETCH(int, profile);
    QFETCH(int, maxLength);

    // The seed depends only on the profile, so a failure repeats on every run.
    std::mt19937 random(932u + static_cast<unsigned>(profile));
    std::uniform_int_distribution<std::size_t> length(0, static_cast<std::size_t>(maxLength));
    for (int i = 0; i < 5000; ++i) {
        const ByteText bytes = randomBytes(random, static_cast<Profile>(profile), length(random));
        const QString text = cp932::decode(bytes);
        if (cp932::encode(text) != bytes) {
            QFAIL(qPrintable(roundTripFailure(bytes)));
        }
        // A single byte gives one unit, and a pair gives one or two units. For example, 8A BF
        // gives one unit and ED 40 gives two, so the unit count lies between half the byte count
        // and the byte count.
        QVERIFY(text.size() <= static_cast<qsizetype>(bytes.size()));
        QVERIFY(text.size() * 2 >= static_cast<qsizetype>(bytes.size()));
        // Undecodable bytes must become placeholders, never U+FFFD, or encode could not restore
        // them.
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
        QVERIFY(!hasSurrogate(text));
    }
}

// Reuses the profiles and lengths of the round-trip rows.
void Cp932CodecTest::viewAndPlainTextDropMarksAndPlaceholders_data() {
    randomBytesRoundTrip_data();
}

// The result view shows what decode() gives without the duplicates' marks; other programs get
// that with U+FFFD for each placeholder; unit by unit it is the same.
void Cp932CodecTest::viewAndPlainTextDropMarksAndPlaceholders() {
    QFETCH(int, profile);
    QFETCH(int, maxLength);

    // Its seed base differs from randomBytesRoundTrip, so this test sees other inputs.
    std::mt19937 random(9320u + static_cast<unsigned>(profile));
    std::uniform_int_distribution<std::size_t> length(0, static_cast<std::size_t>(maxLength));
    for (int i = 0; i < 2000; ++i) {
        const ByteText bytes = randomBytes(random, static_cast<Profile>(profile), length(random));
        QString unmarked = cp932::decode(bytes);
        // Removing every variation selector leaves what viewText must show.
        unmarked.removeIf(isVariationSelector);
        const QString shown = cp932::viewText(bytes);
        QCOMPARE(shown, unmarked);
        QString plain = shown;
        // plainText must equal the shown text with each placeholder replaced by U+FFFD.
        std::replace_if(plain.begin(), plain.end(), isPlaceholder,
                        QChar(QChar::ReplacementCharacter));
        QCOMPARE(cp932::plainText(bytes), plain);

        QString unitByUnit;
        // Splits the bytes into units as the decoder does: a lead followed by a valid trail is a
        // pair, and any other byte stands alone, including a lead at the end.
        for (std::size_t at = 0; at < bytes.size();) {
            const bool pair = cp932::isLeadByte(bytes[at]) && at + 1 < bytes.size() &&
                              cp932::isTrailByte(bytes[at + 1]);
            const auto byte = [&](std::size_t offset) {
                return static_cast<unsigned char>(bytes[offset]);
            };
            // viewUnit takes a pair as lead times 256 plus trail, for example 0x82 and 0xA0 give
            // 0x82A0, or a single byte as its value. It returns up to two units, with 0 in second
            // when there is none.
            const cp932::UnitText unit =
                cp932::viewUnit(pair ? byte(at) << 8 | byte(at + 1) : byte(at));
            unitByUnit += QChar(unit.first);
            if (unit.second != 0)
                unitByUnit += QChar(unit.second);
            at += pair ? 2 : 1;
        }
        QCOMPARE(unitByUnit, shown);
    }
}

// Covers every one-byte and two-byte string, plus three-byte strings whose third byte is 00, 40,
// 81 or FF. That is 256 × 256 × 4 inputs, each checked as prefixes of length 1 to 3.
void Cp932CodecTest::everyShortByteStringRoundTrips() {
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            for (const int third : {0x00, 0x40, 0x81, 0xFF}) {
                const ByteText bytes = {static_cast<char>(first), static_cast<char>(second),
                                        static_cast<char>(third)};
                for (std::size_t length = 1; length <= 3; ++length) {
                    const ByteText prefix = bytes.substr(0, length);
                    if (cp932::encode(cp932::decode(prefix)) != prefix) {
                        QFAIL(qPrintable(roundTripFailure(prefix)));
                    }
                }
            }
        }
    }
}

// Every BMP unit that encodes to one or two bytes other than a bare '?' must decode back to
// itself, and the encodable units are counted against the known sets.
void Cp932CodecTest::everyEncodableCharacterDecodesBack() {
    int characters = 0;
    // Starts at 1 because NUL is encode-only: byte 00 decodes to placeholder(0).
    for (char32_t code = 1; code < 0x10000; ++code) {
        const QChar ch(static_cast<char16_t>(code));
        if (ch.isSurrogate() || (code >= cp932::RawByteBase && code < cp932::RawByteBase + 256)) {
            continue;
        }
        const QString text(ch);
        const ByteText bytes = cp932::encode(text);
        // '?' itself is kept, since its single byte does decode back to it.
        if (bytes == "?" && code != '?') {
            continue;
        }
        ++characters;
        QVERIFY(bytes.size() == 1 || bytes.size() == 2);
        if (cp932::decode(bytes) != text) {
            QFAIL(qPrintable(QStringLiteral("U+%1 does not come back")
                                 .arg(static_cast<unsigned>(code), 4, 16, QLatin1Char('0'))));
        }
    }
    // ASCII but NUL, half-width katakana, JIS X 0208, what NEC row 13 and then the IBM
    // extensions add to it, and the user-defined area.
    QCOMPARE(characters, 127 + 63 + 6879 + 74 + 373 + 1880);
}

// Each placeholder encodes to exactly its byte, including bytes such as 0x41 that also stand for
// an ordinary character.
void Cp932CodecTest::placeholdersEncodeToTheirByte() {
    for (unsigned byte = 0; byte < 256; ++byte) {
        QCOMPARE(cp932::encode(placeholder(byte)), ByteText(1, static_cast<char>(byte)));
    }
}

// One MiB of uniform random bytes followed by a known tail. The end must decode to the expected
// text and the whole input must round-trip.
void Cp932CodecTest::largeInputRoundTrips() {
    std::mt19937 random(20240932u);
    ByteText bytes = randomBytes(random, Profile::Uniform, 1 << 20);
    bytes += toBytes(fromHex("93FA967B8CEA82CC8365834C83588367CADEB0BC00"));
    const QString text = cp932::decode(bytes);
    QVERIFY(text.endsWith(QStringLiteral(u"日本語のテキストﾊﾞｰｼ") + placeholder(0)));
    QVERIFY(cp932::encode(text) == bytes);
}

// A title is cut only between characters, so the lead bytes must be exactly these ranges.
void Cp932CodecTest::leadBytes() {
    for (int byte = 0; byte < 256; ++byte) {
        const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        // char(byte) turns bytes above 0x7F into chars that are negative where char is signed, so
        // isLeadByte is checked across that whole range.
        QVERIFY2(cp932::isLeadByte(char(byte)) == lead, qPrintable(QString::number(byte, 16)));
    }
}

// QTEST_GUILESS_MAIN runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(Cp932CodecTest)
#include "cp932_codec_test.moc"

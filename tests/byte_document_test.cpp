// SPDX-License-Identifier: MIT
#include "support/ByteConversions.h"
#include "window/ByteDocument.h"

#include <QTest>

#include <random>
#include <string>
#include <vector>

namespace {

// The text's lines and characters worked out the slow, obvious way.
struct Naive {
    // The text as one plain string, as the reference for every check.
    std::string text;
    // The offset of each line's first byte, starting with 0; "a\r\nb" gives {0, 3}.
    std::vector<std::size_t> starts{0};
    // The offset of every character's first byte, followed by the text's size.
    std::vector<std::size_t> boundaries;

    explicit Naive(std::string bytes) : text(std::move(bytes)) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A CR followed by an LF moves on to the LF, so the pair starts one line; "\n\r" still
            // gives three lines, {0, 1, 2}.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (text[i] == '\r' || text[i] == '\n')
                starts.push_back(i + 1);
        }
        // Two bytes make one character when a lead byte is followed by a trail byte, and CR LF
        // counts as one character too; anything else, including a lead byte at the very end,
        // stands alone. "\x81\x81\x81\x4A" is two characters.
        const auto lead = [](unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; };
        const auto trail = [](unsigned char c) {
            return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
        };
        for (std::size_t i = 0; i < text.size();) {
            boundaries.push_back(i);
            const auto c = static_cast<unsigned char>(text[i]);
            const bool hasNext = i + 1 < text.size();
            const auto d = static_cast<unsigned char>(hasNext ? text[i + 1] : 0);
            const bool pair =
                hasNext && ((c == '\r' && d == '\n') || (lead(c) && c <= 0xFC && trail(d)));
            i += pair ? 2 : 1;
        }
        boundaries.push_back(text.size());
    }

    // The last line whose start is at or before the offset, found by a linear scan.
    std::size_t lineOf(std::size_t offset) const {
        std::size_t line = 0;
        while (line + 1 < starts.size() && starts[line + 1] <= offset)
            ++line;
        return line;
    }
    std::size_t lineEnd(std::size_t line) const {
        if (line + 1 == starts.size())
            return text.size();
        std::size_t end = starts[line + 1] - 1;
        if (text[end] == '\n' && end > starts[line] && text[end - 1] == '\r')
            --end;
        return end;
    }
    // The first character boundary past the offset; past the end it gives the size.
    std::size_t next(std::size_t offset) const {
        for (std::size_t b : boundaries)
            if (b > offset)
                return b;
        return text.size();
    }
    // The last boundary before the offset, or 0 at the start.
    std::size_t previous(std::size_t offset) const {
        std::size_t found = 0;
        for (std::size_t b : boundaries)
            if (b < offset)
                found = b;
        return found;
    }
};

// Spaced hex, so a failed comparison shows the bytes one by one.
QByteArray hex(std::string_view bytes) {
    return bytesOf(bytes).toHex(' ');
}

// Compares everything the document tells about its text with the naive reading of `expected`.
void checkAgainst(const ByteDocument& document, const std::string& expected) {
    // Checks the size, the bytes, each line's start and end, and at every offset up to and
    // including the end, the line and the neighbouring characters.
    const Naive naive(expected);
    QCOMPARE(document.size(), expected.size());
    QCOMPARE(hex(document.copy(0, document.size())), hex(expected));
    QCOMPARE(document.lineCount(), naive.starts.size());
    for (std::size_t line = 0; line < naive.starts.size(); ++line) {
        QCOMPARE(document.lineStart(line), naive.starts[line]);
        QCOMPARE(document.lineEnd(line), naive.lineEnd(line));
    }
    std::size_t line = 0;
    for (std::size_t offset = 0; offset <= expected.size(); ++offset) {
        // The expected line is advanced as the offset grows, instead of being searched afresh each
        // time.
        while (line + 1 < naive.starts.size() && naive.starts[line + 1] <= offset)
            ++line;
        QCOMPARE(document.lineOf(offset), line);
        QCOMPARE(document.nextCharacter(offset), naive.next(offset));
        QCOMPARE(document.previousCharacter(offset), naive.previous(offset));
    }
}

// Each piece is appended separately, so a break or a double-byte character can straddle two
// appends.
std::shared_ptr<TextStore> storeOf(std::initializer_list<std::string_view> appends) {
    auto store = std::make_shared<TextStore>();
    for (std::string_view bytes : appends)
        store->append(bytes);
    return store;
}

// The model of undo: each step keeps the whole text from before it.
struct ModelStep {
    // The whole text before the step, which is what an undo must give back.
    std::string before;
    // Where the step began, how many bytes it inserted and how many it removed; an undo reports
    // from..from + removed.
    std::size_t from = 0;
    std::size_t inserted = 0;
    std::size_t removed = 0;
    bool typing = false;
};

} // namespace

class ByteDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void linesAndCharacters_data();
    void linesAndCharacters();
    void editsJoinAndSplitBreaks_data();
    void editsJoinAndSplitBreaks();
    void typingMergesIntoOneStep();
    void otherEditsNeverMerge();
    void undoRestoresADeletionAcrossPieces();
    void extendOnlyWhileUnedited();
    void snapshotStaysAsTaken();
    void randomEditsMatchTheNaiveText();
};

void ByteDocumentTest::linesAndCharacters_data() {
    QTest::addColumn<QList<QByteArray>>("appends");
    using L = QList<QByteArray>;
    // Breaks split across appends, a trailing CR, LF before CR and zero bytes are where line and
    // character counting goes astray.
    QTest::newRow("empty") << L{};
    QTest::newRow("one line") << L{"abc"};
    QTest::newRow("break at the end") << L{"a\r\n"};
    QTest::newRow("CR and LF in two appends") << L{"a\r", "\nb"};
    QTest::newRow("CR at the very end") << L{"a\r"};
    QTest::newRow("LF CR is two breaks") << L{"\n\r"};
    QTest::newRow("CR CR LF") << L{"\r", "\r", "\n"};
    // Read naively: a pair, a lone lead before a CR, CR LF, two pairs, and a lone 0xFA lead at the
    // end.
    QTest::newRow("pairs and lone leads") << L{"\x82\xA0\x81\r\n\x81\x81\x81\x4A\xFA"};
    QTest::newRow("lead before a break") << L{"\x81\n\x81"};
    // The explicit length keeps the zero bytes, which would otherwise end the literal.
    QTest::newRow("zero bytes") << L{QByteArray("\0\r\0", 3)};
}

void ByteDocumentTest::linesAndCharacters() {
    QFETCH(QList<QByteArray>, appends);
    auto store = std::make_shared<TextStore>();
    std::string expected;
    for (const QByteArray& bytes : appends) {
        store->append(view(bytes));
        expected += view(bytes);
    }
    ByteDocument document;
    // reset takes the store and how many of its bytes the document shows.
    document.reset(store, store->size());
    checkAgainst(document, expected);
}

void ByteDocumentTest::editsJoinAndSplitBreaks_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QByteArray>("bytes");
    // Each row is an edit that joins or splits a CR LF pair, or joins a lead byte with a trail
    // byte.
    QTest::newRow("CR typed before an LF") << QByteArray("a\nb") << 1 << 1 << QByteArray("\r");
    QTest::newRow("LF typed after a CR") << QByteArray("a\rb") << 2 << 2 << QByteArray("\n");
    QTest::newRow("what stood between CR and LF goes")
        << QByteArray("a\rxy\nb") << 2 << 4 << QByteArray();
    QTest::newRow("a byte put between CR and LF")
        << QByteArray("a\r\nb") << 2 << 2 << QByteArray("x");
    QTest::newRow("the CR of a pair goes") << QByteArray("a\r\nb") << 1 << 2 << QByteArray();
    QTest::newRow("the LF of a pair goes") << QByteArray("a\r\nb") << 2 << 3 << QByteArray();
    QTest::newRow("a trail byte comes after a lone lead")
        << QByteArray("\x81z") << 1 << 1 << QByteArray("\x40");
    QTest::newRow("everything goes") << QByteArray("a\r\n") << 0 << 3 << QByteArray();
}

void ByteDocumentTest::editsJoinAndSplitBreaks() {
    QFETCH(QByteArray, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QByteArray, bytes);
    ByteDocument document;
    document.reset(storeOf({view(text)}), static_cast<std::size_t>(text.size()));
    // replace swaps the bytes in [from, to); std::string::replace takes the length to - from
    // instead.
    document.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to), view(bytes));
    std::string expected(view(text));
    expected.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from),
                     view(bytes));
    checkAgainst(document, expected);
    // The undo reports where the restored bytes now lie, which is the replaced range, and leaves
    // nothing more to undo.
    const ByteDocument::Range restored = document.undo();
    QCOMPARE(restored.from, std::size_t(from));
    QCOMPARE(restored.to, std::size_t(to));
    checkAgainst(document, std::string(view(text)));
    QVERIFY(!document.canUndo());
}

void ByteDocumentTest::typingMergesIntoOneStep() {
    ByteDocument document;
    // Three typed bytes, each right after the last, become one insertion step.
    document.reset(storeOf({"0123456789"}), 10);
    for (char c : std::string("abc"))
        document.replace(5 + std::size_t(c - 'a'), 5 + std::size_t(c - 'a'), std::string(1, c),
                         true);
    QCOMPARE(document.copy(0, document.size()), std::string("01234abc56789"));
    // Backspace twice, then Delete twice: one deletion step.
    document.replace(7, 8, {}, true);
    document.replace(6, 7, {}, true);
    document.replace(6, 7, {}, true);
    document.replace(6, 7, {}, true);
    QCOMPARE(document.copy(0, document.size()), std::string("01234a789"));
    // The first undo puts back "bc56" at 6..10; the second removes the whole insertion, so its
    // range is empty.
    ByteDocument::Range restored = document.undo();
    QCOMPARE(document.copy(0, document.size()), std::string("01234abc56789"));
    QCOMPARE(restored.from, std::size_t(6));
    QCOMPARE(restored.to, std::size_t(10));
    restored = document.undo();
    QCOMPARE(document.copy(0, document.size()), std::string("0123456789"));
    QCOMPARE(restored.from, restored.to);
    QVERIFY(!document.canUndo());
}

void ByteDocumentTest::otherEditsNeverMerge() {
    ByteDocument document;
    document.reset(storeOf({"xy"}), 2);
    // Only typing that follows typing merges, so "a", "b", "c" and "de" are four separate steps.
    document.replace(1, 1, "a", true);
    document.replace(2, 2, "b", false); // a paste
    document.replace(3, 3, "c", true);  // typing after a paste starts afresh
    document.undo();
    document.replace(3, 3, "d", true); // and so does typing after an undo
    document.replace(4, 4, "e", true);
    QCOMPARE(document.copy(0, document.size()), std::string("xabdey"));
    document.undo();
    QCOMPARE(document.copy(0, document.size()), std::string("xaby"));
    document.undo();
    QCOMPARE(document.copy(0, document.size()), std::string("xay"));
    document.undo();
    QCOMPARE(document.copy(0, document.size()), std::string("xy"));
    QVERIFY(!document.canUndo());
    // Undoing every step still leaves the document counted as edited.
    QVERIFY(document.edited());
}

void ByteDocumentTest::undoRestoresADeletionAcrossPieces() {
    ByteDocument document;
    document.reset(storeOf({"ab\r", "\ncd"}), 6);
    // The insertion falls between the two appended pieces.
    document.replace(3, 3, "XY"); // ab\r XY \ncd
    document.replace(2, 6, {});   // takes the CR, XY and the LF: pieces of two stores
    checkAgainst(document, "abcd");
    const ByteDocument::Range restored = document.undo();
    QCOMPARE(restored.from, std::size_t(2));
    QCOMPARE(restored.to, std::size_t(6));
    checkAgainst(document, "ab\rXY\ncd");
    document.undo();
    checkAgainst(document, "ab\r\ncd");
}

// extend shows more of the store only while no edit has been made; an edit, even once undone,
// stops it until the next reset, which also clears undo.
void ByteDocumentTest::extendOnlyWhileUnedited() {
    auto store = storeOf({"a\r"});
    ByteDocument document;
    document.reset(store, store->size());
    store->append("\nb");
    QVERIFY(document.extend(store->size()));
    checkAgainst(document, "a\r\nb");
    document.replace(4, 4, "c");
    store->append("d");
    QVERIFY(!document.extend(store->size()));
    document.undo();
    QVERIFY(!document.extend(store->size()));
    checkAgainst(document, "a\r\nb");
    document.reset(store, store->size());
    QVERIFY(!document.canUndo());
    QVERIFY(document.extend(store->size()));
    checkAgainst(document, "a\r\nbd");
}

void ByteDocumentTest::snapshotStaysAsTaken() {
    ByteDocument document;
    document.reset(storeOf({"0123456789"}), 10);
    // The text becomes "012abc789".
    document.replace(3, 7, "abc");
    const ByteDocument::Snapshot whole = document.snapshot(0, document.size());
    const ByteDocument::Snapshot part = document.snapshot(2, 5);
    // A hundred edits at the front, typed and not in turn, must leave both snapshots as they were
    // taken.
    for (int i = 0; i < 100; ++i)
        document.replace(0, 1, "zz", i % 2 == 0);
    QCOMPARE(whole.copy(), std::string("012abc789"));
    QCOMPARE(whole.size(), std::size_t(9));
    QCOMPARE(part.copy(), std::string("2ab"));
    std::string spans;
    // The spans come in order, and together they make the snapshot's text.
    part.forEachSpan([&spans](std::string_view span) { spans += span; });
    QCOMPARE(spans, std::string("2ab"));
    QCOMPARE(ByteDocument::Snapshot().copy(), std::string());
}

void ByteDocumentTest::randomEditsMatchTheNaiveText() {
    // Bytes where breaks and double-byte characters go wrong.
    const std::string alphabet("\r\n\x81\x82\xA0"
                               "a\0\xFA\x4A",
                               9);
    // Each seed gives the same sequence on every run, so a failure can be replayed from the
    // reported seed and step.
    for (unsigned seed = 1; seed <= 100; ++seed) {
        std::mt19937 random(seed);
        // Uniform in [0, n - 1]; n must not be zero.
        const auto below = [&random](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
        };
        // Between 0 and `most` bytes drawn from the alphabet.
        const auto bytes = [&](std::size_t most) {
            std::string made(below(most + 1), 'a');
            for (char& c : made)
                c = alphabet[below(alphabet.size())];
            return made;
        };
        auto store = std::make_shared<TextStore>();
        store->append(bytes(30));
        ByteDocument document;
        document.reset(store, store->size());
        std::string stored = store->copy(0, store->size());
        std::string model = stored;
        // Any replace made so far, after which extend must refuse.
        bool edited = false;
        // Whether the last step was typing, the only case a new typed edit may merge with.
        bool typingContinues = false;
        std::vector<ModelStep> steps;
        std::size_t caret = 0;
        ByteDocument::Snapshot kept = document.snapshot(0, document.size());
        std::string keptModel = model;

        for (int step = 0; step < 300; ++step) {
            const QByteArray where = QByteArray("seed ") + QByteArray::number(seed) + " step " +
                                     QByteArray::number(step) + " text " + hex(model);
            // 0 appends and extends, 1 undoes, 2 checks the kept snapshot, and everything else
            // edits; a 1 with nothing to undo also edits.
            const std::size_t kind = below(10);
            if (kind == 0) {
                const std::string more = bytes(8);
                store->append(more);
                stored += more;
                // extend must succeed exactly while nothing has been edited, and only then does
                // the model follow the store.
                QCOMPARE(document.extend(store->size()), !edited);
                if (!edited)
                    model = stored;
            } else if (kind == 1 && !steps.empty()) {
                // An undo restores the text stored with the step, ends any merging, and puts the
                // caret after the restored bytes.
                const ModelStep undone = steps.back();
                steps.pop_back();
                const ByteDocument::Range restored = document.undo();
                model = undone.before;
                QCOMPARE(restored.from, undone.from);
                QCOMPARE(restored.to, undone.from + undone.removed);
                typingContinues = false;
                caret = restored.to;
            } else if (kind == 2) {
                // The snapshot taken earlier must still read as the text was then; the new one is
                // kept for the next check.
                const ByteDocument::Snapshot shot = document.snapshot(0, model.size());
                QVERIFY2(kept.copy() == keptModel, where.constData());
                kept = shot;
                keptModel = model;
            } else {
                // Typing near the caret most of the time, so that steps merge; anywhere else
                // otherwise.
                const bool typing = below(3) != 0;
                // Kept within the text, so the edits around it stay in range.
                caret = std::min(caret, model.size());
                std::size_t from = below(model.size() + 1);
                std::size_t to = std::min(model.size(), from + below(4));
                std::string inserted = bytes(3);
                if (typing) {
                    const std::size_t action = below(3);
                    // 0 types one or two bytes at the caret; 1 is a backspace over one byte, or
                    // two when the caret is past 1; 2 deletes the byte after the caret; otherwise
                    // the random range and bytes stay.
                    if (action == 0) {
                        from = to = caret;
                        inserted = bytes(2);
                        if (inserted.empty())
                            inserted = "a";
                    } else if (action == 1 && caret > 0) {
                        from = caret - 1 - below(std::min<std::size_t>(caret, 2));
                        to = caret;
                        inserted.clear();
                    } else if (action == 2 && caret < model.size()) {
                        from = caret;
                        to = caret + 1;
                        inserted.clear();
                    }
                }
                // An edit that changes nothing is skipped, and the checks below are skipped with
                // it.
                if (from == to && inserted.empty())
                    continue;
                document.replace(from, to, inserted, typing);
                // Mirrors the document's merging. An insertion right after the last one extends
                // it; a deletion ending where the last deletion began moves its start back, so
                // from = 6 with 1 removed becomes from = 5 with 2; a deletion at the same start
                // adds to it. Anything else starts a new step.
                ModelStep* last =
                    typing && typingContinues && !steps.empty() ? &steps.back() : nullptr;
                if (last && from == to && last->inserted > 0 &&
                    from == last->from + last->inserted) {
                    last->inserted += inserted.size();
                } else if (last && inserted.empty() && last->inserted == 0 && to == last->from) {
                    last->from = from;
                    last->removed += to - from;
                } else if (last && inserted.empty() && last->inserted == 0 && from == last->from) {
                    last->removed += to - from;
                } else {
                    steps.push_back({model, from, inserted.size(), to - from, typing});
                }
                model.replace(from, to - from, inserted);
                edited = true;
                typingContinues = typing;
                caret = from + inserted.size();
            }
            // The undo state and the whole text are checked after every step; on the first failure
            // the context is printed once and the test stops.
            QVERIFY2(document.canUndo() == !steps.empty(), where.constData());
            checkAgainst(document, model);
            if (QTest::currentTestFailed()) {
                qWarning("%s", where.constData());
                return;
            }
        }
        // The last snapshot kept must still match at the end of each seed.
        QVERIFY(kept.copy() == keptModel);
    }
}

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(ByteDocumentTest)
#include "byte_document_test.moc"

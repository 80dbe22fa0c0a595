// SPDX-License-Identifier: MIT
#include "support/ByteConversions.h"
#include "window/TextStore.h"

#include <QTest>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Defined under GCC's or Clang's address or thread sanitizer; the tests that measure memory or
// tighten the address-space limit skip themselves then.
#define UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define UNDER_SANITIZER 1
#endif
#endif

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

std::vector<std::size_t> naiveLineStarts(const std::string& text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (text[i] == '\r' || text[i] == '\n')
            starts.push_back(i + 1);
    }
    return starts;
}

// Compares size, line count and every line start with the reference. It then checks, for each
// offset up to and including size, that lineOf gives the last line whose start is at or before
// that offset.
void checkLines(const TextStore& store, const std::string& text) {
    const std::vector<std::size_t> starts = naiveLineStarts(text);
    QCOMPARE(store.size(), text.size());
    QCOMPARE(store.lineCount(), starts.size());
    for (std::size_t line = 0; line < starts.size(); ++line)
        QCOMPARE(store.lineStart(line), starts[line]);
    std::size_t line = 0;
    for (std::size_t offset = 0; offset <= text.size(); ++offset) {
        while (line + 1 < starts.size() && starts[line + 1] <= offset)
            ++line;
        QCOMPARE(store.lineOf(offset), line);
    }
}

std::string contents(const TextStore& store) {
    return store.copy(0, store.size());
}

#ifndef UNDER_SANITIZER
// Resident memory of this process, from the kernel's own count.
std::size_t residentBytes() {
    // statm holds the total pages first and then the resident pages; only the second is scaled by
    // the page size.
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0;
    std::size_t resident = 0;
    statm >> total >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::size_t addressSpaceBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0;
    statm >> total;
    return total * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}
#endif

} // namespace

class TextStoreTest : public QObject {
    Q_OBJECT

private slots:
    void linesAcrossAppends_data();
    void linesAcrossAppends();
    void bytesAcrossBlocks();
    void appendPastTheLimitChangesNothing();
    void appendOutOfMemoryChangesNothing();
    void readersKeepReadingWhileMoreIsAppended();
    void memoryIsTheBytesAndFourBytesALine();
};

// Each row is a series of appends. The lines are checked after every append, which catches a CR
// ending one append whose LF only arrives in the next.
void TextStoreTest::linesAcrossAppends_data() {
    QTest::addColumn<QList<QByteArray>>("appends");
    using L = QList<QByteArray>;
    QTest::newRow("nothing") << L{};
    QTest::newRow("empty append") << L{"", ""};
    QTest::newRow("no break") << L{"abc", "def"};
    QTest::newRow("CR LF split between appends") << L{"a\r", "\nb"};
    // A CR with nothing after it already counts as a break: the reference expects two lines.
    QTest::newRow("CR at the end stays a break") << L{"a\r"};
    QTest::newRow("CR, then something else") << L{"a\r", "b\n"};
    // The second CR and the LF after it must pair up across appends, and the first CR stays a
    // break of its own.
    QTest::newRow("CR CR LF over three appends") << L{"\r", "\r", "\n", "\n"};
    QTest::newRow("LF CR") << L{"\n\r", "x"};
    QTest::newRow("only breaks") << L{"\r\n\r\n\n\r\r"};
    QTest::newRow("zero bytes and lead bytes")
        << L{QByteArray("\0\x81\r", 3), QByteArray("\n\x81\n\0", 4)};
}

void TextStoreTest::linesAcrossAppends() {
    QFETCH(QList<QByteArray>, appends);
    TextStore store;
    std::string text;
    for (const QByteArray& bytes : appends) {
        store.append(view(bytes));
        text += view(bytes);
        checkLines(store, text);
    }
    QCOMPARE(contents(store), text);
}

void TextStoreTest::bytesAcrossBlocks() {
    // A CR as the last byte of a block and its LF as the first of the next, appended in
    // slices that end elsewhere.
    std::string text(2 * MiB + 333, 'x');
    for (std::size_t i = 0; i < text.size(); i += 97)
        text[i] = '\n';
    text[MiB - 1] = '\r';
    text[MiB] = '\n';
    text[2 * MiB - 1] = '\r';
    TextStore store;
    // Slices start at 0, 777777 and 1555554; 2 MiB + 333 is 2097485, so the last slice is shorter.
    // No slice ends at the CR LF at MiB.
    for (std::size_t at = 0; at < text.size(); at += 777'777)
        store.append(std::string_view(text).substr(at, 777'777));
    checkLines(store, text);
    QCOMPARE(store.at(MiB - 1), '\r');
    QCOMPARE(store.at(MiB), '\n');

    std::string joined;
    std::size_t spans = 0;
    // The range [MiB - 5, 2 MiB + 7) is MiB + 12 bytes long. With blocks of one MiB it crosses two
    // block edges, hence three spans, none of them empty.
    store.forEachSpan(MiB - 5, 2 * MiB + 7, [&](std::string_view span) {
        QVERIFY(!span.empty());
        joined += span;
        ++spans;
    });
    QCOMPARE(spans, std::size_t(3));
    QVERIFY(joined == text.substr(MiB - 5, MiB + 12));
    QVERIFY(contents(store) == text);
}

void TextStoreTest::appendPastTheLimitChangesNothing() {
    // A view of more than the store may take, over pages that may not even be read: the
    // refusal comes before any byte is touched.
    const std::size_t length = TextStore::MaxBytes + 1;
    // PROT_NONE pages fault on any read, so a throw rather than a crash shows the size check comes
    // first.
    void* const pages = ::mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(pages != MAP_FAILED);
    TextStore store;
    store.append("a\r");
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc,
                             store.append({static_cast<const char*>(pages), length}));
    // MaxBytes - 1 alone fits, but with the two bytes already stored the total would be MaxBytes +
    // 1.
    QVERIFY_THROWS_EXCEPTION(
        std::bad_alloc, store.append({static_cast<const char*>(pages), TextStore::MaxBytes - 1}));
    ::munmap(pages, length);
    // Nothing was kept, and the earlier CR still pairs with an LF appended later.
    checkLines(store, "a\r");
    store.append("\n");
    checkLines(store, "a\r\n");
}

void TextStoreTest::appendOutOfMemoryChangesNothing() {
#ifdef UNDER_SANITIZER
    QSKIP("A sanitizer needs more address space than this test leaves");
#else
    // Room for the bytes but not for their index: the failure comes part-way through indexing.
    const std::string big(8 * MiB, '\n');
    TextStore store;
    store.append("a\r");
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_AS, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = addressSpaceBytes() + 24 * MiB;
    QCOMPARE(::setrlimit(RLIMIT_AS, &tight), 0);
    bool threw = false;
    try {
        store.append(big);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    // The limit is restored before any verdict, so a failure cannot leave the process limited.
    QCOMPARE(::setrlimit(RLIMIT_AS, &saved), 0);
    QVERIFY(threw);
    checkLines(store, "a\r");
    store.append("\nb");
    checkLines(store, "a\r\nb");
#endif
}

// The reader uses only the size and line count published under the mutex after each append. Line
// starts it has learnt must stay put while more text arrives.
void TextStoreTest::readersKeepReadingWhileMoreIsAppended() {
    TextStore store;
    // What the reader may use: learnt where both threads meet, as a window learns of a chunk.
    std::mutex mutex;
    std::size_t knownSize = 0;
    // An empty store already has one line.
    std::size_t knownLines = 1;
    std::atomic<bool> done{false};
    std::atomic<bool> moved{false};

    std::thread reader([&] {
        std::size_t checks = 0;
        // Runs at least once, even if the writer finishes first.
        while (!done.load() || checks == 0) {
            std::size_t size = 0;
            std::size_t lines = 0;
            {
                const std::lock_guard lock(mutex);
                size = knownSize;
                lines = knownLines;
            }
            // For every seventh known line, its start must lie within the known size, and the byte
            // before it must belong to the previous line; any mismatch sets moved.
            for (std::size_t line = 1; line < lines; line += 7) {
                const std::size_t start = store.lineStart(line);
                if (start > size || store.lineOf(start - 1) != line - 1)
                    moved = true;
            }
            // Reads up to the last 100 known bytes while appends go on.
            store.forEachSpan(size > 100 ? size - 100 : 0, size, [](std::string_view) {});
            ++checks;
        }
    });
    std::string line("a line of text\r\n");
    for (int i = 0; i < 20000; ++i) {
        // Some breaks are split between appends.
        store.append(std::string_view(line).substr(0, i % 3 == 0 ? line.size() - 1 : line.size()));
        if (i % 3 == 0)
            store.append("\n");
        const std::lock_guard lock(mutex);
        knownSize = store.size();
        knownLines = store.lineCount();
    }
    done = true;
    reader.join();
    QVERIFY(!moved);
    // 20000 breaks, plus the empty line after the last one.
    QCOMPARE(store.lineCount(), std::size_t(20001));
}

void TextStoreTest::memoryIsTheBytesAndFourBytesALine() {
#ifdef UNDER_SANITIZER
    QSKIP("A sanitizer's own memory would be counted");
#else
    const std::string lines = [] {
        std::string text;
        for (int i = 0; i < 1024; ++i)
            text += "a\n";
        return text;
    }();
    const std::size_t before = residentBytes();
    {
        TextStore store;
        for (int i = 0; i < 8 * 1024; ++i)
            store.append(lines); // 16 MiB of 2-byte lines: 8 Mi lines
        const std::size_t expected = store.size() + 4 * (store.lineCount() - 1);
        const std::size_t used = residentBytes() - before;
        QVERIFY2(used < expected + expected / 20 + 2 * MiB,
                 qPrintable(QStringLiteral("%1 bytes for %2").arg(used).arg(expected)));
        QVERIFY(used > expected - expected / 20);
        qInfo("%zu bytes of memory for %zu bytes in %zu lines", used, store.size(),
              store.lineCount());
    }
    // Given back at once, not kept by the allocator.
    QVERIFY(residentBytes() < before + 2 * MiB);
#endif
}

QTEST_GUILESS_MAIN(TextStoreTest)
#include "text_store_test.moc"

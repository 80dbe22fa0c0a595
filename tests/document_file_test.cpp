// SPDX-License-Identifier: MIT
#include "support/ByteConversions.h"
#include "support/CrLf.h"
#include "support/FileSizeLimit.h"
#include "window/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <random>
#include <thread>

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read)");
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A document whose text is `parts` joined, each part a piece of its own (alternately from the
// original store and typed), so that spans end where the parts do.
ByteDocument documentOf(const QList<QByteArray>& parts) {
    auto store = std::make_shared<TextStore>();
    for (qsizetype i = 0; i < parts.size(); i += 2)
        store->append(view(parts[i]));
    ByteDocument document;
    document.reset(store, store->size());
    std::size_t at = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i % 2 == 1)
            document.replace(at, at, view(parts[i]));
        at += static_cast<std::size_t>(parts[i].size());
    }
    return document;
}

} // namespace

class DocumentFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readIndexesTheFile_data();
    void readIndexesTheFile();
    void readFailures_data();
    void readFailures();
    void writeTurnsEveryBreakIntoCrLf_data();
    void writeTurnsEveryBreakIntoCrLf();
    void writeLargeTextAcrossBufferEnds();
    void failedWriteKeepsTheOldFile();
    void writeOnAnotherThreadWhileEditing();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void DocumentFileTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void DocumentFileTest::readIndexesTheFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte += char(i);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("every byte value") << everyByte;
    // Slices of the read end between a CR and its LF.
    QTest::newRow("larger than one slice") << (QByteArray(MiB - 1, 'x') + "\r\n" + everyByte);
}

void DocumentFileTest::readIndexesTheFile() {
    QFETCH(QByteArray, bytes);
    writeAll(path("a.txt"), bytes);
    const DocumentRead read = readDocumentFile(nativePath(path("a.txt")));
    QCOMPARE(read.status, FileReadStatus::Ok);
    QCOMPARE(read.errorNumber, 0);
    QVERIFY(read.text != nullptr);
    QVERIFY(bytesOf(read.text->copy(0, read.text->size())) == bytes);
    const qsizetype breaks =
        bytes.count("\r\n") + bytes.count('\r') + bytes.count('\n') - 2 * bytes.count("\r\n");
    QCOMPARE(read.text->lineCount(), std::size_t(breaks + 1));
}

void DocumentFileTest::readFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FileReadStatus>("status");
    QTest::addColumn<int>("errorNumber");
    QTest::newRow("missing") << "missing" << FileReadStatus::CannotOpen << ENOENT;
    QTest::newRow("folder") << "folder" << FileReadStatus::CannotOpen << EISDIR;
    QTest::newRow("over the given limit") << "limit" << FileReadStatus::TooLarge << EFBIG;
    QTest::newRow("over what a store holds") << "huge" << FileReadStatus::TooLarge << EFBIG;
    QTest::newRow("reading fails") << "read error" << FileReadStatus::ReadFailed << EIO;
}

void DocumentFileTest::readFailures() {
    QFETCH(QString, kind);
    QFETCH(FileReadStatus, status);
    QFETCH(int, errorNumber);
    QString target = path("a.txt");
    std::size_t limit = TextStore::MaxBytes;
    if (kind == "folder") {
        target = dir_->path();
    } else if (kind == "limit") {
        writeAll(target, QByteArray(101, 'x'));
        limit = 100;
    } else if (kind == "huge") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(TextStore::MaxBytes) + 1)); // sparse: takes no disk space
    } else if (kind == "read error") {
        // A regular file whose first read fails: the start of the address space is unmapped.
        target = QStringLiteral("/proc/self/mem");
    }
    const DocumentRead read = readDocumentFile(nativePath(target), limit);
    QCOMPARE(read.status, status);
    QCOMPARE(read.errorNumber, errorNumber);
    QVERIFY(read.text == nullptr);
}

void DocumentFileTest::writeTurnsEveryBreakIntoCrLf_data() {
    QTest::addColumn<QList<QByteArray>>("parts");
    using L = QList<QByteArray>;
    QTest::newRow("empty") << L{};
    QTest::newRow("no break") << L{"abc"};
    QTest::newRow("each kind of break") << L{"a\r\nb\rc\nd"};
    QTest::newRow("CR | LF across pieces") << L{"a\r", "\nb"};
    QTest::newRow("CR | other across pieces") << L{"a\r", "b\n"};
    QTest::newRow("LF | CR across pieces") << L{"a\n", "\rb"};
    QTest::newRow("CR | CR LF") << L{"\r", "\r\n"};
    QTest::newRow("CR | LF | LF") << L{"\r", "\n", "\n"};
    QTest::newRow("break at the very end") << L{"x\r"};
    QTest::newRow("other bytes as they are")
        << L{QByteArray("\0\x81\r\x82\xA0", 5), QByteArray("\n\xFA\x4A\xFF", 4)};
}

void DocumentFileTest::writeTurnsEveryBreakIntoCrLf() {
    QFETCH(QList<QByteArray>, parts);
    const ByteDocument document = documentOf(parts);
    const std::string text = document.copy(0, document.size());
    const FileWriteStatus status =
        writeDocumentFile(nativePath(path("out.txt")), document.snapshot(0, document.size()));
    QCOMPARE(status, FileWriteStatus::Ok);
    QCOMPARE(readAll(path("out.txt")).toHex(' '), bytesOf(withCrLf(text)).toHex(' '));
}

void DocumentFileTest::writeLargeTextAcrossBufferEnds() {
    // Random breaks in a text of several buffers, from a store's blocks and typed pieces.
    std::mt19937 random(7);
    const std::string alphabet("\r\n\r\nab\x81\x00", 8);
    QList<QByteArray> parts;
    for (int i = 0; i < 9; ++i) {
        QByteArray part(i % 2 == 0 ? qsizetype(MiB) + 3 : 5, 'x');
        for (char& c : part)
            c = alphabet[random() % alphabet.size()];
        parts << part;
    }
    const ByteDocument document = documentOf(parts);
    const std::string text = document.copy(0, document.size());
    QCOMPARE(writeDocumentFile(nativePath(path("out.txt")), document.snapshot(0, document.size())),
             FileWriteStatus::Ok);
    QVERIFY(readAll(path("out.txt")) == bytesOf(withCrLf(text)));
}

void DocumentFileTest::failedWriteKeepsTheOldFile() {
    writeAll(path("a.txt"), "old content");
    const ByteDocument document = documentOf({QByteArray(200000, '\n')});
    {
        const FileSizeLimit limit(4096);
        QCOMPARE(writeDocumentFile(nativePath(path("a.txt")), document.snapshot(0, 200000)),
                 FileWriteStatus::WriteFailed);
    }
    QCOMPARE(readAll(path("a.txt")), QByteArray("old content"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.txt"}));

    const QString missing = path(QStringLiteral("存在しない/a.txt"));
    QCOMPARE(writeDocumentFile(nativePath(missing), document.snapshot(0, 1)),
             FileWriteStatus::CannotCreate);
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    QCOMPARE(writeDocumentFile(nativePath(path("folder")), document.snapshot(0, 1)),
             FileWriteStatus::CannotCreate);
    QVERIFY(QFileInfo(path("folder")).isDir());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.txt"}));
}

void DocumentFileTest::writeOnAnotherThreadWhileEditing() {
    ByteDocument document = documentOf({QByteArray(3 * MiB, 'a') + "\r"});
    const ByteDocument::Snapshot snapshot = document.snapshot(0, document.size());
    const std::string expected = withCrLf(snapshot.copy());
    FileWriteStatus status = FileWriteStatus::CannotCreate;
    std::thread writer([&] { status = writeDocumentFile(nativePath(path("out.txt")), snapshot); });
    // The added store grows into new blocks while the snapshot is written.
    for (int i = 0; i < 20000; ++i)
        document.replace(document.size(), document.size(), std::string(100, '\n'), true);
    writer.join();
    QCOMPARE(status, FileWriteStatus::Ok);
    QVERIFY(readAll(path("out.txt")) == bytesOf(expected));
}

QTEST_GUILESS_MAIN(DocumentFileTest)
#include "document_file_test.moc"

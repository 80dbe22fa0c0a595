// SPDX-License-Identifier: MIT
#include "support/ByteConversions.h"
#include "window/FileBytes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Converts the path to the platform's local file-name encoding, because readFileBytes takes a
// std::string rather than a QString.
std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Writes the fixture through QFile so that the expected bytes never depend on readFileBytes. If a
// QVERIFY or QCOMPARE fails here, it only returns from this helper, but the failure is still
// recorded against the running test.
void writeWithQt(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Returns the 256 byte values 0 through 255 in order, so NUL and high bytes must come back
// unchanged.
QByteArray everyByte() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    return bytes;
}

} // namespace

class FileBytesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readWholeFile_data();
    void readWholeFile();
    void readMissingFile();
    void readDirectory();
    void readWithoutPermission();
    void readRefusesAFileOverTheLimit_data();
    void readRefusesAFileOverTheLimit();
    void readSpecialFilesDoesNotBlock_data();
    void readSpecialFilesDoesNotBlock();
    void readFailingPartWay();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// Runs before each test function. Replacing the unique_ptr destroys the previous QTemporaryDir,
// which removes that directory, so each test starts in an empty directory.
void FileBytesTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void FileBytesTest::readWholeFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << "empty.txt" << QByteArray();
    QTest::newRow("text with line ends") << "a.txt" << QByteArray("HTTP/1.0 200 OK\r\n\r\nbody\n");
    QTest::newRow("every byte value") << "binary" << everyByte();
    // 256 bytes repeated 12 * 1024 + 7 times gives 3,147,520 bytes, a size that is not a round
    // multiple of a power of two.
    QTest::newRow("larger than one read") << "big.bin" << everyByte().repeated(12 * 1024 + 7);
    // The Japanese file name checks the encodeName path, and the contents start with a
    // continuation byte, so they are not valid UTF-8.
    QTest::newRow("UTF-8 file name")
        << QStringLiteral("結果 ファイル.txt") << QByteArray("\x8C\x8B\x89\xCA");
}

void FileBytesTest::readWholeFile() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = dir_->filePath(name);

    writeWithQt(path, bytes);
    const FileRead read = readFileBytes(nativePath(path));
    QCOMPARE(read.status, FileReadStatus::Ok);
    QCOMPARE(read.errorNumber, 0);
    QCOMPARE(bytesOf(read.bytes), bytes);
}

void FileBytesTest::readMissingFile() {
    const FileRead read = readFileBytes(nativePath(dir_->filePath("vostrelline.ini")));
    QCOMPARE(read.status, FileReadStatus::CannotOpen);
    QCOMPARE(read.errorNumber, ENOENT);
    QVERIFY(read.bytes.empty());
}

void FileBytesTest::readDirectory() {
    const FileRead read = readFileBytes(nativePath(dir_->path()));
    QCOMPARE(read.status, FileReadStatus::CannotOpen);
    QCOMPARE(read.errorNumber, EISDIR);
    QVERIFY(read.bytes.empty());
}

void FileBytesTest::readWithoutPermission() {
    const QString path = dir_->filePath("secret.ini");
    writeWithQt(path, "url=a\n");
    // Mode 0 clears every permission bit. A user such as root can still read the file, so the
    // access check skips the test in that case.
    QCOMPARE(::chmod(nativePath(path).c_str(), 0), 0);
    if (::access(nativePath(path).c_str(), R_OK) == 0)
        QSKIP("This user reads files regardless of their permissions");

    const FileRead read = readFileBytes(nativePath(path));
    QCOMPARE(read.status, FileReadStatus::CannotOpen);
    QCOMPARE(read.errorNumber, EACCES);
    QVERIFY(read.bytes.empty());
}

void FileBytesTest::readRefusesAFileOverTheLimit_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<FileReadStatus>("expected");
    // The limit passed below is 100, so exactly 100 bytes is accepted and 101 is refused, making
    // the limit inclusive.
    QTest::newRow("at the limit") << 100 << FileReadStatus::Ok;
    QTest::newRow("one byte over") << 101 << FileReadStatus::TooLarge;
    QTest::newRow("empty") << 0 << FileReadStatus::Ok;
}

void FileBytesTest::readRefusesAFileOverTheLimit() {
    QFETCH(int, size);
    QFETCH(FileReadStatus, expected);
    const QString path = dir_->filePath("doc.txt");
    writeWithQt(path, QByteArray(size, 'x'));
    const FileRead read = readFileBytes(nativePath(path), 100);
    QCOMPARE(read.status, expected);
    // A refused file must come back with no bytes at all, not with its first 100.
    QCOMPARE(read.bytes.size(), expected == FileReadStatus::Ok ? std::size_t(size) : 0);
}

void FileBytesTest::readSpecialFilesDoesNotBlock_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("makeFifo");
    // The empty path is replaced in the test by a FIFO inside the temporary directory. Opening a
    // FIFO for reading with no writer can wait indefinitely.
    QTest::newRow("FIFO without a writer") << QString() << true;
    QTest::newRow("endless device") << QStringLiteral("/dev/zero") << false;
}

void FileBytesTest::readSpecialFilesDoesNotBlock() {
    QFETCH(QString, path);
    QFETCH(bool, makeFifo);
    if (makeFifo) {
        path = dir_->filePath("fifo.ini");
        QCOMPARE(::mkfifo(nativePath(path).c_str(), 0600), 0);
    } else if (!QFile::exists(path)) {
        QSKIP("No such device here");
    }

    QElapsedTimer timer;
    timer.start();
    const FileRead read = readFileBytes(nativePath(path));
    // Five seconds bounds the call, so a read that blocks on the FIFO or keeps reading from
    // /dev/zero fails instead of hanging the run.
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(read.status, FileReadStatus::CannotOpen);
    QVERIFY(read.bytes.empty());
}

void FileBytesTest::readFailingPartWay() {
    // A regular file whose first read fails: the start of the address space is unmapped.
    const std::string path = "/proc/self/mem";
    // Skips the test on systems without /proc or where this process may not read its own memory
    // file.
    if (::access(path.c_str(), R_OK) != 0)
        QSKIP("No process memory file here");

    const FileRead read = readFileBytes(path);
    QCOMPARE(read.status, FileReadStatus::ReadFailed);
    // The read must report the failure from the read itself, with errno EIO, not an open failure.
    QCOMPARE(read.errorNumber, EIO);
    QVERIFY(read.bytes.empty());
}

QTEST_GUILESS_MAIN(FileBytesTest)
#include "file_bytes_test.moc"

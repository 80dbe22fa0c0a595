// SPDX-License-Identifier: MIT
#include "support/ByteConversions.h"
#include "support/CrLf.h"
#include "support/FileSizeLimit.h"
#include "window/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

// Encodes a Qt path into the local 8-bit file-name form with QFile::encodeName, because the
// document-file functions take their path as a std::string.
std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Gives the marker "(cannot read)" instead of contents when the file cannot be opened, so a
// comparison with expected bytes fails visibly rather than matching an empty file.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read)");
}

// On failure QVERIFY and QCOMPARE return from this helper only, after recording the failure; the
// calling test keeps running, so later checks may fail as well.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A document whose text is `parts` joined, each part a piece of its own (alternately from the
// original store and typed), so that spans end where the parts do.
ByteDocument documentOf(const QList<QByteArray>& parts) {
    // Even-indexed parts go into the store in one run, and odd ones are typed at their offsets
    // afterwards. For parts {"\r", "\n", "\n"} the store holds "\r\n" and the document starts as
    // "\r\n". Then "\n" is typed at offset 1, which gives "\r\n\n".
    auto store = std::make_shared<TextStore>();
    for (qsizetype i = 0; i < parts.size(); i += 2)
        store->append(view(parts[i]));
    ByteDocument document;
    document.reset(store, store->size());
    // `at` is where the next part begins in the growing document; it moves past every part, stored
    // or typed, so each typed part lands after all the parts before it.
    std::size_t at = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i % 2 == 1)
            document.replace(at, at, view(parts[i]));
        at += static_cast<std::size_t>(parts[i].size());
    }
    return document;
}

// Saves `text` as a single stored piece, for tests that check what happens to the file rather than
// how piece ends are handled.
FileWriteStatus save(const QString& path, const QByteArray& text) {
    const ByteDocument document = documentOf({text});
    return writeDocumentFile(nativePath(path), document.snapshot(0, document.size()));
}

// Stops the whole run with qFatal when the path cannot be stat'ed, since the inode, mode and owner
// comparisons need a real entry.
struct stat statusOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        qFatal("no file at %s", qPrintable(path));
    return status;
}

// The user without rights that every system has.
const passwd* nobody() {
    return ::getpwnam("nobody");
}

// Runs `work` in a child process that acts as nobody and gives back what it returns (-1 when
// the child could not become nobody).
int asNobody(const std::function<int()>& work) {
    // The child drops its supplementary groups, then its group, and only then its user id, because
    // once the user id is no longer root it can no longer change its group.
    const pid_t child = ::fork();
    if (child == 0) {
        const passwd* user = nobody();
        if (::setgroups(0, nullptr) != 0 || ::setgid(user->pw_gid) != 0 ||
            ::setuid(user->pw_uid) != 0)
            ::_exit(255);
        ::_exit(work());
    }
    int status = 0;
    // -1 also covers a failed fork, a waitpid that returns another pid, and a child that ended by
    // a signal; only exit codes 0 to 254 come back as work's result.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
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
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void readOnlyFilesAreRefused_data();
    void readOnlyFilesAreRefused();
    void savingKeepsTheFileItself_data();
    void savingKeepsTheFileItself();
    void writeOnAnotherThreadWhileEditing();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    // Replaced by init before every test function, so releasing the previous QTemporaryDir removes
    // the previous test's folder and files.
    std::unique_ptr<QTemporaryDir> dir_;
};

void DocumentFileTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void DocumentFileTest::readIndexesTheFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Bytes 0 to 255 in order contain one lone LF (10) and one lone CR (13), so this row has two
    // breaks and three lines.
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
    // Counts breaks the way the line index must: each CR LF once, plus each lone CR and each lone
    // LF. For "a\r\nb\rc\nd" this is 1 + 2 + 2 - 2 = 3 breaks, so 4 lines; an empty file has 1
    // line.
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
    // By default the limit is the store's own maximum, so only the "limit" row tightens it, to 100
    // bytes against a 101-byte file; a.txt is written only by the rows that need it, which leaves
    // it missing for ENOENT.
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
    // No failure returns a partly read text.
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
    // The expected bytes come from withCrLf over the joined copy, so the written file must be the
    // same however the text is split into pieces.
    const std::string text = document.copy(0, document.size());
    const FileWriteStatus status =
        writeDocumentFile(nativePath(path("out.txt")), document.snapshot(0, document.size()));
    QCOMPARE(status, FileWriteStatus::Ok);
    // Compared as spaced hex, so a mismatch shows readable byte values.
    QCOMPARE(readAll(path("out.txt")).toHex(' '), bytesOf(withCrLf(text)).toHex(' '));
}

void DocumentFileTest::writeLargeTextAcrossBufferEnds() {
    // Random breaks in a text of several buffers, from a store's blocks and typed pieces.
    std::mt19937 random(7);
    // Eight characters with a zero byte at the end, kept by the explicit length; CR and LF each
    // appear twice, so breaks are frequent.
    const std::string alphabet("\r\n\r\nab\x81\x00", 8);
    QList<QByteArray> parts;
    for (int i = 0; i < 9; ++i) {
        // Stored parts are MiB + 3 bytes and typed parts 5 bytes: five stored and four typed,
        // about 5 MiB in all. Piece ends therefore fall at offsets that are not multiples of a
        // mebibyte.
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

void DocumentFileTest::failedWriteKeepsTheOldFile_data() {
    QTest::addColumn<bool>("twoNames");
    QTest::newRow("a file replaced") << false;
    // Written in place, but only once the whole text is on the disk beside it.
    QTest::newRow("a file with a second name") << true;
}

void DocumentFileTest::failedWriteKeepsTheOldFile() {
    QFETCH(bool, twoNames);
    writeAll(path("a.txt"), "old content");
    if (twoNames)
        QCOMPARE(::link(QFile::encodeName(path("a.txt")), QFile::encodeName(path("b.txt"))), 0);
    const QStringList files = twoNames ? QStringList{"a.txt", "b.txt"} : QStringList{"a.txt"};
    // The text is already 200000 bytes before any conversion, far more than the 4096-byte limit
    // that follows.
    const ByteDocument document = documentOf({QByteArray(200000, '\n')});
    {
        // The limit object lives only in this block, so the reads and writes after it run without
        // the limit.
        const FileSizeLimit limit(4096);
        QCOMPARE(writeDocumentFile(nativePath(path("a.txt")), document.snapshot(0, 200000)),
                 FileWriteStatus::WriteFailed);
    }
    for (const QString& name : files)
        QCOMPARE(readAll(path(name)), QByteArray("old content"));
    // Listing hidden files as well checks that the failed write left no other file of any kind in
    // the folder.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), files);

    // The non-ASCII folder does not exist, so the file cannot be created; the name also goes
    // through nativePath encoding.
    const QString missing = path(QStringLiteral("存在しない/a.txt"));
    QCOMPARE(writeDocumentFile(nativePath(missing), document.snapshot(0, 1)),
             FileWriteStatus::CannotCreate);
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    // A folder as the target must be refused and still be a folder afterwards.
    QCOMPARE(writeDocumentFile(nativePath(path("folder")), document.snapshot(0, 1)),
             FileWriteStatus::CannotCreate);
    QVERIFY(QFileInfo(path("folder")).isDir());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), files);
}

void DocumentFileTest::readOnlyFilesAreRefused_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("byNobody");
    // The mode alone decides, for the superuser as well.
    QTest::newRow("read-only for everyone") << 0444 << false;
    QTest::newRow("readable by its owner alone") << 0400 << false;
    QTest::newRow("no rights at all") << 0 << false;
    // The mode lets the owner write; the system refuses anyone else.
    QTest::newRow("another user's file") << 0644 << true;
}

void DocumentFileTest::readOnlyFilesAreRefused() {
    QFETCH(int, mode);
    QFETCH(bool, byNobody);
    if (byNobody && (::geteuid() != 0 || nobody() == nullptr))
        QSKIP("acting as another user takes the superuser and a user named nobody");
    writeAll(path("a.txt"), "old content");
    // The folder is opened to everyone, so only the file's own mode, or for nobody its owner, can
    // refuse the save.
    QCOMPARE(::chmod(QFile::encodeName(dir_->path()), 0777), 0);
    QCOMPARE(::chmod(QFile::encodeName(path("a.txt")), mode_t(mode)), 0);
    const struct stat before = statusOf(path("a.txt"));

    // Returns the status as an int so that it can travel through the child's exit code in
    // asNobody.
    const auto write = [this] { return static_cast<int>(save(path("a.txt"), "new")); };
    const int status = byNobody ? asNobody(write) : write();
    QCOMPARE(status, static_cast<int>(FileWriteStatus::CannotCreate));

    const struct stat after = statusOf(path("a.txt"));
    // The same inode and mode show that the file was neither replaced nor given other rights.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    // The owner's rights are restored before reading back, since modes such as 0 would otherwise
    // refuse the read to a user who is not the superuser.
    QCOMPARE(::chmod(QFile::encodeName(path("a.txt")), 0600), 0);
    QCOMPARE(readAll(path("a.txt")), QByteArray("old content"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.txt"}));
}

void DocumentFileTest::savingKeepsTheFileItself_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a file with a second name") << "hard link";
    QTest::newRow("another user's file, saved by the superuser") << "other owner";
    // The owner cannot be given away: the file is written in place.
    QTest::newRow("another user's file that anyone may write") << "writable by all";
}

void DocumentFileTest::savingKeepsTheFileItself() {
    QFETCH(QString, kind);
    const passwd* user = nobody();
    if (kind != "hard link" && (::geteuid() != 0 || user == nullptr))
        QSKIP("files of another user take the superuser and a user named nobody");
    writeAll(path("a.txt"), "old content that is longer");
    const mode_t mode = kind == "writable by all" ? 0666 : 0640;
    QCOMPARE(::chmod(QFile::encodeName(path("a.txt")), mode), 0);
    if (kind == "hard link")
        QCOMPARE(::link(QFile::encodeName(path("a.txt")), QFile::encodeName(path("b.txt"))), 0);
    if (kind == "other owner")
        QCOMPARE(::chown(QFile::encodeName(path("a.txt")), user->pw_uid, user->pw_gid), 0);
    const struct stat before = statusOf(path("a.txt"));

    if (kind == "writable by all") {
        // The folder is opened to everyone, so nobody could create a new file beside a.txt, whose
        // own mode is 0666.
        QCOMPARE(::chmod(QFile::encodeName(dir_->path()), 0777), 0);
        const int status =
            asNobody([this] { return static_cast<int>(save(path("a.txt"), "new\ntext")); });
        QCOMPARE(status, static_cast<int>(FileWriteStatus::Ok));
    } else {
        QCOMPARE(save(path("a.txt"), "new\ntext"), FileWriteStatus::Ok);
    }

    // The LF is expected as CR LF, and the shorter new text replaces all of the longer old
    // content, with no tail left behind.
    QCOMPARE(readAll(path("a.txt")), QByteArray("new\r\ntext"));
    const struct stat after = statusOf(path("a.txt"));
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    if (kind == "hard link") {
        // The same inode and a link count of 2 show that both names still share the one file that
        // was written.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_nlink, nlink_t(2));
        QCOMPARE(readAll(path("b.txt")), QByteArray("new\r\ntext"));
    }
    const QStringList files =
        kind == "hard link" ? QStringList{"a.txt", "b.txt"} : QStringList{"a.txt"};
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), files);
}

void DocumentFileTest::writeOnAnotherThreadWhileEditing() {
    // Three mebibytes of 'a' end in a CR, so the last break sits at the very end of the snapshot.
    ByteDocument document = documentOf({QByteArray(3 * MiB, 'a') + "\r"});
    const ByteDocument::Snapshot snapshot = document.snapshot(0, document.size());
    // The expected bytes come from the snapshot taken before the thread starts, so the edits made
    // afterwards must not reach the file.
    const std::string expected = withCrLf(snapshot.copy());
    // Starts as a value other than Ok, so a writer that never assigned it would fail the check;
    // the main thread reads it only after join.
    FileWriteStatus status = FileWriteStatus::CannotCreate;
    std::thread writer([&] { status = writeDocumentFile(nativePath(path("out.txt")), snapshot); });
    // The added store grows into new blocks while the snapshot is written.
    for (int i = 0; i < 20000; ++i)
        document.replace(document.size(), document.size(), std::string(100, '\n'), true);
    writer.join();
    QCOMPARE(status, FileWriteStatus::Ok);
    QVERIFY(readAll(path("out.txt")) == bytesOf(expected));
}

// Runs the slots under a QCoreApplication, with no GUI; the .moc include supplies the meta-object
// code for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(DocumentFileTest)
#include "document_file_test.moc"

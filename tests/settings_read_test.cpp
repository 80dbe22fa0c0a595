// SPDX-License-Identifier: MIT
// Which files count as not there, and what of a file is read, on real files.

#include "support/ActingAsNobody.h"
#include "support/ByteConversions.h"
#include "window/Settings.h"
#include "window/SettingsRead.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

Q_DECLARE_METATYPE(FileReadStatus)

namespace {

enum class Kind { Text, Missing, NoReadPermission, Folder, Pipe, SymlinkLoop, FailingRead, Huge };

// 100 MB of lines without "=" between a head and a tail of settings.
constexpr qint64 hugeSize = 100 * 1000 * 1000;

Settings with(const std::function<void(Settings&)>& change) {
    Settings s;
    change(s);
    return s;
}

// Lines without "=" that fill a file up to `size` bytes, each ending in LF.
QByteArray filler(qsizetype size) {
    QByteArray bytes(size, 'x');
    for (qsizetype i = 63; i < size; i += 64)
        bytes[i] = '\n';
    if (size > 0)
        bytes[size - 1] = '\n';
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void writeHuge(const QString& path, const QByteArray& head, const QByteArray& tail) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(head), head.size());
    const QByteArray block = filler(1 << 20);
    qint64 left = hugeSize - head.size() - tail.size();
    while (left > 0) {
        const QByteArray piece = block.left(std::min<qint64>(left, block.size()));
        QCOMPARE(file.write(piece), piece.size());
        left -= piece.size();
    }
    QCOMPARE(file.write(tail), tail.size());
}

} // namespace

class SettingsReadTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        // Open to every user, so that only a file's own mode keeps "nobody" out.
        QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0755) == 0);
    }

    void files_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<FileReadStatus>("status");
        QTest::addColumn<Settings>("settings");

        const auto read = FileReadStatus::Ok;
        const auto absent = FileReadStatus::CannotOpen;
        const Settings none;
        const Settings widthAndUrl = with([](Settings& s) {
            s.urls = {"http://a"};
            s.width = 600;
        });

        QTest::newRow("ordinary file")
            << Kind::Text << QByteArray("url=a\nwidth=600\n") << read << widthAndUrl;
        QTest::newRow("missing") << Kind::Missing << QByteArray() << absent << none;
        QTest::newRow("no read permission")
            << Kind::NoReadPermission << QByteArray("url=a\nwidth=600\n") << absent << none;
        QTest::newRow("folder") << Kind::Folder << QByteArray() << absent << none;
        QTest::newRow("named pipe") << Kind::Pipe << QByteArray() << absent << none;
        QTest::newRow("link to itself") << Kind::SymlinkLoop << QByteArray() << absent << none;
        QTest::newRow("reading fails part-way")
            << Kind::FailingRead << QByteArray() << FileReadStatus::ReadFailed << none;

        // The limit itself: a file of exactly that size is read whole, even its last line
        // without a line end.
        const QByteArray lastLine("width=600");
        QTest::newRow("as long as the limit")
            << Kind::Text
            << "url=a\n" + filler(qsizetype(settingsReadLimit) - 6 - lastLine.size()) + lastLine
            << read << widthAndUrl;
        // One byte more, and the line cut there is dropped: never "width=60".
        QTest::newRow("line cut at the limit")
            << Kind::Text
            << "url=a\n" + filler(qsizetype(settingsReadLimit) - 6 - lastLine.size() + 1) + lastLine
            << read << with([](Settings& s) { s.urls = {"http://a"}; });
        // A CR at the limit ends its line even though its LF lies beyond.
        QTest::newRow("CR LF across the limit")
            << Kind::Text
            << "url=a\n" + filler(qsizetype(settingsReadLimit) - 6 - lastLine.size() - 1) +
                   lastLine + "\r\nheight=400\n"
            << read << widthAndUrl;
        QTest::newRow("one line longer than the limit")
            << Kind::Text << "url=" + QByteArray(qsizetype(settingsReadLimit) + 1, 'a') << read
            << none;
        // A file of that size is no settings file; what a person may have written at its top
        // still counts, what lies beyond the limit is never read.
        QTest::newRow("100 MB, settings at both ends")
            << Kind::Huge << QByteArray() << read << widthAndUrl;
    }

    void files() {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, contents);
        QFETCH(FileReadStatus, status);
        QFETCH(Settings, settings);

        const QString path = folder.filePath(QString::fromLatin1(QTest::currentDataTag()));
        const QByteArray localPath = QFile::encodeName(path);
        switch (kind) {
        case Kind::Text:
        case Kind::NoReadPermission:
            writeFile(path, contents);
            break;
        case Kind::Missing:
            break;
        case Kind::Folder:
            QVERIFY(QDir().mkdir(path));
            break;
        case Kind::Pipe:
            QCOMPARE(::mkfifo(localPath.constData(), 0644), 0);
            break;
        case Kind::SymlinkLoop:
            QCOMPARE(::symlink(localPath.constData(), localPath.constData()), 0);
            break;
        case Kind::FailingRead:
            // Regular to look at, but its first byte is memory no one has mapped.
            QCOMPARE(::symlink("/proc/self/mem", localPath.constData()), 0);
            break;
        case Kind::Huge:
            writeHuge(path, "url=a\nwidth=600\n", "\nurl=end\nheight=400\n");
            break;
        }

        FileRead result;
        if (kind == Kind::NoReadPermission) {
            QCOMPARE(::chmod(localPath.constData(), 0), 0);
            const QString beside = path + QStringLiteral(".readable");
            writeFile(beside, "url=b\n");
            const ActingAsNobody nobody;
            result = readSettingsFile(localPath.toStdString());
            // Not a folder that keeps everyone out: a readable file beside it reads.
            QCOMPARE(readSettingsFile(QFile::encodeName(beside).toStdString()).status,
                     FileReadStatus::Ok);
        } else {
            result = readSettingsFile(localPath.toStdString());
        }

        QCOMPARE(result.status, status);
        QVERIFY(result.bytes.size() <= settingsReadLimit);
        if (status != FileReadStatus::Ok)
            QVERIFY(result.bytes.empty());
        if (kind == Kind::Text && contents.size() <= qsizetype(settingsReadLimit))
            QCOMPARE(bytesOf(result.bytes), contents);
        QCOMPARE(parseSettings(result.bytes), settings);
    }
};

QTEST_GUILESS_MAIN(SettingsReadTest)
#include "settings_read_test.moc"

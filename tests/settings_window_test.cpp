// SPDX-License-Identifier: MIT
// The settings file applied to a real window: at start-up and again as New does it.
// The file lies beside the test executable, where the program looks for its own.

#include "support/ActingAsNobody.h"
#include "support/SampleSettings.h"
#include "window/Form1.h"
#include "window/Settings.h"
#include "window/SharedSettings.h"
#include "window/toolkit/ClientArea.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

// The executable path goes to local 8-bit bytes and through settingsPathFor, and the result is
// decoded back. That way the test names the same file the program reads, non-ASCII paths included.
QString settingsPath() {
    const QByteArray executable = QFile::encodeName(QCoreApplication::applicationFilePath());
    return QFile::decodeName(QByteArray::fromStdString(settingsPathFor(executable.toStdString())));
}

// Some tests leave a directory at the settings path, which QFile::remove does not delete, so that
// case uses rmdir. rmdir removes only an empty directory.
void removeSettings() {
    const QString path = settingsPath();
    if (QFileInfo(path).isDir())
        QDir().rmdir(path);
    else
        QFile::remove(path);
}

// Removing first keeps a directory, pipe or unreadable file from an earlier row from making the
// open fail. A failed check returns from this helper only; the caller carries on.
void writeSettings(const QByteArray& bytes) {
    removeSettings();
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Text in the program's byte encoding. It is used to write non-ASCII settings and to compare texts
// byte by byte.
QByteArray programText(const QString& text) {
    return QByteArray::fromStdString(cp932::encode(text));
}

// All entries in list order, index 0 first. The edit text is not included.
QStringList items(const QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// Noise without NUL bytes, so nothing ends the text early.
QByteArray noise(qsizetype size) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(1, 256));
    return bytes;
}

// Each value is one way the settings path exists without giving usable text, or gives only its
// start in the Huge cases.
enum class Unreadable { Directory, Fifo, NoReadPermission, SymlinkLoop, Huge, HugeBinary };
// How placement() checks the shown window: exact top-left, centred, or merely within the screen.
enum class Placement { Exact, Centred, InsideScreen };

} // namespace

// Registering the enums lets them serve as test-data columns.
Q_DECLARE_METATYPE(Unreadable)
Q_DECLARE_METATYPE(Placement)

class SettingsWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;
    // Title and text of each error box, collected by the presenter installed in init instead of
    // showing a dialog.
    QList<QPair<QString, QString>> errorBoxes;

    // Constructing the form is what reads the settings at start-up. Any earlier form is destroyed
    // first.
    void build() { form = std::make_unique<TForm1>(); }

    // Frame geometry is known only once the window is exposed, so size and position checks of the
    // framed window come after this.
    void showAndWait() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // Compares the frame's centre with the centre of the available area, allowing 2 pixels of
    // Manhattan distance for rounding. An offset of (1,1) passes; (2,1) does not.
    void checkCentred() {
        const QRect area = form->screen()->availableGeometry();
        const QPoint offset = form->frameGeometry().center() - area.center();
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
    }

    // The state the form has when no key applies: client 512 by 242, empty history, command panel
    // 73 wide, flag 0, empty proxy URL.
    void checkDefaults() {
        QCOMPARE(form->clientWidth(), 512);
        QCOMPARE(form->clientHeight(), 242);
        QCOMPARE(form->cboUrl->count(), 0);
        QVERIFY(!form->BHide->isChecked());
        QCOMPARE(form->pnlCommand->width(), 73);
        QCOMPARE(form->rgrVersion->tag(), 0);
        QCOMPARE(form->edtProxyUrl->text(), QString());
    }

private slots:
    // Set once for all tests, so error boxes carry the application's title.
    void initTestCase() { toolkit::setApplicationTitle(AppName); }

    // Removing the settings first keeps a file left by a failed test from applying. Error boxes
    // are captured in errorBoxes rather than shown.
    void init() {
        removeSettings();
        errorBoxes.clear();
        toolkit::setErrorBoxPresenter([this](const QString& title, const QString& text) {
            errorBoxes.append({title, text});
        });
    }

    // The form is destroyed while the capturing presenter is still installed. The settings go
    // last, so the next test starts with none.
    void cleanup() {
        form.reset();
        toolkit::setErrorBoxPresenter({});
        removeSettings();
    }

    // Builds from the sample file and checks every effect it has before showing the window, then
    // checks the size and centring again once the window is on screen. Before show there is no
    // frame, so the whole window size and the client width are both 640.
    void sampleFile() {
        writeSettings(SampleSettingsFile);
        build();
        QCOMPARE(errorBoxes.size(), 0);
        QCOMPARE(items(form->cboUrl),
                 QStringList({"/http://intranet/index.html", "http://server1/"}));
        QCOMPARE(form->cboUrl->currentText(), QString());
        QCOMPARE(form->edtProxyUrl->text(), QStringLiteral("proxyhost:8080"));
        QCOMPARE(form->edtProxy->text(), QStringLiteral("proxyhost:8080"));
        QCOMPARE(form->rgrVersion->tag(), 1);
        QCOMPARE(form->frameGeometry().size(), QSize(640, 480));
        QCOMPARE(form->clientWidth(), 640);
        QVERIFY(form->BHide->isChecked());
        // A checked BHide goes with a command panel collapsed to zero width.
        QCOMPARE(form->pnlCommand->width(), 0);
        // The terminal panel takes the client width less 16, so 640 - 16 = 624 here. Its height is
        // the client height less 25.
        QCOMPARE(form->pnlTerminal->width(), 640 - 16);
        QCOMPARE(form->pnlTerminal->height(), form->clientHeight() - 25);
        // Header lines are stored with CRLF ends, one pair per header.
        QCOMPARE(ExtraHeaders, ByteText("User-Agent: test\r\nAccept: text/plain\r\n"));
        showAndWait();
        // The frame size can settle only after the window is exposed, so this retries until it is
        // 640 by 480.
        QTRY_COMPARE(form->frameGeometry().size(), QSize(640, 480));
        checkCentred();
    }

    void noFileGivesDefaults() {
        // Set beforehand so the check below shows that start-up clears the headers rather than
        // leaving them as they were.
        ExtraHeaders = "Left: over\r\n";
        build();
        QCOMPARE(errorBoxes.size(), 0);
        checkDefaults();
        QCOMPARE(ExtraHeaders, ByteText());
        showAndWait();
        checkCentred();
        checkDefaults();
    }

    // Neither at start nor on New does a settings file that cannot be read bring an error
    // box: every key counts as absent. Of a huge file only the start is read, in bounded time.
    void unreadableFileIsNoError_data() {
        QTest::addColumn<Unreadable>("kind");
        QTest::newRow("directory") << Unreadable::Directory;
        QTest::newRow("named pipe without writer") << Unreadable::Fifo;
        QTest::newRow("no read permission") << Unreadable::NoReadPermission;
        QTest::newRow("link to itself") << Unreadable::SymlinkLoop;
        QTest::newRow("100 MB, settings at both ends") << Unreadable::Huge;
        QTest::newRow("huge binary file") << Unreadable::HugeBinary;
    }
    // Each row first gives the settings path its unusable form, then times construction and a New.
    // Neither may take 10 s or bring an error box.
    void unreadableFileIsNoError() {
        QFETCH(Unreadable, kind);
        const QString path = settingsPath();
        const QByteArray localPath = QFile::encodeName(path);
        switch (kind) {
        case Unreadable::Directory:
            // The path is a directory, so there is nothing to read as a file.
            QVERIFY(QDir().mkdir(path));
            break;
        case Unreadable::Fifo:
            // A plain open for reading of a pipe with no writer waits for one, so the time limit
            // below is what catches a hang.
            QCOMPARE(::mkfifo(localPath.constData(), 0600), 0);
            break;
        case Unreadable::NoReadPermission:
            writeSettings("width=600\nurl=a\n");
            // The file has content, but its mode grants nobody the right to read it.
            QCOMPARE(::chmod(localPath.constData(), 0), 0);
            break;
        case Unreadable::SymlinkLoop:
            // The link points at itself, so every attempt to open it fails with a loop error.
            QCOMPARE(::symlink(localPath.constData(), localPath.constData()), 0);
            break;
        case Unreadable::Huge: {
            writeSettings("width=600\n");
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            // Each line is 63 bytes and a newline, 64 bytes in all, and 16384 of them make 1 MiB
            // per write. The loop stops at 96 writes, 100,663,296 bytes. The keys after that are
            // never reached, which is why only the width is expected.
            const QByteArray lines = QByteArray(63, 'x').append('\n').repeated(16 * 1024);
            for (qint64 written = 0; written < 100'000'000; written += lines.size())
                QCOMPARE(file.write(lines), lines.size());
            QVERIFY(file.write("height=400\nurl=end\n") > 0);
            break;
        }
        case Unreadable::HugeBinary: {
            // 4096 bytes of noise and a NUL. What they yield is not checked for this row, only
            // time and the absence of error boxes.
            writeSettings(noise(4096) + QByteArray(1, '\0'));
            QFile file(path);
            // Growing the file through its path extends it with zero bytes up to 256 MiB.
            QVERIFY(file.resize(qint64{256} * 1024 * 1024));
            break;
        }
        }
        // Root reads whatever the mode says; as "nobody" the mode counts.
        std::optional<ActingAsNobody> nobody;
        // Emplaced after the file was written, and held until the test ends, so New below also
        // runs without root's reach.
        if (kind == Unreadable::NoReadPermission)
            nobody.emplace();

        QElapsedTimer timer;
        timer.start();
        build();
        // The elapsed time is printed on failure, so a slow read shows by how much it failed.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        // The whole list is compared, so a failure prints the title and text of each box that
        // appeared.
        QCOMPARE(errorBoxes, (QList<QPair<QString, QString>>()));
        // The global Form1 is set to this form even though nothing was read.
        QCOMPARE(Form1, form.get());
        // The same expectations are checked after start-up and after New. For Huge, only the width
        // from the first line applies; the client height stays 242 and no URL is added.
        const auto checkApplied = [&] {
            if (kind == Unreadable::Huge) {
                QCOMPARE(form->frameGeometry().width(), 600);
                QCOMPARE(form->clientHeight(), 242);
                QCOMPARE(form->cboUrl->count(), 0);
            } else if (kind != Unreadable::HugeBinary) {
                checkDefaults();
            }
        };
        checkApplied();
        showAndWait();

        timer.start();
        // New is triggered through its action, so the real menu path applies the settings again.
        form->New1->trigger();
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(errorBoxes, (QList<QPair<QString, QString>>()));
        checkApplied();
    }

    // Reading that fails after the file opened is still an error of the start.
    void failedReadIsReported() {
        // A regular file to look at, whose first byte is memory no one has mapped.
        QCOMPARE(::symlink("/proc/self/mem", QFile::encodeName(settingsPath()).constData()), 0);
        // The error box is raised during construction, before the window is shown.
        build();
        QCOMPARE(errorBoxes.size(), 1);
        QCOMPARE(errorBoxes[0].first, QStringLiteral("Vostrelline"));
        // Both sides pass through cp932::encode, so the bytes the program would show are compared,
        // with the settings path substituted into the text.
        QCOMPARE(programText(errorBoxes[0].second),
                 programText(QStringLiteral("ﾌｧｲﾙ %1 は開けません.").arg(settingsPath())));
        QCOMPARE(Form1, form.get());
        // After the failed read the form still holds its defaults.
        checkDefaults();
    }

    void binaryNoiseAroundSettings() {
        // 512 KiB of noise without NUL bytes, split in half around the settings lines. The leading
        // "\n" ends whatever line the noise left open, so "width=" starts a line.
        const QByteArray noiseBytes = noise(512 * 1024);
        writeSettings(noiseBytes.left(256 * 1024) + "\nwidth=600\nurl=found\n" +
                      noiseBytes.mid(256 * 1024));
        build();
        QCOMPARE(errorBoxes.size(), 0);
        // Before show there is no frame, so the width from the file is the widget width.
        QCOMPARE(form->width(), 600);
        QVERIFY(items(form->cboUrl).contains(QStringLiteral("http://found")));
        showAndWait();
    }

    void longHistoryStaysFast() {
        // Just under the size limit: over 87,000 different URLs.
        QByteArray file;
        int count = 0;
        // Each line is "url=h", six digits and a newline: 12 bytes. Lines are added while the
        // total stays within 1,048,576 bytes. That gives 87,381 lines, 1,048,572 bytes.
        while (file.size() + 12 <= 1024 * 1024)
            file += QByteArray("url=h") + QByteArray::number(count++).rightJustified(6, '0') + '\n';
        writeSettings(file);
        QElapsedTimer timer;
        timer.start();
        build();
        QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(errorBoxes.size(), 0);
        QCOMPARE(form->cboUrl->count(), count);
        QCOMPARE(form->cboUrl->itemText(0),
                 QStringLiteral("http://h%1").arg(count - 1, 6, 10, QChar('0')));
        QCOMPARE(form->cboUrl->currentText(), QString());
    }

    void historyMerge_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        // Each URL read goes to the top of the list, so the last one in the file comes first.
        QTest::newRow("reverse file order") << QStringList() << QByteArray("url=a\nurl=b\nurl=c\n")
                                            << QStringList({"http://c", "http://b", "http://a"});
        // The key name is matched ignoring case, and "A" repeats "a", so only the first one read
        // stays.
        QTest::newRow("letter case repeats within the file")
            << QStringList() << QByteArray("url=a\nURL=A\n") << QStringList({"http://a"});
        QTest::newRow("above the list, present items keep their place")
            << QStringList({"http://x", "http://y"}) << QByteArray("url=z\nurl=Y\n")
            << QStringList({"http://z", "http://x", "http://y"});
        QTest::newRow("full-width letters fold")
            << QStringList({"http://ＡＢ"}) << programText("url=ａｂ\n")
            << QStringList({"http://ＡＢ"});
        QTest::newRow("Greek and Cyrillic letters fold")
            << QStringList({"http://ΣД"}) << programText("url=σд\n") << QStringList({"http://ΣД"});
        // Full-width and ASCII "a" do not match, so the ASCII one is added above.
        QTest::newRow("full-width and ASCII stay apart")
            << QStringList({"http://ａ"}) << QByteArray("url=a\n")
            << QStringList({"http://a", "http://ａ"});
        QTest::newRow("markers and prefixes")
            << QStringList() << QByteArray("url=/server1/\nurl=HTTP://s/\nurl=\nurl= /\n")
            << QStringList({"/http://", "http://", "http://HTTP://s/", "/http://server1/"});
    }
    // Starts with no file, types an edit text and fills in the existing entries at the end. Only
    // then does it write the file and call FormCreate, as New does.
    void historyMerge() {
        QFETCH(QStringList, existing);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        build();
        form->cboUrl->setEditText(QStringLiteral("typed"));
        for (const QString& item : existing)
            toolkit::insertItem(form->cboUrl, form->cboUrl->count(), cp932::encode(item));
        writeSettings(file);
        form->FormCreate(form.get());
        QCOMPARE(items(form->cboUrl), expected);
        // Merging the history leaves the typed edit text alone.
        QCOMPARE(form->cboUrl->currentText(), QStringLiteral("typed"));
        // Agrees with the toolkit's own comparison: each entry is now found in the list.
        for (const QString& item : expected)
            QCOMPARE(toolkit::findTextIgnoringCase(form->cboUrl, cp932::encode(item.toUpper())),
                     expected.indexOf(item));
    }

    void http09Flag_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("flag");
        // Without a proxy key or an http09 number the flag is 0.
        QTest::newRow("nothing") << QByteArray() << 0;
        // A proxy alone sets the flag to 1.
        QTest::newRow("proxy") << QByteArray("proxy=p:1\n") << 1;
        // A numeric http09 overrides what the proxy implies.
        QTest::newRow("proxy, http09 0") << QByteArray("proxy=p:1\nhttp09=0\n") << 0;
        // A value that is no number is ignored, so the 1 from the proxy stands.
        QTest::newRow("proxy, http09 not a number") << QByteArray("proxy=p:1\nhttp09=x\n") << 1;
        QTest::newRow("http09 not a number") << QByteArray("http09=x\n") << 0;
        // Numbers are taken as they are, 7 included, down to the lowest 32-bit value.
        QTest::newRow("http09 7") << QByteArray("http09=7\n") << 7;
        QTest::newRow("http09 lowest") << QByteArray("http09=-2147483648\n") << INT32_MIN;
        // A proxy of only a blank counts as no proxy.
        QTest::newRow("empty proxy") << QByteArray("proxy= \n") << 0;
    }
    void http09Flag() {
        QFETCH(QByteArray, file);
        QFETCH(int, flag);
        writeSettings(file);
        build();
        QCOMPARE(form->rgrVersion->tag(), flag);
        // Applied again as New does, on top of a changed flag.
        form->rgrVersion->setTag(5);
        form->FormCreate(form.get());
        // The tag is assigned anew from the file, not left at the 5 set above.
        QCOMPARE(form->rgrVersion->tag(), flag);
    }

    void placement_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Placement>("placement");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("left and top")
            << QByteArray("left=100\ntop=50\n") << Placement::Exact << QPoint(100, 50);
        // A missing left or top counts as 0 once the other one is given.
        QTest::newRow("left only")
            << QByteArray("left=100\n") << Placement::Exact << QPoint(100, 0);
        QTest::newRow("top only") << QByteArray("top=50\n") << Placement::Exact << QPoint(0, 50);
        // A left that is no number counts as 0, not as absent.
        QTest::newRow("left not a number")
            << QByteArray("left=x\n") << Placement::Exact << QPoint(0, 0);
        QTest::newRow("partly off the screen")
            << QByteArray("left=-50\ntop=10\n") << Placement::Exact << QPoint(-50, 10);
        // An empty left and a file with no position keys both leave the window centred.
        QTest::newRow("empty left") << QByteArray("left=\n") << Placement::Centred << QPoint();
        QTest::newRow("size only") << QByteArray("width=600\n") << Placement::Centred << QPoint();
        // Positions far off every screen are moved back inside, down to the 32-bit extremes.
        QTest::newRow("far right and below")
            << QByteArray("left=100000\ntop=100000\n") << Placement::InsideScreen << QPoint();
        QTest::newRow("far left and above")
            << QByteArray("left=-100000\ntop=-100000\n") << Placement::InsideScreen << QPoint();
        QTest::newRow("extreme numbers") << QByteArray("left=-2147483648\ntop=2147483647\n")
                                         << Placement::InsideScreen << QPoint();
    }
    void placement() {
        QFETCH(QByteArray, file);
        QFETCH(Placement, placement);
        QFETCH(QPoint, position);
        writeSettings(file);
        build();
        // The position applies to the framed window, so checks wait until it is on screen.
        showAndWait();
        switch (placement) {
        case Placement::Exact:
            QCOMPARE(form->frameGeometry().topLeft(), position);
            break;
        case Placement::Centred:
            checkCentred();
            break;
        case Placement::InsideScreen: {
            // Inside before the frame was known; the caption at least is within reach.
            const QRect area = form->screen()->availableGeometry();
            QVERIFY(area.contains(form->frameGeometry().topLeft()));
            // At least all but 8 pixels of the window width lie within the screen. For a 512-pixel
            // width that means 504.
            QVERIFY(area.intersected(form->frameGeometry()).width() >= form->width() - 8);
            break;
        }
        }
    }

    void size_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("width");        // whole window; -1: any usable width
        QTest::addColumn<int>("clientHeight"); // -1: window height as given
        QTest::newRow("width") << QByteArray("width=640\n") << 640 << 242;
        // A width that is no number gives a window 520 wide, while rows without a width key give
        // 512.
        QTest::newRow("width not a number") << QByteArray("width=x\n") << 520 << 242;
        QTest::newRow("height") << QByteArray("height=400\n") << 512 << -1;
        QTest::newRow("height not a number") << QByteArray("height=x\n") << 512 << 242;
        // A height below the minimum leaves the client height at 242.
        QTest::newRow("height below the minimum") << QByteArray("height=100\n") << 512 << 242;
        // For a zero width or negative extremes, only a usable width of at least 1 is required.
        QTest::newRow("zero width") << QByteArray("width=0\n") << -1 << 242;
        QTest::newRow("negative extremes")
            << QByteArray("width=-2147483648\nheight=-2147483648\n") << -1 << 242;
        // Positive extremes are clamped to the screen; the client height must only reach 242.
        QTest::newRow("positive extremes")
            << QByteArray("width=2147483647\nheight=2147483647\n") << -1 << -1;
    }
    // Checks the size before the window is shown, when the window has no frame yet.
    void size() {
        QFETCH(QByteArray, file);
        QFETCH(int, width);
        QFETCH(int, clientHeight);
        writeSettings(file);
        build();
        if (width >= 0)
            QCOMPARE(form->frameGeometry().width(), width);
        QVERIFY(form->width() >= 1);
        // Never larger than the screen can show.
        const QSize available = form->screen()->availableGeometry().size();
        QVERIFY2(form->frameGeometry().width() <= available.width() &&
                     form->frameGeometry().height() <= available.height(),
                 qPrintable(QStringLiteral("%1x%2 on a screen of %3x%4")
                                .arg(form->frameGeometry().width())
                                .arg(form->frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
        if (clientHeight >= 0)
            QCOMPARE(form->clientHeight(), clientHeight);
        else
            QVERIFY(form->clientHeight() >= 242);
        // The layout follows the size.
        QCOMPARE(form->clientWidth(), form->width());
        // The command panel sits 81 pixels from the right, so 559 for a width of 640.
        QCOMPARE(form->pnlCommand->x(), form->clientWidth() - 81);
        QCOMPARE(form->pnlTerminal->height(), form->clientHeight() - 25);
    }

    void sizeIncludesTheFrameOnceKnown() {
        build();
        showAndWait();
        // The frame is measured as the difference between the framed and inner sizes once the
        // window is shown.
        const QSize frame = form->frameGeometry().size() - form->geometry().size();
        writeSettings("width=640\nheight=480\n");
        form->FormCreate(form.get());
        QCOMPARE(form->frameGeometry().size(), QSize(640, 480));
        // The file size covers the whole window. If the frame adds 10 by 30 pixels, the inner
        // geometry is 630 by 450.
        QCOMPARE(form->geometry().size(), QSize(640, 480) - frame);
        QCOMPARE(form->clientWidth(), 640 - frame.width());
    }

    // The frame is known only once the window is on screen; the size from the file is the
    // whole window all the same, at start as after New.
    void sizeAtStartIsTheSizeAfterNew() {
        writeSettings("width=640\nheight=480\n");
        build();
        showAndWait();
        const QSize frame = form->frameGeometry().size() - form->geometry().size();
        // Without a frame the two sizes would agree anyway, and the test would prove nothing.
        QVERIFY2(!frame.isNull(), "this platform shows no frame");
        // The start-up size is corrected once the frame appears, so this retries until it holds.
        QTRY_COMPARE(form->frameGeometry().size(), QSize(640, 480));
        form->FormCreate(form.get());
        QCOMPARE(form->frameGeometry().size(), QSize(640, 480));
        QCOMPARE(form->clientWidth(), 640 - frame.width());
    }

    // Without a file beside the program the user's configuration folder is read, else the
    // system's; one file only, chosen anew by New.
    void configurationFolders() {
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
        const QByteArray savedDirs = qgetenv("XDG_CONFIG_DIRS");
        // The environment is restored even when a check fails and the test returns early.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_CONFIG_HOME", savedHome);
            qputenv("XDG_CONFIG_DIRS", savedDirs);
        });
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folders.filePath(QStringLiteral("user"))));
        // The "none" folder is never created, so the second entry, "sys", is the one that gets
        // read.
        qputenv("XDG_CONFIG_DIRS",
                QFile::encodeName(folders.filePath(QStringLiteral("none")) + ':' +
                                  folders.filePath(QStringLiteral("sys"))));
        // Writes vostrelline.ini inside folder/vostrelline under the temporary folder.
        const auto write = [&](const QString& folder, const QByteArray& bytes) {
            const QString dir = folders.filePath(folder + QStringLiteral("/vostrelline"));
            QVERIFY(QDir().mkpath(dir));
            QFile file(dir + QStringLiteral("/vostrelline.ini"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        };

        write(QStringLiteral("sys"), "url=system\nheader=X-System: 1\n");
        build();
        QCOMPARE(items(form->cboUrl), QStringList({"http://system"}));
        // The header line comes out with a CRLF end.
        QCOMPARE(ExtraHeaders, ByteText("X-System: 1\r\n"));

        write(QStringLiteral("user"), programText(QStringLiteral("url=ユーザ\n")));
        // The user file now wins, so the system file is no longer read. Its header is gone, while
        // its URL stays in the merged list.
        form->FormCreate(form.get());
        QCOMPARE(items(form->cboUrl), QStringList({"http://ユーザ", "http://system"}));
        QCOMPARE(ExtraHeaders, ByteText());

        writeSettings("url=beside\n");
        // The file beside the program wins over both folders.
        form->FormCreate(form.get());
        QCOMPARE(items(form->cboUrl),
                 QStringList({"http://beside", "http://ユーザ", "http://system"}));
        QCOMPARE(errorBoxes.size(), 0);

        // A file that cannot be read counts as not there: the next place's is read.
        removeSettings();
        QVERIFY(QDir().mkdir(settingsPath()));
        QVERIFY(
            QFile::remove(folders.filePath(QStringLiteral("user/vostrelline/vostrelline.ini"))));
        // The user file is turned into a directory, so the user place has nothing readable either.
        QVERIFY(QDir().mkdir(folders.filePath(QStringLiteral("user/vostrelline/vostrelline.ini"))));
        write(QStringLiteral("sys"), "url=again\n");
        form->New1->trigger();
        // Falling through to the system folder, the rewritten file's "again" goes on top of the
        // kept history.
        QCOMPARE(items(form->cboUrl),
                 QStringList({"http://again", "http://beside", "http://ユーザ", "http://system"}));
        QCOMPARE(errorBoxes.size(), 0);
    }

    void appliedAgainAsNewDoes() {
        // Starting with "button=0" makes BHide checked. Reading it again toggles BHide instead of
        // setting it.
        writeSettings("url=a\nproxy=p:1\nbutton=0\nheader=X-One: 1\n");
        build();
        showAndWait();
        QCOMPARE(items(form->cboUrl), QStringList({"http://a"}));
        QVERIFY(form->BHide->isChecked());
        QCOMPARE(ExtraHeaders, ByteText("X-One: 1\r\n"));

        form->FormCreate(form.get());
        QCOMPARE(items(form->cboUrl), QStringList({"http://a"}));
        QVERIFY(!form->BHide->isChecked()); // the hide command toggles
        QCOMPARE(form->pnlCommand->width(), 73);
        QCOMPARE(ExtraHeaders, ByteText("X-One: 1\r\n"));
        QCOMPARE(form->rgrVersion->tag(), 1);

        // The file below has no size or position keys, so the frame must stay where it is.
        const QRect placed = form->frameGeometry();
        writeSettings("url=b\n");
        form->FormCreate(form.get());
        // The history grows from the new file; the old entry "a" stays below it.
        QCOMPARE(items(form->cboUrl), QStringList({"http://b", "http://a"}));
        // With no proxy in the file, the flag returns to 0 and the headers are emptied.
        QCOMPARE(form->rgrVersion->tag(), 0);
        QCOMPARE(ExtraHeaders, ByteText());
        // Without a button key BHide is left as it was.
        QVERIFY(!form->BHide->isChecked());
        // The proxy edit keeps the value from the earlier file when the key is absent.
        QCOMPARE(form->edtProxyUrl->text(), QStringLiteral("p:1"));
        QCOMPARE(form->frameGeometry(), placed);
        QCOMPARE(errorBoxes.size(), 0);
    }
};

// A full application object is needed because windows are created and shown.
QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"

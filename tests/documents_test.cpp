// SPDX-License-Identifier: MIT
// The File menu on a real window: file dialogs driven as a user would, the names they keep,
// the title, and the bytes that reach the disk.

#include "support/ByteConversions.h"
#include "support/FileSizeLimit.h"
#include "support/ModalDriver.h"
#include "support/RunHarness.h"
#include "support/ViewBytes.h"
#include "transfer/SharedTransfer.h"
#include "window/Form1.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/FileDialog.h"
#include "window/toolkit/PanelStatusBar.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <array>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open>";
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

int modeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                     : -1;
}

template <std::size_t N> QByteArray raw(const char (&bytes)[N]) {
    return {bytes, qsizetype(N - 1)};
}

QByteArray cp932Of(const QString& text) {
    return bytesOf(cp932::encode(text));
}

// Types a name as the user would: typing into the name field drops any selection in the list.
void typeName(QFileDialog* dialog, const QString& name) {
    dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"))->clearSelection();
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
}

// Where a file dialog starts: the file it would return if confirmed as it is, empty when
// it offers none.
QString startingName(const QFileDialog* dialog) {
    const bool nothingOffered =
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text().isEmpty() &&
        !dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"))
             ->selectionModel()
             ->hasSelection();
    return nothingOffered ? QString() : dialog->selectedFiles().value(0);
}

// The settings file the program reads: its own path with ".ini" in place of the extension.
QString settingsPath() {
    const QFileInfo self(QCoreApplication::applicationFilePath());
    const QString name = self.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return self.dir().filePath((dot < 0 ? name : name.left(dot)) + QStringLiteral(".ini"));
}

// Holds the calling thread to file permissions even when it runs as root, by leaving out the
// capability that overrides them, for as long as it lives.
class PermissionsApply {
public:
    PermissionsApply() {
        ::syscall(SYS_capget, &header_, saved_.data());
        auto reduced = saved_;
        reduced[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
        ::syscall(SYS_capset, &header_, reduced.data());
    }
    ~PermissionsApply() { ::syscall(SYS_capset, &header_, saved_.data()); }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> saved_{};
};

const QString appName = QStringLiteral("Vostrelline");

} // namespace

class DocumentsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ModalDriver> dialogs;
    std::unique_ptr<TForm1> form;
    QStringList errors;
    QStringList errorTitles;

    QString path(const QString& name) const { return dir->filePath(name); }

    // The next file dialog confirms `file`, typed into its name field; `startedAt` receives
    // the name it offered first. Replacing an existing file is confirmed too.
    void choose(const QString& file, QString* startedAt = nullptr) {
        dialogs->expect([this, file, startedAt](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            if (startedAt)
                *startedAt = startingName(dialog);
            typeName(dialog, file);
            if (dialog->acceptMode() == QFileDialog::AcceptSave && QFileInfo::exists(file))
                dialogs->expectNext([](QWidget* question) {
                    auto* box = qobject_cast<QMessageBox*>(question);
                    QVERIFY(box);
                    box->button(QMessageBox::Yes)->click();
                });
            acceptQueued(dialog);
        });
    }

    // The next file dialog is cancelled after the user typed a name into it.
    void cancel(QString* startedAt = nullptr) {
        dialogs->expect([this, startedAt](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            if (startedAt)
                *startedAt = startingName(dialog);
            typeName(dialog, path(QStringLiteral("typed-then-cancelled.txt")));
            rejectQueued(dialog);
        });
    }

    void open(const QString& file) {
        choose(file);
        form->Open1Click(form->Open1);
        QVERIFY(waitForDocument(*form));
    }

    bool saveOffered() {
        form->File1Click(form->File1);
        return form->Save1->isEnabled();
    }

    QByteArray viewText() const { return bytesOf(documentBytes(*form->redResult)); }
    void setViewText(const QByteArray& bytes) { setDocumentBytes(*form->redResult, view(bytes)); }

    QString fullTitle() const { return toolkit::qs(toolkit::applicationTitle(SIZE_MAX)); }

    void expectTitle(const QString& title) {
        QCOMPARE(fullTitle(), title);
        QCOMPARE(form->windowTitle(), title);
    }

    // Runs a handler as the menu does, so that failures reach the (captured) error box.
    // A file it reads or writes is done when it returns.
    void run(void (TForm1::*handler)(QObject*), QObject* sender) {
        toolkit::guarded([&] { (form.get()->*handler)(sender); });
        QVERIFY(waitForDocument(*form));
    }

private slots:
    void initTestCase() { QFile::remove(settingsPath()); }

    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        errors.clear();
        errorTitles.clear();
        toolkit::setErrorBoxPresenter([this](const QString& title, const QString& text) {
            errorTitles << title;
            errors << text;
        });
        toolkit::setApplicationTitle("Vostrelline");
        dialogs = std::make_unique<ModalDriver>();
        form = std::make_unique<TForm1>();
    }

    void cleanup() {
        if (dialogs) {
            QCOMPARE(dialogs->unexpected(), QStringList());
            QCOMPARE(dialogs->pending(), 0);
        }
        form.reset();
        dialogs.reset();
        toolkit::setErrorBoxPresenter({});
        QFile::remove(settingsPath());
        dir.reset();
    }

    void fileMenuOffersSaveOnceThereIsAName() {
        QVERIFY(!saveOffered());

        // Opening the menu is what updates the item.
        form->Save1->setEnabled(true);
        emit form->File1->aboutToShow();
        QVERIFY(!form->Save1->isEnabled());

        writeAll(path("a.txt"), "a");
        open(path("a.txt"));
        QVERIFY(saveOffered());

        form->New1Click(form->New1);
        QVERIFY(!saveOffered());

        // A document name alone is enough.
        setViewText("x");
        choose(path("b.txt"));
        run(&TForm1::SaveAs1Click, form->SaveAs1);
        QVERIFY(saveOffered());
    }

    void saveWithoutNameAsksForOne() {
        setViewText("first\nsecond");
        cancel();
        run(&TForm1::Save1Click, form->Save1);
        QVERIFY(!QFile::exists(path("typed-then-cancelled.txt")));
        QVERIFY(!saveOffered());
        expectTitle(appName);

        choose(path("c.txt"));
        run(&TForm1::Save1Click, form->Save1);
        QCOMPARE(readAll(path("c.txt")), QByteArray("first\r\nsecond"));
        expectTitle(path("c.txt") + " - " + appName);

        // Now Save writes without a dialog (an unexpected one would fail the test).
        setViewText("third");
        run(&TForm1::Save1Click, form->Save1);
        QCOMPARE(readAll(path("c.txt")), QByteArray("third"));
        QCOMPARE(errors, QStringList());
    }

    void openThenSaveWritesBackWithoutDialog() {
        writeAll(path("a.txt"), "one\r\ntwo\r\n");
        open(path("a.txt"));
        QCOMPARE(viewText(), QByteArray("one\r\ntwo\r\n"));
        expectTitle(path("a.txt") + " - " + appName);

        setViewText("changed");
        form->setWindowTitle(QStringLiteral("something else"));
        run(&TForm1::Save1Click, form->Save1);
        QCOMPARE(readAll(path("a.txt")), QByteArray("changed"));
        expectTitle(path("a.txt") + " - " + appName);
        QCOMPARE(errors, QStringList());
    }

    void saveAsRemembersNames() {
        writeAll(path("a.txt"), "from a");
        open(path("a.txt"));

        // Save As starts from the opened file; the chosen one becomes the document.
        QString startedAt;
        choose(path("b.txt"), &startedAt);
        run(&TForm1::SaveAs1Click, form->SaveAs1);
        QCOMPARE(startedAt, path("a.txt"));
        QCOMPARE(readAll(path("b.txt")), QByteArray("from a"));
        expectTitle(path("b.txt") + " - " + appName);

        setViewText("edited");
        run(&TForm1::Save1Click, form->Save1);
        QCOMPARE(readAll(path("b.txt")), QByteArray("edited"));
        QCOMPARE(readAll(path("a.txt")), QByteArray("from a"));

        // A further Save As starts from the opened file again; cancelling keeps b.
        cancel(&startedAt);
        run(&TForm1::SaveAs1Click, form->SaveAs1);
        QCOMPARE(startedAt, path("a.txt"));
        setViewText("edited again");
        run(&TForm1::Save1Click, form->Save1);
        QCOMPARE(readAll(path("b.txt")), QByteArray("edited again"));
        QCOMPARE(readAll(path("a.txt")), QByteArray("from a"));
        QVERIFY(!QFile::exists(path("typed-then-cancelled.txt")));
        QCOMPARE(errors, QStringList());
    }

    void saveAsWithNothingOpenedStartsFromTheDocument() {
        setViewText("text");
        QString startedAt = QStringLiteral("<not shown>");
        cancel(&startedAt);
        run(&TForm1::SaveAs1Click, form->SaveAs1);
        QCOMPARE(startedAt, QString());
        QVERIFY(!saveOffered());

        choose(path("d.txt"));
        run(&TForm1::SaveAs1Click, form->SaveAs1);
        cancel(&startedAt);
        run(&TForm1::SaveAs1Click, form->SaveAs1);
        QCOMPARE(startedAt, path("d.txt"));

        // The cancelled name was not taken: Save still writes d.txt.
        setViewText("more");
        run(&TForm1::Save1Click, form->Save1);
        QCOMPARE(readAll(path("d.txt")), QByteArray("more"));
        QVERIFY(!QFile::exists(path("typed-then-cancelled.txt")));
    }

    void cancelledOpenChangesNothing() {
        writeAll(path("a.txt"), "kept");
        open(path("a.txt"));
        setViewText("view");

        QString startedAt;
        cancel(&startedAt);
        run(&TForm1::Open1Click, form->Open1);
        QCOMPARE(startedAt, path("a.txt"));
        QCOMPARE(viewText(), QByteArray("view"));
        expectTitle(path("a.txt") + " - " + appName);

        cancel(&startedAt);
        run(&TForm1::Open1Click, form->Open1);
        QCOMPARE(startedAt, path("a.txt"));
    }

    void bytesSurviveOpenAndSave_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("savedBack");
        QTest::addColumn<int>("lines");

        QByteArray everyByte;
        for (int i = 0; i < 256; ++i)
            if (i != '\r' && i != '\n')
                everyByte += char(i);
        // Invalid pairs, a lead byte before CR LF, zero bytes, bytes no character starts with.
        const QByteArray broken =
            raw("\x81\x20|\x82\r\n|\xfc\xfc|\x00\x00|\xa0\x80\xfd\xfe\xff|\x81");
        QTest::newRow("every byte, invalid pairs, zero bytes")
            << everyByte + "\r\n" + broken << everyByte + "\r\n" + broken << 3;
        QTest::newRow("lead byte at the very end")
            << QByteArray("abc\x81") << QByteArray("abc\x81") << 1;
        QTest::newRow("lead byte before a line end")
            << QByteArray("a\x81\r\nb") << QByteArray("a\x81\r\nb") << 2;
        // Pairs Windows shows as another pair's character, a lone lead byte before a lone CR
        // and before a lone LF, and a zero byte at the very end.
        QTest::newRow("duplicate pairs, lone lead bytes, lone breaks")
            << raw("\xFA\x4A\x87\x54 \xED\x40\xEE\xEC\x81\rx\x81\n\x00")
            << raw("\xFA\x4A\x87\x54 \xED\x40\xEE\xEC\x81\r\nx\x81\r\n\x00") << 3;
        QTest::newRow("Japanese") << cp932Of(QStringLiteral("日本語ﾃｷｽﾄ\r\n二行目"))
                                  << cp932Of(QStringLiteral("日本語ﾃｷｽﾄ\r\n二行目")) << 2;
        QTest::newRow("LF only") << QByteArray("a\nb\nc") << QByteArray("a\r\nb\r\nc") << 3;
        QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\r\nb") << 2;
        QTest::newRow("LF CR is two breaks")
            << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb") << 3;
        QTest::newRow("last line ends") << QByteArray("a\r\nb\n") << QByteArray("a\r\nb\r\n") << 3;
        QTest::newRow("empty") << QByteArray() << QByteArray() << 1;
    }

    void bytesSurviveOpenAndSave() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, savedBack);
        QFETCH(int, lines);

        setViewText("previous text");
        writeAll(path("doc.txt"), file);
        open(path("doc.txt"));
        QCOMPARE(viewText(), file);
        QCOMPARE(form->redResult->document().lineCount(), std::size_t(lines));
        expectTitle(path("doc.txt") + " - " + appName);

        run(&TForm1::Save1Click, form->Save1);
        QCOMPARE(errors, QStringList());
        QCOMPARE(readAll(path("doc.txt")), savedBack);
    }

    void titleCaptionIsCutAt255Bytes_data() {
        QTest::addColumn<bool>("straddling");
        QTest::newRow("a double-byte character across byte 255") << true;
        QTest::newRow("a character boundary at byte 255") << false;
    }

    void titleCaptionIsCutAt255Bytes() {
        QFETCH(bool, straddling);
        // Folder and file names of 60 two-byte characters each, after an ASCII prefix whose
        // length decides where byte 255 falls.
        const QString sixty(60, QChar(u'あ'));
        const qsizetype prefix = cp932::encode(dir->path()).size() + 1;
        const qsizetype byteInFile = 254 - (prefix + 121);
        if (byteInFile < 1 || byteInFile > 110)
            QSKIP("temporary folder path too long");
        // Byte 254 (counting from 0) is a lead byte when it lies an even distance into the file
        // name.
        const bool leadAt254 = byteInFile % 2 == 0;
        const QString pad = leadAt254 == straddling ? QString() : QStringLiteral("x");
        QVERIFY(QDir(dir->path()).mkpath(pad + sixty));
        const QString file =
            path(pad + sixty + QStringLiteral("/") + sixty + QStringLiteral(".txt"));

        setViewText("long");
        choose(file);
        run(&TForm1::SaveAs1Click, form->SaveAs1);
        QCOMPARE(errors, QStringList());
        QCOMPARE(readAll(file), QByteArray("long"));

        const QByteArray title = cp932Of(file + " - " + appName);
        QVERIFY(title.size() > 255);
        QCOMPARE(fullTitle(), file + " - " + appName);
        QCOMPARE(cp932Of(form->windowTitle()), title.left(straddling ? 254 : 255));
    }

    void newResetsTheWindow() {
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        writeAll(path("a.txt"), "text");
        open(path("a.txt"));
        form->rgrRequest->setItemIndex(0);
        form->rgrVersion->setItemIndex(0);
        form->MakeCommand(form.get());
        form->StatusBar1->panel(0)->setText(QStringLiteral("panel 0"));
        form->StatusBar1->panel(1)->setText(QStringLiteral("panel 1"));
        form->edtProxyUrl->setText(QStringLiteral("proxy.example:8080"));
        form->cboUrl->setEditText(QStringLiteral("http://server.example/"));
        QVERIFY(!form->edtProxy->text().isEmpty());
        QVERIFY(!form->edtRequest->text().isEmpty());
        // The offscreen platform does not give the window back its activation after a dialog.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->redResult->setFocus();
        QVERIFY(!form->cboUrl->hasFocus());

        form->New1Click(form->New1);

        expectTitle(appName);
        QVERIFY(!saveOffered());
        QCOMPARE(form->rgrRequest->itemIndex(), 1);
        QCOMPARE(form->rgrVersion->itemIndex(), 1);
        QVERIFY(form->mnuHead->isChecked());
        QVERIFY(form->mnu10->isChecked());
        QCOMPARE(form->StatusBar1->panel(0)->text(), QString());
        QCOMPARE(form->StatusBar1->panel(1)->text(), QString());
        QCOMPARE(viewText(), QByteArray());
        QCOMPARE(form->edtProxyUrl->text(), QString());
        QCOMPARE(form->edtProxy->text(), QString());
        QCOMPARE(form->cboUrl->currentText(), QString());
        QCOMPARE(form->edtServer->text(), QString());
        QCOMPARE(form->edtRequest->text(), QString());
        QVERIFY(!form->btnExec->isEnabled());
        QVERIFY(form->cboUrl->hasFocus());

        // Both names are gone: Save As starts empty, Open from nothing.
        QString startedAt = QStringLiteral("<not shown>");
        cancel(&startedAt);
        run(&TForm1::SaveAs1Click, form->SaveAs1);
        QCOMPARE(startedAt, QString());
        cancel(&startedAt);
        run(&TForm1::Open1Click, form->Open1);
        QCOMPARE(startedAt, QString());
    }

    void newAppliesTheSettingsFileAgain() {
        form.reset();
        writeAll(settingsPath(), "url=first\r\nbutton=0\r\n");
        form = std::make_unique<TForm1>();
        QCOMPARE(form->cboUrl->count(), 1);
        QVERIFY(form->BHide->isChecked());

        writeAll(settingsPath(), "url=second\r\nurl=first\r\nbutton=0\r\nproxy=px.example:81\r\n");
        form->New1Click(form->New1);
        QStringList items;
        for (int i = 0; i < form->cboUrl->count(); ++i)
            items << form->cboUrl->itemText(i);
        QCOMPARE(items, QStringList({"http://second", "http://first"}));
        QCOMPARE(form->cboUrl->currentText(), QString());
        // The settings come after the reset: the proxy is back, and the panel toggles.
        QCOMPARE(form->edtProxyUrl->text(), QStringLiteral("px.example:81"));
        QCOMPARE(form->edtProxy->text(), QStringLiteral("px.example:81"));
        QVERIFY(!form->BHide->isChecked());

        form->New1Click(form->New1);
        QVERIFY(form->BHide->isChecked());
        QCOMPARE(form->cboUrl->count(), 2);
    }

    void failuresAreReported_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("save into a missing folder") << "missing folder";
        QTest::newRow("save onto a folder") << "folder";
        QTest::newRow("open a pipe") << "pipe";
        QTest::newRow("open a file whose reading fails") << "read error";
    }

    void failuresAreReported() {
        QFETCH(QString, kind);
        writeAll(path("a.txt"), "old content");
        open(path("a.txt"));
        setViewText("new content");
        const QString titleBefore = fullTitle();

        if (kind == "missing folder") {
            const QString target = path(QStringLiteral("存在しない/ﾌｧｲﾙ.txt"));
            choose(target);
            run(&TForm1::SaveAs1Click, form->SaveAs1);
            const QString message = QStringLiteral("ﾌｧｲﾙ %1 を作成できません.").arg(target);
            QCOMPARE(errors, QStringList({message}));
            QCOMPARE(errorTitles, QStringList({titleBefore}));
            // The name not written does not become the document's: Save writes a.txt, as the
            // title says.
            run(&TForm1::Save1Click, form->Save1);
            QCOMPARE(errors, QStringList({message}));
            QCOMPARE(readAll(path("a.txt")), QByteArray("new content"));
        } else if (kind == "folder") {
            QVERIFY(QFile::remove(path("a.txt")));
            QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("a.txt")));
            run(&TForm1::Save1Click, form->Save1);
            QCOMPARE(errors,
                     QStringList({QStringLiteral("ﾌｧｲﾙ %1 を作成できません.").arg(path("a.txt"))}));
            QVERIFY(QFileInfo(path("a.txt")).isDir());
        } else {
            const QString target = kind == "pipe" ? path("pipe") : QStringLiteral("/proc/self/mem");
            if (kind == "pipe")
                QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
            choose(target);
            run(&TForm1::Open1Click, form->Open1);
            QCOMPARE(errors, QStringList({QStringLiteral("ﾌｧｲﾙ %1 は開けません.").arg(target)}));
            QCOMPARE(viewText(), QByteArray("new content"));
            // The document stays a.txt, but Save As now starts from the chosen file.
            run(&TForm1::Save1Click, form->Save1);
            QCOMPARE(readAll(path("a.txt")), QByteArray("new content"));
            QString startedAt;
            cancel(&startedAt);
            run(&TForm1::SaveAs1Click, form->SaveAs1);
            QCOMPARE(startedAt, target);
        }
        QCOMPARE(fullTitle(), titleBefore);
        QCOMPARE(form->windowTitle(), titleBefore);
    }

    void failedWriteKeepsThePreviousFile() {
        writeAll(path("a.txt"), "old content");
        open(path("a.txt"));
        const QString titleBefore = fullTitle();
        setViewText(QByteArray(200000, 'x'));
        {
            const FileSizeLimit limit(4096);
            run(&TForm1::Save1Click, form->Save1);
        }
        QCOMPARE(errors, QStringList({QStringLiteral("ｽﾄﾘｰﾑへの書き込みに失敗しました.")}));
        QCOMPARE(readAll(path("a.txt")), QByteArray("old content"));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.txt"}));
        QCOMPARE(fullTitle(), titleBefore);
    }

    // With no new file allowed beside it, a file cannot be replaced safely: writing it in place
    // would lose it to a write that fails half-way. The save is refused, the file kept.
    void saveIntoAFolderThatTakesNoNewFileIsRefused() {
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("closed")));
        const QString folder = path(QStringLiteral("closed"));
        const QString file = folder + QStringLiteral("/a.txt");
        writeAll(file, "old content");
        open(file);
        const QString titleBefore = fullTitle();
        setViewText("new content");
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // The file is written on the job's thread, which takes the limits of the thread that
        // starts it: one left from before would not have them.
        QTRY_COMPARE(jobThreadCount(), 0);
        {
            const PermissionsApply applied;
            run(&TForm1::Save1Click, form->Save1);
        }
        QVERIFY(
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(errors, QStringList({QStringLiteral("ﾌｧｲﾙ %1 を作成できません.").arg(file)}));
        QCOMPARE(readAll(file), QByteArray("old content"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"a.txt"}));
        QCOMPARE(fullTitle(), titleBefore);
    }

    // Refused by its size alone: nothing of it is read into memory.
    void openRefusesADocumentOverTheLimit() {
        writeAll(path("a.txt"), "old content");
        open(path("a.txt"));
        const QString titleBefore = fullTitle();
        const QString huge = path("huge.txt");
        {
            QFile file(huge);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(AnswerLimit) + 1)); // sparse: takes no disk space
        }
        choose(huge);
        run(&TForm1::Open1Click, form->Open1);
        QCOMPARE(errors, QStringList({QStringLiteral("ﾌｧｲﾙ %1 は開けません.").arg(huge)}));
        QCOMPARE(viewText(), QByteArray("old content"));
        QCOMPARE(fullTitle(), titleBefore);
    }

    // Refused by its mode, for the superuser too.
    void readOnlyFileIsNotReplaced() {
        writeAll(path("a.txt"), "old content");
        open(path("a.txt"));
        const QString titleBefore = fullTitle();
        QCOMPARE(::chmod(QFile::encodeName(path("a.txt")), 0444), 0);
        setViewText("new content");
        run(&TForm1::Save1Click, form->Save1);
        QCOMPARE(errors,
                 QStringList({QStringLiteral("ﾌｧｲﾙ %1 を作成できません.").arg(path("a.txt"))}));
        QCOMPARE(readAll(path("a.txt")), QByteArray("old content"));
        QCOMPARE(modeOf(path("a.txt")), 0444);
        QCOMPARE(fullTitle(), titleBefore);
    }

    // The save dialog refuses a read-only file before asking whether to replace it, and stays
    // open for another name; Save without a dialog (Save As when there is no name yet) alike.
    void saveDialogRefusesAReadOnlyFile_data() {
        QTest::addColumn<bool>("fromSave");
        QTest::newRow("Save As") << false;
        QTest::newRow("Save with no name yet") << true;
    }

    void saveDialogRefusesAReadOnlyFile() {
        QFETCH(bool, fromSave);
        const QString locked = path(QStringLiteral("読み取り専用.txt"));
        writeAll(locked, "old content");
        QCOMPARE(::chmod(QFile::encodeName(locked), 0444), 0);
        setViewText("new content");
        QString refusal;
        QString refusalTitle;
        bool dialogStayedOpen = false;
        dialogs->expect([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            typeName(dialog, locked);
            dialogs->expectNext([&, dialog](QWidget* question) {
                auto* box = qobject_cast<QMessageBox*>(question);
                QVERIFY(box);
                refusal = box->text();
                refusalTitle = box->windowTitle();
                QCOMPARE(box->icon(), QMessageBox::Warning);
                box->button(QMessageBox::Ok)->click();
                QTimer::singleShot(0, dialog, [&, dialog] {
                    dialogStayedOpen = dialog->isVisible();
                    typeName(dialog, path("other.txt"));
                    acceptQueued(dialog);
                });
            });
            acceptQueued(dialog);
        });
        if (fromSave)
            run(&TForm1::Save1Click, form->Save1);
        else
            run(&TForm1::SaveAs1Click, form->SaveAs1);
        QCOMPARE(refusal, locked + QStringLiteral("\nこのﾌｧｲﾙは読み取り専用です。\n"
                                                  "別の名前を指定してください。"));
        QCOMPARE(refusalTitle, form->SaveDialog1->windowTitle());
        QVERIFY(dialogStayedOpen);
        QCOMPARE(readAll(locked), QByteArray("old content"));
        QCOMPARE(modeOf(locked), 0444);
        QCOMPARE(readAll(path("other.txt")), QByteArray("new content"));
        expectTitle(path("other.txt") + " - " + appName);
        QCOMPARE(errors, QStringList());
    }

    void savingKeepsPermissionsAndLinks() {
        writeAll(path("target.txt"), "old");
        QVERIFY(QFile::setPermissions(path("target.txt"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(path("target.txt"), path("link.txt")));
        open(path("link.txt"));
        setViewText("new");
        run(&TForm1::Save1Click, form->Save1);
        QCOMPARE(errors, QStringList());
        QCOMPARE(readAll(path("target.txt")), QByteArray("new"));
        QVERIFY(QFileInfo(path("link.txt")).isSymLink());
        QCOMPARE(QFileInfo(path("target.txt")).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                     QFile::ReadGroup);
    }

    // While a file is read, the commands that would start another file or drop the text wait:
    // nothing happens, the busy pointer shows, and the file then comes whole.
    void oneFileAtATime() {
        const QByteArray big = QByteArray("line of text\r\n").repeated(4 * 1024 * 1024);
        writeAll(path("big.txt"), big);
        writeAll(path("a.txt"), "a");
        open(path("a.txt"));
        const QString titleBefore = fullTitle();
        choose(path("big.txt"));
        form->Open1Click(form->Open1);
        QVERIFY(form->documentBusy());
        QVERIFY(QApplication::overrideCursor() != nullptr);
        form->Open1Click(form->Open1);     // no dialog
        form->SaveAs1Click(form->SaveAs1); // no dialog
        form->Save1Click(form->Save1);
        form->New1Click(form->New1);
        QCOMPARE(fullTitle(), titleBefore);
        QCOMPARE(readAll(path("a.txt")), QByteArray("a"));
        QVERIFY(waitForDocument(*form));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(viewText() == big);
        expectTitle(path("big.txt") + " - " + appName);
        QCOMPARE(errors, QStringList());
    }

    // A file still being read when the window closes never reaches it, and nothing of the job
    // stays once the window has gone.
    void closingDropsTheFileStillBeingRead() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        writeAll(path("big.txt"), QByteArray(64 * 1024 * 1024, 'x'));
        setViewText("shown");
        const QString titleBefore = fullTitle();
        choose(path("big.txt"));
        form->Open1Click(form->Open1);
        QVERIFY(form->documentBusy());
        form->close();
        QTest::qWait(300);
        QCOMPARE(viewText(), QByteArray("shown"));
        QCOMPARE(fullTitle(), titleBefore);
        form.reset();
        QCOMPARE(jobThreadCount(), 0);
        QCOMPARE(errors, QStringList());
    }

    void exitClosesTheWindow() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->Exit1Click(form->Exit1);
        QVERIFY(!form->isVisible());
    }
};

QTEST_MAIN(DocumentsTest)
#include "documents_test.moc"

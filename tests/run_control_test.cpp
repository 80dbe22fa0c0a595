// SPDX-License-Identifier: MIT
// Starting, watching, cancelling and ending runs from the window: the states of the controls,
// one run at a time, the URL history, the title, the running icon and closing mid-run.

#include "support/ByteConversions.h"
#include "support/RunHarness.h"
#include "support/ScriptedServer.h"
#include "support/ViewBytes.h"
#include "support/Waiting.h"
#include "transfer/SharedTransfer.h"
#include "transfer/Sockets.h"
#include "window/Form1.h"
#include "window/Pictures.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/ImageList.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The one worker thread sleeps in the given kind of wait.
bool workerSleeps(bool (*in)(const std::string&)) {
    // True only when exactly one worker task is listed and the given predicate accepts its
    // description.
    const std::vector<std::string> tasks = workerTasks();
    return tasks.size() == 1 && in(tasks.front());
}

// Mixed stands for any combination of control states that matches none of the three table rows.
enum class RunState { Idle, Running, Cancelling, Mixed };

// Sends the status line and the blank line at once, then keeps the connection open. The run stays
// active until it is cancelled.
AnswerScript keepOpen() {
    return answer({"HTTP/1.0 200 OK\r\n\r\n"}, 0ms, AnswerScript::End::KeepOpen);
}

// Both conditions are needed: an override cursor of another shape does not count as busy.
bool busyPointer() {
    return QApplication::overrideCursor() != nullptr &&
           QApplication::overrideCursor()->shape() == Qt::BusyCursor;
}

// Converting both sides to one pixel format lets QCOMPARE compare pixels, not the pixmaps' storage
// formats.
QImage image(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class RunControlTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;

    // Which row of the state table the controls show.
    RunState state() const {
        // All four request controls are enabled; execute is left out because it depends on whether
        // a line exists.
        const bool requestControls = form->cboUrl->isEnabled() && form->rgrRequest->isEnabled() &&
                                     form->rgrVersion->isEnabled() && form->New1->isEnabled();
        const bool othersShut = !form->rgrRequest->isEnabled() && !form->rgrVersion->isEnabled() &&
                                !form->New1->isEnabled();
        // Running and Cancelling both need the icon timer active and the busy pointer shown.
        const bool running = form->Timer1->isActive() && busyPointer();
        // Stopped needs no override cursor of any shape.
        const bool stopped = !form->Timer1->isActive() && QApplication::overrideCursor() == nullptr;
        // Idle: cancel disabled, request controls back on, and timer and pointer stopped.
        if (!form->btnCancel->isEnabled() && requestControls && stopped)
            return RunState::Idle;
        // Running: execute off, cancel on and focused, the URL box and the other request controls
        // disabled, the timer and pointer on.
        if (!form->btnExec->isEnabled() && form->btnCancel->isEnabled() &&
            form->btnCancel->hasFocus() && !form->cboUrl->isEnabled() && othersShut && running)
            return RunState::Running;
        // Cancelling: both buttons off, the URL box enabled again and focused, and the other
        // controls still shut while the timer runs.
        if (!form->btnExec->isEnabled() && !form->btnCancel->isEnabled() &&
            form->cboUrl->isEnabled() && form->cboUrl->hasFocus() && othersShut && running)
            return RunState::Cancelling;
        return RunState::Mixed;
    }

    QImage iconPicture() const { return image(form->imgIcon->pixmap()); }
    // Draws one picture of ImageList1 into a PictureSize square label, the way the window draws
    // its icon, so it can be compared with imgIcon.
    QImage drawnPicture(int index) const {
        QLabel label;
        label.resize(PictureSize, PictureSize);
        form->ImageList1->draw(index, &label);
        return image(label.pixmap());
    }
    // The application icon is compared with the image list's frames to check which frame it shows.
    QImage programIconPicture() const {
        return image(QApplication::windowIcon().pixmap(PictureSize, PictureSize));
    }
    QImage framePicture(int index) const {
        return image(form->ImageList1->icon(index).pixmap(PictureSize, PictureSize));
    }

    // The raw bytes of the result view, with no character decoding.
    QByteArray shown() const { return bytesOf(documentBytes(*form->redResult)); }

    // The view is filled with the cp932 bytes of the text, and the selection uses byte offsets
    // into those bytes, not character positions.
    void selectInResult(const QString& text, const QString& selected) {
        const ByteText bytes = cp932::encode(text);
        setDocumentBytes(*form->redResult, bytes);
        const std::size_t start = bytes.find(cp932::encode(selected));
        form->redResult->select(start, start + cp932::encode(selected).size());
    }

private slots:
    // openFreshWindow reports failure through its return value, so QVERIFY stops the test before
    // any window is used.
    void init() { QVERIFY(openFreshWindow(form)); }

    // Resets the host resolver and the busy pointer, so state set by one test does not carry into
    // the next.
    void cleanup() {
        form.reset();
        sockets::setHostResolver({});
        toolkit::setBusyPointer(false);
    }

    void aCancelledRunGoesThroughRunningAndCancellingBackToIdle() {
        ScriptedServer server(keepOpen());
        typeUrl(*form, loopbackUrl(server.port()));
        // The typed URL gives a request line, so the window is idle with execute enabled.
        QCOMPARE(state(), RunState::Idle);
        QVERIFY(form->btnExec->isEnabled());

        form->btnExecClick(form->btnExec);
        // The state changes as soon as the click is handled, before the worker has reported
        // anything.
        QCOMPARE(state(), RunState::Running);
        QVERIFY(form->runActive());
        QTRY_COMPARE(statusState(*form), QStringLiteral("取得"));
        QCOMPARE(state(), RunState::Running);
        // The answer so far is in the view before the cancel, which must keep it.
        QTRY_COMPARE(shown(), QByteArray("HTTP/1.0 200 OK\r\n\r\n"));

        // Cancel disables both buttons and puts the URL box back in use while the worker is still
        // winding down.
        form->btnCancelClick(form->btnCancel);
        QCOMPARE(state(), RunState::Cancelling);
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(state(), RunState::Idle);
        QVERIFY(form->btnExec->isEnabled());
        // Once the run ends, focus goes to the URL box and the icon shows the idle picture.
        QVERIFY(form->cboUrl->hasFocus());
        QCOMPARE(iconPicture(), drawnPicture(IdlePicture));
        QCOMPARE(statusState(*form), QStringLiteral("中止"));
        // The bytes received before the cancel stay in the view.
        QCOMPARE(shown(), QByteArray("HTTP/1.0 200 OK\r\n\r\n"));
    }

    void aRunThatEndsOnItsOwnReturnsToIdle() {
        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\n\r\nbody"}));
        startRun(*form, loopbackUrl(server.port()));
        // Starting switches to Running at once, even for a run that ends by itself.
        QCOMPARE(state(), RunState::Running);
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(state(), RunState::Idle);
        QVERIFY(form->cboUrl->hasFocus());
        QCOMPARE(shown(), QByteArray("HTTP/1.0 200 OK\r\n\r\nbody"));
    }

    void aRunThatFailsAtOnceStillPassesThroughRunning() {
        // Every lookup fails, so the run ends without opening a connection.
        failEveryLookup();
        setDocumentBytes(*form->redResult, "earlier answer");
        startRun(*form, "nowhere.invalid/");
        // Even a run that fails at its first step shows the Running state first.
        QCOMPARE(state(), RunState::Running);
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(state(), RunState::Idle);
        QCOMPARE(statusDetail(*form), QStringLiteral("ホストアドレス取得失敗"));
        // The earlier text in the view is cleared when the run starts and nothing replaces it.
        QCOMPARE(shown(), QByteArray());
    }

    void aThreadThatCannotStartLeavesTheWindowIdle() {
        // No descriptor left: the thread's wake-up descriptor cannot be made.
        rlimit limits{};
        // The current limits are kept so they can be restored afterwards.
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limits), 0);
        // dup returns the lowest free descriptor number. If descriptors 0 to 9 are in use it
        // returns 10, and a soft limit of 10 then blocks every new descriptor.
        const int lowestFree = ::dup(0);
        QVERIFY(lowestFree >= 0);
        ::close(lowestFree);
        rlimit exhausted = limits;
        exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
        bool failed = false;
        // startRun is expected to throw when the worker thread cannot be created.
        try {
            startRun(*form, "server1/");
        } catch (const std::exception&) {
            failed = true;
        }
        ::setrlimit(RLIMIT_NOFILE, &limits);
        // Checked only after the limit is restored, since a failing QVERIFY returns at once.
        QVERIFY(failed);
        // A failed start must leave no active run and the controls must stay idle.
        QVERIFY(!form->runActive());
        QCOMPARE(state(), RunState::Idle);
    }

    // Every way in to a second run is shut until the end-of-run handler has run.
    void noSecondRunWhileOneIsActive() {
        ScriptedServer server(keepOpen());
        // A second server that must never receive a connection.
        ScriptedServer other(keepOpen());
        const std::string url = loopbackUrl(server.port(), "/a.html");
        startRun(*form, url);
        QTRY_COMPARE(statusState(*form), QStringLiteral("取得"));
        // The title is kept to show that no later attempt replaced it.
        const QString title = form->windowTitle();

        // Neither the execute button nor Return may start a second run.
        form->btnExecClick(form->btnExec);
        QTest::keyClick(form.get(), Qt::Key_Return);
        // Selects the other server's URL in the view and runs the popup's execute item; the URL
        // box must keep the running URL.
        selectInResult(
            QStringLiteral("x %1 x").arg(QString::fromStdString(loopbackUrl(other.port()))),
            QString::fromStdString(loopbackUrl(other.port())));
        form->Open2Click(form->Open2);
        QCOMPARE(toolkit::text(form->cboUrl), url);
        // The proxy controls stay usable; their edits must not offer execute again.
        form->lblServerClick(form->lblServer);
        // A proxy edit rebuilds the line, but execute must stay disabled while a run is active.
        form->edtProxyUrl->setText(QStringLiteral("127.0.0.1:%1").arg(other.port()));
        QVERIFY(!form->btnExec->isEnabled());
        form->edtProxyUrl->clear();
        form->lblProxyClick(form->lblProxy);
        QVERIFY(!form->btnExec->isEnabled());
        QVERIFY(form->btnCancel->isEnabled());

        form->btnCancelClick(form->btnCancel);
        // During Cancelling the URL box accepts typing, yet execute stays off until the run has
        // ended.
        QTest::keyClicks(form->cboUrl->lineEdit(), "x");
        QVERIFY(!form->btnExec->isEnabled());
        // With both buttons disabled, a click on the icon does nothing.
        form->imgIconClick(form->imgIcon);
        QVERIFY(waitForRunEnd(*form));

        QCOMPARE(form->windowTitle(), title);
        // Exactly one connection reached the first server and none reached the other.
        QCOMPARE(server.connectionCount(), std::size_t{1});
        QCOMPARE(other.connectionCount(), std::size_t{0});
        QVERIFY(form->btnExec->isEnabled());
    }

    // before is the history list before the run, typed the URL text, box the text left in the box,
    // and after the expected history.
    void historyEntries_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("without the scheme")
            << QStringList{} << "server1/a.html"
            << "server1/a.html" << QStringList{"http://server1/a.html"};
        // Blanks and tabs are trimmed in both the box and the entry.
        QTest::newRow("blanks around") << QStringList{} << "  \tserver1/a.html  "
                                       << "server1/a.html" << QStringList{"http://server1/a.html"};
        // A leading "/" stays at the front of the entry and the scheme is added after it.
        QTest::newRow("leading slash") << QStringList{} << "/server1/"
                                       << "/server1/" << QStringList{"/http://server1/"};
        QTest::newRow("leading slash and scheme")
            << QStringList{} << "/http://server1/"
            << "/http://server1/" << QStringList{"/http://server1/"};
        QTest::newRow("scheme in capitals")
            << QStringList{} << "HTTP://server1/"
            << "HTTP://server1/" << QStringList{"http://HTTP://server1/"};
        QTest::newRow("new entries go first")
            << QStringList{"http://other/"} << "http://server1/"
            << "http://server1/" << QStringList{"http://server1/", "http://other/"};
        // The new entry matches an old one when letter case is ignored, so nothing is added and
        // the old entry keeps its text and place.
        QTest::newRow("an entry differing in letter case only is kept as it was")
            << QStringList{"http://other/", "http://SERVER1/A.html"} << "server1/a.html"
            << "server1/a.html" << QStringList{"http://other/", "http://SERVER1/A.html"};
    }

    void historyEntries() {
        QFETCH(QStringList, before);
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(QStringList, after);

        // Failing lookups end each run quickly without network traffic.
        failEveryLookup();
        // Inserting in reverse order at index 0 leaves the box in the same order as the list.
        for (auto it = before.crbegin(); it != before.crend(); ++it)
            toolkit::insertItem(form->cboUrl, 0, cp932::encode(*it));
        startRun(*form, cp932::encode(typed));
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(form->cboUrl->currentText(), box);
        QStringList items;
        for (int i = 0; i < form->cboUrl->count(); ++i)
            items << form->cboUrl->itemText(i);
        QCOMPARE(items, after);
    }

    void titleShowsTheUrl_data() {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("caption");

        // The title is the trimmed URL followed by the program name.
        QTest::newRow("trimmed URL")
            << QByteArray(" server1/a.html ") << QByteArray("server1/a.html - Vostrelline")
            << QByteArray("server1/a.html - Vostrelline");
        const QByteArray japanese = cp932::encode(u"server1/日本語ﾍﾟｰｼﾞ").c_str();
        QTest::newRow("double-byte text")
            << japanese << japanese + " - Vostrelline" << japanese + " - Vostrelline";
        // "日" takes bytes 255 and 256 of the title: the caption stops before it.
        const QByteArray longUrl = "server1/" + QByteArray(246, 'a') + "\x93\xfa" + "z";
        // "server1/" is 8 bytes and the run of a's 246 more, so bytes 1 to 254 are single-byte
        // text and the two-byte character takes bytes 255 and 256. A cut at 255 would split it, so
        // the caption stops at 254 bytes.
        QTest::newRow("caption cut at 255 bytes, between characters")
            << longUrl << longUrl + " - Vostrelline" << longUrl.left(254);
    }

    void titleShowsTheUrl() {
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, caption);

        failEveryLookup();
        startRun(*form, typed.toStdString());
        // A large limit returns the whole application title, with no cut.
        QCOMPARE(QByteArray::fromStdString(toolkit::applicationTitle(100'000)), title);
        QCOMPARE(form->windowTitle(), cp932::decode(caption.toStdString()));
        QVERIFY(waitForRunEnd(*form));
        // The caption set at the start is still shown after the run has ended.
        QCOMPARE(form->windowTitle(), cp932::decode(caption.toStdString()));
    }

    void theIconRunsWhileARunLasts() {
        IconFrame = 0;
        // Each tick draws frame IconFrame and then advances it; with two frames it goes 0, 1, 0.
        form->Timer1Timer(form->Timer1);
        QCOMPARE(iconPicture(), drawnPicture(0));
        QCOMPARE(programIconPicture(), framePicture(0));
        QCOMPARE(IconFrame, 1);
        form->Timer1Timer(form->Timer1);
        QCOMPARE(iconPicture(), drawnPicture(1));
        QCOMPARE(programIconPicture(), framePicture(1));
        QCOMPARE(IconFrame, 0);

        // A run carries on from the frame the last one stopped at.
        IconFrame = 1;
        int ticks = 0;
        // Counts timeouts alongside the window's own handler, one count for each frame step.
        connect(form->Timer1, &QTimer::timeout, this, [&] { ++ticks; });
        ScriptedServer server(keepOpen());
        startRun(*form, loopbackUrl(server.port()));
        QCOMPARE(form->Timer1->interval(), 250);
        // At least 3 ticks at 250 ms each, so the frame has changed several times before the
        // cancel.
        QTRY_VERIFY(ticks >= 3);
        form->btnCancelClick(form->btnCancel);
        QVERIFY(waitForRunEnd(*form));
        QVERIFY(!form->Timer1->isActive());
        // Starting from frame 1, each tick advances one frame modulo 2; with 3 ticks this gives (1
        // + 3) % 2 = 0.
        QCOMPARE(IconFrame, (1 + ticks) % 2);
        // Once the timer stops, the window's icon goes back to the idle picture.
        QCOMPARE(iconPicture(), drawnPicture(IdlePicture));
        // The program's icon keeps the last frame shown.
        QCOMPARE(programIconPicture(), framePicture(1 - IconFrame));
    }

    void theIconClickCancelsExecutesOrDoesNothing() {
        ScriptedServer server(keepOpen());
        // With no request line, a click on the icon starts nothing.
        QTest::mouseClick(form->imgIcon, Qt::LeftButton);
        QVERIFY(!form->runActive()); // no request line

        typeUrl(*form, loopbackUrl(server.port()));
        // With a line, the icon acts as the execute button.
        QTest::mouseClick(form->imgIcon, Qt::LeftButton);
        QCOMPARE(state(), RunState::Running);
        QTRY_COMPARE(statusState(*form), QStringLiteral("取得"));

        // While the run is active, the icon acts as the cancel button.
        QTest::mouseClick(form->imgIcon, Qt::LeftButton);
        QCOMPARE(state(), RunState::Cancelling);
        // In Cancelling both buttons are disabled, so the icon click has no effect.
        form->imgIconClick(form->imgIcon); // both buttons disabled: nothing
        QCOMPARE(state(), RunState::Cancelling);
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(state(), RunState::Idle);
        QCOMPARE(server.connectionCount(), std::size_t{1});
    }

    void thePopupExecuteRunsTheSelectedText() {
        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\n\r\n"}));
        const QString url = QString::fromStdString(loopbackUrl(server.port(), "/a.html"));
        // The selection includes leading blanks and a trailing line break; the box must receive
        // the trimmed URL.
        selectInResult(QStringLiteral("see\n  %1 \nthere").arg(url),
                       QStringLiteral("  %1 \n").arg(url));
        form->Open2Click(form->Open2);
        QVERIFY(form->runActive());
        QCOMPARE(form->cboUrl->currentText(), url);
        QVERIFY(waitForRunEnd(*form));
        // The defaults are HEAD and 1.0, so the server sees the path with a blank line ending the
        // request.
        QCOMPARE(server.requests().front(), std::string("HEAD /a.html HTTP/1.0\r\n\r\n"));
    }

    // Unlike the execute button it does not ask for a request line.
    void thePopupExecuteRunsEvenWithoutARequestLine() {
        failEveryLookup();
        selectInResult(QStringLiteral("http://"), QStringLiteral("http://"));
        form->Open2Click(form->Open2);
        QVERIFY(form->edtRequest->text().isEmpty());
        QVERIFY(form->runActive());
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(state(), RunState::Idle);
    }

    void closingTheWindowDuringARun_data() {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("closeFirst");
        // Each phase runs twice: once closing the window before destroying it, and once destroying
        // it directly.
        for (const char* phase : {"before the first report", "connecting", "receiving",
                                  "cancelling", "end-of-run handler pending"}) {
            QTest::newRow(phase) << QString::fromLatin1(phase) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, destroyed without closing").arg(phase)))
                << QString::fromLatin1(phase) << false;
        }
    }

    void closingTheWindowDuringARun() {
        QFETCH(QString, phase);
        QFETCH(bool, closeFirst);

        ScriptedServer server(keepOpen());
        // A listener that never completes the connection, so the worker stays in its connect.
        StalledListener stalled;
        form.reset();
        // A new window is created and shown directly, and the test waits for it to be exposed
        // before starting the run.
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        if (phase == "connecting") {
            startRun(*form, loopbackUrl(stalled.port()));
            QTRY_COMPARE(statusState(*form), QStringLiteral("接続"));
            QTRY_VERIFY(workerSleeps(sleepsInPoll)); // inside the connect
        } else if (phase == "end-of-run handler pending") {
            // Serves the reports up to the last one, then lets the handler's call wait.
            failEveryLookup();
            QEventLoop loop;
            // Quits the local loop as soon as the status shows the error state, the last report of
            // a failed lookup.
            StageRecorder recorder(*form, [&](const StageRecorder::Texts& texts) {
                if (texts.first == QStringLiteral("エラー"))
                    loop.quit();
            });
            startRun(*form, "nowhere.invalid/");
            // A 10-second timer ends the loop if that report never comes.
            QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
            loop.exec();
            QCOMPARE(statusState(*form), QStringLiteral("エラー"));
            // The worker hands the window its end-of-run call and waits for it; the event loop,
            // not served from here on, leaves the call pending.
            QVERIFY(waitUntil([] { return workerSleeps(sleepsInLockWait); }, 10s));
            // The end-of-run call is still pending, so the window still counts the run as active.
            QVERIFY(form->runActive());
        } else {
            startRun(*form, loopbackUrl(server.port()));
            if (phase != "before the first report")
                QTRY_COMPARE(statusState(*form), QStringLiteral("取得"));
            if (phase == "cancelling")
                form->btnCancelClick(form->btnCancel);
        }

        // Confirms that the worker is alive in these phases, so the zero count after destruction
        // has meaning.
        if (phase == "connecting" || phase == "receiving" || phase == "cancelling")
            QCOMPARE(workerThreadCount(), 1); // the count below sees a live worker
        const auto started = std::chrono::steady_clock::now();
        if (closeFirst)
            QVERIFY(form->close());
        form.reset();
        // Closing and destroying the window must finish within 2 seconds, even with a stalled
        // connect or a pending call.
        QVERIFY(std::chrono::steady_clock::now() - started < 2s);
        // Destruction clears the global Form1 pointer.
        QCOMPARE(Form1, nullptr);
        // No worker thread may outlive the window.
        QCOMPARE(workerThreadCount(), 0);
        // Whatever is still queued runs now; none of it may reach the destroyed window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Runs whatever events and deferred deletions are left, so any late call meant for the
        // window runs now, while the test is still watching.
        QCoreApplication::processEvents();
        // Every socket handle the run opened must be closed by now.
        QCOMPARE(sockets::openHandleCount(), std::size_t{0});
    }
};

// The window tests need an application object and its event loop.
QTEST_MAIN(RunControlTest)
#include "run_control_test.moc"

// SPDX-License-Identifier: MIT
#include "support/RunHarness.h"

#include "transfer/Sockets.h"
#include "window/Form1.h"
#include "window/SharedSettings.h"
#include "window/toolkit/BackgroundJob.h"
#include "window/toolkit/PanelStatusBar.h"
#include "window/toolkit/Toolkit.h"
#include "window/toolkit/WorkerThread.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Panel 0 holds the state text and panel 1 the detail text; both labels are watched because a
// stage may repaint either one.
StageRecorder::StageRecorder(TForm1& form, std::function<void(const Texts&)> onNewTexts)
    : state_(form.StatusBar1->panel(0)), detail_(form.StatusBar1->panel(1)),
      onNewTexts_(std::move(onNewTexts)) {
    state_->installEventFilter(this);
    detail_->installEventFilter(this);
}

// The labels belong to the form, so the recorder has to be destroyed before the form.
StageRecorder::~StageRecorder() {
    state_->removeEventFilter(this);
    detail_->removeEventFilter(this);
}

// Both texts are read on a paint of either label; only the last recorded pair is compared, so the
// same pair painted twice is kept once, while a pair that comes back after a different one is kept
// again.
bool StageRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && (watched == state_ || watched == detail_)) {
        const Texts texts{state_->text(), detail_->text()};
        if (seen_.isEmpty() || seen_.last() != texts) {
            seen_.append(texts);
            if (onNewTexts_)
                onNewTexts_(texts);
        }
    }
    // The base filter returns false, so the paint goes ahead unchanged.
    return QObject::eventFilter(watched, event);
}

bool openFreshWindow(std::unique_ptr<TForm1>& form) {
    // Cleared before the window is built, so it cannot pick up headers left by an earlier case.
    ExtraHeaders.clear();
    form = std::make_unique<TForm1>();
    form->show();
    return QTest::qWaitForWindowActive(form.get());
}

void typeUrl(TForm1& form, std::string_view url) {
    form.cboUrl->setEditText(toolkit::qs(url));
}

void startRun(TForm1& form, std::string_view url) {
    typeUrl(form, url);
    // The click handler is called directly, with the button as sender.
    form.btnExecClick(form.btnExec);
}

void failEveryLookup() {
    // The resolver answers nullopt for every name.
    sockets::setHostResolver([](std::string_view) { return std::nullopt; });
}

bool waitForRunEnd(const TForm1& form, int timeoutMs) {
    // Serves the event loop without pauses between rounds: every report of the run is a round
    // trip to it, which a pause would stretch.
    QElapsedTimer elapsed;
    elapsed.start();
    // WaitForMoreEvents blocks until something arrives; this 10 ms timer makes sure something
    // does, so the timeout is checked at least every 10 ms or so.
    QTimer wake; // so that the time is checked while nothing else happens
    wake.start(10);
    while (form.runActive()) {
        if (elapsed.hasExpired(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Objects that the run handed to deleteLater are destroyed before this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

QString statusState(const TForm1& form) {
    return form.StatusBar1->panel(0)->text();
}
QString statusDetail(const TForm1& form) {
    return form.StatusBar1->panel(1)->text();
}

// Dot entries are left out, and a directory that does not exist counts as 0.
int procEntryCount(const char* directory) {
    return static_cast<int>(QDir(QString::fromLatin1(directory))
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                .size());
}

namespace {

// Each task entry is a thread; its comm file holds the name plus a newline that trimmed removes,
// and a thread that has already exited fails to open and is skipped.
std::vector<std::string> tasksNamed(const char* name) {
    std::vector<std::string> named;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            named.push_back(task.toStdString());
    }
    return named;
}

} // namespace

std::vector<std::string> workerTasks() {
    return tasksNamed(WorkerThreadName);
}

int workerThreadCount() {
    return static_cast<int>(workerTasks().size());
}

int jobThreadCount() {
    return static_cast<int>(tasksNamed(BackgroundJobThreadName).size());
}

std::string loopbackUrl(std::uint16_t port, std::string_view path) {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

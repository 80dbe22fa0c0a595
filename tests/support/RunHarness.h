// SPDX-License-Identifier: MIT
#pragma once
// Helpers for tests that drive runs through the real window.

#include "support/CrLf.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class TForm1;

// The status texts each time the status bar is painted: ShowStage repaints at once, so every
// stage shows up even when the next follows before the event loop runs again. Repeats of the
// same pair are kept once.
class StageRecorder : public QObject {
public:
    using Texts = QPair<QString, QString>;
    // onNewTexts runs inside the report, while the worker waits for it.
    explicit StageRecorder(TForm1& form, std::function<void(const Texts&)> onNewTexts = {});
    ~StageRecorder() override;

    const QList<Texts>& seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* state_;
    QLabel* detail_;
    QList<Texts> seen_;
    std::function<void(const Texts&)> onNewTexts_;
};

// A new window in `form`, shown and active, with no extra headers left from an earlier case.
bool openFreshWindow(std::unique_ptr<TForm1>& form);

// Puts bytes into the URL box as the user's typing does: the target parse runs.
void typeUrl(TForm1& form, std::string_view url);

// Types the URL and presses execute.
void startRun(TForm1& form, std::string_view url);

// From now on every host name lookup finds nothing, without asking the network; a test's
// cleanup puts the system's resolver back.
void failEveryLookup();

// Waits, serving the event loop, until the run's end-of-run handler has run (the whole answer
// is in the view then).
bool waitForRunEnd(const TForm1& form, int timeoutMs = 20'000);

// The two status panels.
QString statusState(const TForm1& form);
QString statusDetail(const TForm1& form);

// Entries of a /proc directory such as "/proc/self/fd" or "/proc/self/task".
int procEntryCount(const char* directory);
// Worker threads of this process still alive, by their thread name, as their entries in
// /proc/self/task; Qt's own pool threads, which come and go as it pleases, are not counted.
std::vector<std::string> workerTasks();
int workerThreadCount();
// Threads of the window's background jobs still alive.
int jobThreadCount();

// "http://127.0.0.1:<port><path>"
std::string loopbackUrl(std::uint16_t port, std::string_view path = "/");

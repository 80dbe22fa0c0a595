// SPDX-License-Identifier: MIT
// What a whole run costs against the network's floor, through the real window, for answers of
// 1, 64 and 512 MB of ~28-byte and ~100-byte lines and for one 100 MB line without a break:
//   (a)       a plain blocking read of the same bytes over loopback (the network's floor),
//   (b)       the run, from Enter until the whole answer is in the view and the window is idle,
//   b/a,
//   held      the longest hold of the window's event loop during the run, its end included,
//   peak B/B  the rise of the peak resident memory over the window's own after its creation,
//             per answer byte.
// On a finished 512 MB document (on every one with --edits) it also prints the longest hold of:
// Ctrl+End, typing a character there, undo, scrolling from the top to the end with the scroll
// bar, and Select All + Copy.
//
// Each case runs in a fresh process, its answer served over loopback by a process of its own so
// that the answer's bytes do not count in the window's memory. With --runs K each case runs K
// times in its process: (b) is the median, with every run and the slowest against the median
// below, the hold the longest seen and the memory that of the first run. --load N runs N busy
// processes beside everything, as other programs on a loaded machine do.
//
// Usage: bench_transfer [--case NAME[,NAME...]] [--sizes MB[,MB...]] [--runs K] [--load N]
//                       [--edits]
//   NAME: 1MB-28 1MB-100 64MB-28 64MB-100 512MB-28 512MB-100 100MB-line (all by default)

#include "support/BusyLoad.h"
#include "support/RunHarness.h"
#include "support/Statistics.h"
#include "support/ViewBytes.h"
#include "transfer/SharedTransfer.h"
#include "window/Form1.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/PanelStatusBar.h"
#include "window/toolkit/Toolkit.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t MB = 1024 * 1024;

struct Case {
    const char* name;
    std::size_t megabytes;
    // The mean length of a line, its CR LF included; 0 for a single line without a break.
    std::size_t meanLine;
};

constexpr Case Cases[] = {
    {"1MB-28", 1, 28},     {"1MB-100", 1, 100},     {"64MB-28", 64, 28},    {"64MB-100", 64, 100},
    {"512MB-28", 512, 28}, {"512MB-100", 512, 100}, {"100MB-line", 100, 0},
};

// The document whose edits are measured unless --edits asks for every one.
constexpr std::size_t EditedMegabytes = 512;

// A run that has not ended by then is reported as unfinished.
constexpr int RunLimitMs = 30 * 60 * 1000;

// Edits are measured until the window has been left alone this long after them, so that
// deferred layout and painting count too.
constexpr int SettleMs = 300;

// ---------------------------------------------------------------------------------------------
// What the bench needs of the result view and of a run beyond QAbstractScrollArea and the
// form's own handlers: one place each.

QAbstractScrollArea* resultView(TForm1& form) {
    return form.redResult;
}

void emptyView(TForm1& form) {
    form.redResult->clear();
}

ByteText viewBytes(TForm1& form) {
    return documentBytes(*form.redResult);
}

// The run has ended and its whole answer is in the view.
bool idle(const TForm1& form) {
    return !form.runActive();
}

// ---------------------------------------------------------------------------------------------

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::size_t fingerprint(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

// An HTTP/1.0 answer of exactly `size` bytes: a plain head, then text lines of words, about
// one in four with Japanese ones, of half to one and a half times `meanLine` bytes ending in
// CR LF; or with `meanLine` 0 one line without a break. Every double-byte character is whole.
std::string makeAnswer(std::size_t size, std::size_t meanLine) {
    static const char* const words[] = {"request", "answer",  "server",  "proxy",   "line",
                                        "chunk",   "status",  "header",  "content", "length",
                                        "value",   "example", "loopback"};
    static const char* const japanese[] = {
        "\x93\xfa\x96\x7b\x8c\xea", // 日本語
        "\x95\x5c\x8e\xa6",         // 表示
        "\x83\x5c\x83\x74\x83\x67", // ソフト
        "\x8e\xf3\x90\x4d",         // 受信
        "\x8a\xae\x97\xb9",         // 完了
        "\xc3\xbd\xc4",             // ﾃｽﾄ
        "\x87\x40",                 // ①
    };
    const std::string headStart = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: ";
    std::string head;
    for (std::size_t bodySize = size;;) {
        head = headStart + std::to_string(bodySize) + "\r\n\r\n";
        if (head.size() + bodySize == size)
            break;
        bodySize = size - head.size();
    }

    std::uint32_t seed = 932;
    const auto next = [&seed](std::size_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    std::string answer = head;
    answer.reserve(size);
    // Words up to `length` bytes, the rest filled with ASCII so that no character is cut.
    const auto appendText = [&](std::size_t length) {
        const std::size_t end = answer.size() + length;
        const bool withJapanese = next(4) == 0;
        for (bool first = true;; first = false) {
            const char* word = withJapanese && next(2) == 0 ? japanese[next(std::size(japanese))]
                                                            : words[next(std::size(words))];
            const std::size_t wordLength = std::strlen(word) + (first ? 0 : 1);
            if (answer.size() + wordLength > end)
                break;
            if (!first)
                answer += ' ';
            answer += word;
        }
        answer.append(end - answer.size(), 'x');
    };
    if (meanLine == 0) {
        // Words in lines of a few thousand bytes, joined without a break.
        while (size - answer.size() > 4096) {
            appendText(4000);
            answer += ' ';
        }
        appendText(size - answer.size());
        return answer;
    }
    const std::size_t longest = meanLine + meanLine / 2;
    while (size - answer.size() > longest + 2) {
        appendText(meanLine / 2 + next(meanLine + 1) - 2);
        answer += "\r\n";
    }
    appendText(size - answer.size() - 2);
    answer += "\r\n";
    return answer;
}

// ---------------------------------------------------------------------------------------------
// The server: a process of its own serving the case's answer, and a small one for the path
// "/warm", to every connection.

struct Served {
    pid_t pid = -1;
    std::uint16_t port = 0;
    std::size_t size = 0;
    std::size_t fingerprint = 0;
};

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

void sendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

[[noreturn]] void serve(int listener, const std::string& answer, const std::string& warmUp) {
    for (;;) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // Unread request bytes at the close would reset the connection under the answer.
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        sendAll(client, request.starts_with("GET /warm ") ? warmUp : answer);
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }
}

// Forks the server; call it before any thread exists.
Served startServer(const Case& bench) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        fail("pipe");
    const pid_t pid = ::fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        ::close(pipeEnds[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const std::string answer = makeAnswer(bench.megabytes * MB, bench.meanLine);
        const std::string warmUp = makeAnswer(64 * 1024, bench.meanLine);
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) ||
            ::listen(listener, 4) ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length))
            fail("loopback server");
        const Served served{::getpid(), ntohs(address.sin_port), answer.size(),
                            fingerprint(answer)};
        if (::write(pipeEnds[1], &served, sizeof served) != sizeof served)
            fail("pipe");
        ::close(pipeEnds[1]);
        serve(listener, answer, warmUp);
    }
    ::close(pipeEnds[1]);
    Served served;
    if (::read(pipeEnds[0], &served, sizeof served) != sizeof served)
        fail("server start");
    ::close(pipeEnds[0]);
    return served;
}

void stopServer(const Served& served) {
    ::kill(served.pid, SIGKILL);
    ::waitpid(served.pid, nullptr, 0);
}

std::string urlOf(const Served& served, const char* path) {
    return "http://127.0.0.1:" + std::to_string(served.port) + path;
}

// (a): the answer read with plain blocking calls into one string.
double plainRead(const Served& served) {
    const auto start = Clock::now();
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(served.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        fail("connect");
    sendAll(s, "GET / HTTP/1.0\r\n\r\n");
    std::string received;
    received.reserve(served.size);
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::recv(s, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        received.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(s);
    const double ms = msBetween(start, Clock::now());
    if (received.size() != served.size) {
        std::fprintf(stderr, "plain read got %zu of %zu bytes\n", received.size(), served.size);
        std::exit(1);
    }
    return ms;
}

// The high-water mark of this process's resident memory, in bytes.
std::size_t peakResident() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            std::size_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The window.

// Ticks on the window's thread every millisecond and keeps the longest time between two ticks:
// the longest the event loop was held.
class HoldWatch {
public:
    explicit HoldWatch(std::function<void()> onTick = {}) : onTick_(std::move(onTick)) {
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            tick();
            if (onTick_)
                onTick_();
        });
    }
    void start() {
        last_ = Clock::now();
        ticker_.start();
    }
    // The longest hold up to now.
    double stop() {
        tick();
        ticker_.stop();
        return longestMs_;
    }

private:
    void tick() {
        const auto now = Clock::now();
        longestMs_ = std::max(longestMs_, msBetween(last_, now));
        last_ = now;
    }

    QTimer ticker_;
    std::function<void()> onTick_;
    Clock::time_point last_;
    double longestMs_ = 0;
};

struct RunFigures {
    double ms = 0;
    double heldMs = 0;
    // Ended as complete with the whole answer received.
    bool complete = false;
};

// (b): one run, from Enter until the window is idle, with the longest hold on the way.
RunFigures windowRun(TForm1& form, const std::string& url) {
    typeUrl(form, url);
    form.mnuGetClick(form.mnuGet);
    form.mnu10Click(form.mnu10);
    emptyView(form);
    QLabel* state = form.StatusBar1->panel(0);
    state->clear(); // the previous run's outcome is not this run's end
    QApplication::processEvents();

    QEventLoop loop;
    bool entered = false;
    HoldWatch watch([&] {
        if (entered && idle(form))
            loop.quit();
    });
    Clock::time_point start;
    QTimer::singleShot(0, &loop, [&] {
        start = Clock::now();
        QTest::keyClick(&form, Qt::Key_Return);
        entered = true;
    });
    QTimer::singleShot(RunLimitMs, &loop, &QEventLoop::quit);
    watch.start();
    loop.exec();
    RunFigures figures;
    // The watch noticed the end at most one tick late.
    figures.ms = msBetween(start, Clock::now());
    figures.heldMs = watch.stop();
    figures.complete = idle(form) && state->text() == QStringLiteral("完了");
    return figures;
}

// The longest hold from `action` until the window has been left alone for a while after it.
double holdOf(const std::function<void()>& action) {
    QEventLoop loop;
    HoldWatch watch;
    QTimer::singleShot(20, &loop, [&] {
        action();
        QTimer::singleShot(SettleMs, &loop, &QEventLoop::quit);
    });
    watch.start();
    loop.exec();
    return watch.stop();
}

void measureEdits(TForm1& form) {
    QAbstractScrollArea* view = resultView(form);
    view->setFocus();
    QScrollBar* bar = view->verticalScrollBar();
    const double end = holdOf([&] { QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier); });
    const double type = holdOf([&] { QTest::keyClick(view, 'x'); });
    const double undo = holdOf([&] { form.Undo1Click(form.Undo1); });
    holdOf([&] { bar->triggerAction(QAbstractSlider::SliderToMinimum); });
    const double scroll = holdOf([&] { bar->triggerAction(QAbstractSlider::SliderToMaximum); });
    const double copy = holdOf([&] {
        form.SelectAll1Click(form.SelectAll1);
        form.Copy1Click(form.Copy1);
    });
    std::printf("  edits, held ms: Ctrl+End %.1f, type %.1f, undo %.1f, scroll to the end %.1f, "
                "Select All + Copy %.1f\n",
                end, type, undo, scroll, copy);
}

int runCase(const Case& bench, int runs, bool edits, int argc, char* argv[]) {
    const Served served = startServer(bench);
    QApplication app(argc, argv);
    std::unique_ptr<TForm1> form;
    if (!openFreshWindow(form)) {
        std::fprintf(stderr, "the window did not become active\n");
        return 1;
    }
    // One small run first, so that first-use costs do not land on the figures.
    windowRun(*form, urlOf(served, "/warm"));
    emptyView(*form);
    QApplication::processEvents();
    const std::size_t baseline = peakResident();

    const std::string url = urlOf(served, "/");
    std::vector<double> runMs;
    double heldMs = 0;
    double peakPerByte = 0;
    bool exact = true;
    for (int run = 1; run <= runs; ++run) {
        const RunFigures figures = windowRun(*form, url);
        if (run == 1)
            peakPerByte =
                static_cast<double>(peakResident() - baseline) / static_cast<double>(served.size);
        runMs.push_back(figures.ms);
        heldMs = std::max(heldMs, figures.heldMs);
        exact = exact && figures.complete && ResultText->size() == served.size &&
                fingerprint(answerBytes()) == served.fingerprint;
    }
    exact = exact && fingerprint(viewBytes(*form)) == served.fingerprint;
    std::vector<double> floorMs;
    for (int run = 1; run <= runs; ++run)
        floorMs.push_back(plainRead(served));

    const double a = median(floorMs);
    const double b = median(runMs);
    std::printf("%-12s %9.1f %10.1f %8.2f %9.1f %9.2f  %s\n", bench.name, a, b, b / a, heldMs,
                peakPerByte, exact ? "exact" : "ANSWER DIFFERS OR RUN UNFINISHED");
    if (runs > 1) {
        std::printf("  b of %d runs, ms:", runs);
        for (const double ms : runMs)
            std::printf(" %.1f", ms);
        std::printf("; the slowest %.2fx the median\n", largest(runMs) / b);
    }
    std::fflush(stdout);
    if (edits)
        measureEdits(*form);
    std::fflush(stdout);
    stopServer(served);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The command line.

std::vector<std::string> splitList(const char* list) {
    std::vector<std::string> items;
    std::string_view rest = list;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        items.emplace_back(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return items;
}

const Case* caseNamed(std::string_view name) {
    for (const Case& bench : Cases)
        if (name == bench.name)
            return &bench;
    return nullptr;
}

std::optional<int> smallNumber(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0 || value > 1000)
        return std::nullopt;
    return static_cast<int>(value);
}

struct Options {
    std::vector<const Case*> cases;
    int runs = 1;
    int load = 0;
    bool allEdits = false;
    bool child = false;
};

std::optional<Options> parse(int argc, char* argv[]) {
    Options options;
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--edits") {
            options.allEdits = true;
        } else if (option == "--child") {
            options.child = true;
        } else if (value == nullptr) {
            return std::nullopt;
        } else if (option == "--case") {
            for (const std::string& name : splitList(value)) {
                const Case* bench = caseNamed(name);
                if (bench == nullptr)
                    return std::nullopt;
                options.cases.push_back(bench);
            }
            ++i;
        } else if (option == "--sizes") {
            for (const std::string& size : splitList(value)) {
                const std::optional<int> megabytes = smallNumber(size.c_str());
                if (!megabytes)
                    return std::nullopt;
                sizes.push_back(static_cast<std::size_t>(*megabytes));
            }
            ++i;
        } else if (option == "--runs" || option == "--load") {
            const std::optional<int> number = smallNumber(value);
            if (!number || (option == "--runs" && *number == 0))
                return std::nullopt;
            (option == "--runs" ? options.runs : options.load) = *number;
            ++i;
        } else {
            return std::nullopt;
        }
    }
    for (const Case& bench : Cases)
        if (std::find(sizes.begin(), sizes.end(), bench.megabytes) != sizes.end())
            options.cases.push_back(&bench);
    if (options.cases.empty() && sizes.empty())
        for (const Case& bench : Cases)
            options.cases.push_back(&bench);
    if (options.cases.empty() || (options.child && options.cases.size() != 1))
        return std::nullopt;
    return options;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--case NAME[,NAME...]] [--sizes MB[,MB...]] [--runs K] "
                     "[--load N] [--edits]\n  NAME:",
                     argv[0]);
        for (const Case& bench : Cases)
            std::fprintf(stderr, " %s", bench.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (options->child) {
        const Case& bench = *options->cases.front();
        return runCase(bench, options->runs,
                       options->allEdits || bench.megabytes == EditedMegabytes, argc, argv);
    }

    const BusyLoad busy(options->load);
    std::printf("%d busy processes beside; %d run(s) a case\n", options->load, options->runs);
    std::printf("%-12s %9s %10s %8s %9s %9s\n", "case", "(a) ms", "(b) ms", "b/a", "held ms",
                "peak B/B");
    std::fflush(stdout);
    const std::string runs = std::to_string(options->runs);
    for (const Case* bench : options->cases) {
        const pid_t pid = ::fork();
        if (pid < 0)
            fail("fork");
        if (pid == 0) {
            ::execl("/proc/self/exe", argv[0], "--child", "--case", bench->name, "--runs",
                    runs.c_str(), options->allEdits ? "--edits" : nullptr,
                    static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::printf("%-12s failed (status %d)\n", bench->name, status);
        std::fflush(stdout);
    }
    return 0;
}

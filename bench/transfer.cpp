// What a whole run costs beside its two floors, for answers of 1, 16, 64 and 256 MB served from
// a loopback server on a thread of this process:
//   (a) a plain blocking read of the same bytes over loopback (the network's floor),
//   (c) the same text put into the result view in one operation (the view's floor),
//   (b) the run itself, from the execute command until the whole answer is in the view and
//       the window is idle.
// It also reports the longest time the window's event loop went without running over the whole
// run, its end included ("held"), and the rise of the peak resident memory during a run per
// byte of answer. Each size runs in a fresh process. Usage: bench_transfer [size in MB ...]

#include "support/RunHarness.h"
#include "support/ViewBytes.h"
#include "transfer/SharedTransfer.h"
#include "window/Form1.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/PanelStatusBar.h"
#include "window/toolkit/Toolkit.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t MB = 1024 * 1024;
// Runs of the largest answers take long enough to be measured once.
int triesFor(std::size_t megabytes) {
    return megabytes >= 256 ? 1 : 3;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Text lines of 60 to 120 bytes ending in CR LF, about one in four with Japanese words,
// under a plain HTTP/1.0 head; exactly `size` bytes in all.
std::string makeAnswer(std::size_t size) {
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
    std::string body;
    body.reserve(size);
    std::uint32_t seed = 932;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    std::string line;
    while (body.size() < size) {
        const std::size_t length = 60 + next(61);
        const bool withJapanese = next(4) == 0;
        line.clear();
        while (line.size() < length) {
            if (!line.empty())
                line += ' ';
            line += withJapanese && next(2) == 0 ? japanese[next(std::size(japanese))]
                                                 : words[next(std::size(words))];
        }
        body += line;
        body += "\r\n";
    }
    std::string head =
        "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(size) +
        "\r\n\r\n";
    body.resize(size - head.size());
    // The last line is whole.
    if (body.size() >= 2) {
        body[body.size() - 2] = '\r';
        body[body.size() - 1] = '\n';
    }
    return head + body;
}

// Serves `answer` to every connection: reads the request up to its empty line, sends the
// whole answer and closes. Runs on its own thread until stop().
class LoopbackServer {
public:
    explicit LoopbackServer(const std::string& answer) : answer_(answer) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) ||
            ::listen(listener_, 4) ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length)) {
            std::perror("loopback server");
            std::exit(1);
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return port_; }

private:
    void serve() {
        for (;;) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            // Unread request bytes at the close would reset the connection under the answer.
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            std::size_t sent = 0;
            while (sent < answer_.size()) {
                const ssize_t n =
                    ::send(client, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(client, SHUT_WR);
            ::close(client);
        }
    }

    const std::string& answer_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// (a): the answer read with plain blocking calls into one string.
double plainRead(std::uint16_t port, std::size_t expected) {
    const auto start = Clock::now();
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("connect");
        std::exit(1);
    }
    const char request[] = "GET / HTTP/1.0\r\n\r\n";
    if (::send(s, request, sizeof request - 1, MSG_NOSIGNAL) < 0) {
        std::perror("send");
        std::exit(1);
    }
    std::string received;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::recv(s, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        received.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(s);
    const double ms = msSince(start);
    if (received.size() != expected) {
        std::fprintf(stderr, "plain read got %zu of %zu bytes\n", received.size(), expected);
        std::exit(1);
    }
    return ms;
}

// Resident set size figures of this process, in bytes.
std::size_t statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            std::size_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
    }
    return 0;
}

// Starts a new high-water mark from the present resident size (Linux 4.0 and later).
bool resetPeak() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return static_cast<bool>(clearRefs);
}

struct RunFigures {
    double ms = 0;
    double longestHoldMs = 0;
    std::size_t peakRise = 0;
    bool exact = false;
};

// (b): one run of the window, timed from the execute command until the whole answer is in the
// view and the window is idle, with a 1 ms timer on the window's thread watching how long the
// loop is held.
RunFigures windowRun(TForm1& form, std::uint16_t port, const std::string& answer) {
    typeUrl(form, "http://127.0.0.1:" + std::to_string(port) + "/");
    form.mnuGetClick(nullptr);
    form.mnu10Click(nullptr);
    form.redResult->clear();
    QApplication::processEvents();

    RunFigures figures;
    const bool peakReset = resetPeak();
    const std::size_t before = statusKb("VmRSS:");

    const QString done = QStringLiteral("完了");
    QLabel* state = form.StatusBar1->panel(0);
    state->clear(); // the previous run's outcome is not this run's end
    Clock::time_point lastTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QEventLoop loop;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        figures.longestHoldMs =
            std::max(figures.longestHoldMs,
                     std::chrono::duration<double, std::milli>(now - lastTick).count());
        lastTick = now;
        if (!form.runActive())
            loop.quit();
    });

    const auto start = Clock::now();
    lastTick = start;
    form.btnExecClick(form.btnExec);
    ticker.start();
    loop.exec();
    ticker.stop();
    // The loop noticed the end at most one tick late.
    figures.ms = msSince(start);

    figures.peakRise = peakReset ? statusKb("VmHWM:") - std::min(before, statusKb("VmHWM:")) : 0;
    figures.exact = answerBytes() == answer && documentBytes(*form.redResult) == answer &&
                    state->text() == done;
    return figures;
}

// (c): the whole answer put into the view at once.
double viewFloor(TForm1& form, const std::string& answer) {
    form.redResult->clear();
    QApplication::processEvents();
    const auto start = Clock::now();
    setDocumentBytes(*form.redResult, answer);
    const double ms = msSince(start);
    QApplication::processEvents();
    return ms;
}

void measureSize(std::size_t megabytes) {
    const std::string answer = makeAnswer(megabytes * MB);
    LoopbackServer server(answer);

    TForm1 form;
    form.show();
    QApplication::processEvents();

    // One small run first, so that first-use costs do not land on the figures.
    {
        const std::string small = makeAnswer(64 * 1024);
        LoopbackServer warmUp(small);
        windowRun(form, warmUp.port(), small);
    }

    // Other work on the machine only ever adds time: each figure is the best of a few tries,
    // while the holds and the memory are the worst seen.
    const int tries = triesFor(megabytes);
    RunFigures run = windowRun(form, server.port(), answer);
    for (int i = 1; i < tries; ++i) {
        const RunFigures again = windowRun(form, server.port(), answer);
        run.ms = std::min(run.ms, again.ms);
        run.longestHoldMs = std::max(run.longestHoldMs, again.longestHoldMs);
        run.peakRise = std::max(run.peakRise, again.peakRise);
        run.exact = run.exact && again.exact;
    }
    form.redResult->clear();
    double floorA = plainRead(server.port(), answer.size());
    double floorC = viewFloor(form, answer);
    for (int i = 1; i < tries; ++i) {
        floorA = std::min(floorA, plainRead(server.port(), answer.size()));
        floorC = std::min(floorC, viewFloor(form, answer));
    }
    form.redResult->clear();

    std::printf("%5zu MB %10.1f %10.1f %10.1f %8.2f %10.1f %10.2f  %s\n", megabytes, floorA, floorC,
                run.ms, run.ms / (floorA + floorC), run.longestHoldMs,
                static_cast<double>(run.peakRise) / static_cast<double>(answer.size()),
                run.exact ? "exact" : "ANSWER DIFFERS");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<std::size_t> sizes;
    bool child = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--child") == 0)
            child = true;
        else
            sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    }
    if (sizes.empty())
        sizes = {1, 16, 64, 256};

    if (child) {
        QApplication app(argc, argv);
        for (std::size_t size : sizes)
            measureSize(size);
        return 0;
    }

    std::printf("%8s %10s %10s %10s %8s %10s %10s\n", "answer", "(a) ms", "(c) ms", "(b) ms",
                "b/(a+c)", "held ms", "peak B/B");
    std::fflush(stdout);
    for (std::size_t size : sizes) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const std::string sizeText = std::to_string(size);
            ::execl("/proc/self/exe", argv[0], "--child", sizeText.c_str(),
                    static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::printf("%5zu MB failed (status %d)\n", size, status);
    }
    return 0;
}

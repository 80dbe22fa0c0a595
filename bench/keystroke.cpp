// SPDX-License-Identifier: MIT
// Per-keystroke cost of the URL box handler path (text set -> edtServer, edtRequest, btnExec)
// beside the cost of the pure parse and composition alone.

#include "request/RequestLine.h"
#include "request/TargetParse.h"
#include "window/Form1.h"

#include <QApplication>
#include <QComboBox>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

template <typename F> double microsecondsPerCall(int calls, F&& f) {
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i)
        f(i);
    const std::chrono::duration<double, std::micro> elapsed = Clock::now() - start;
    return elapsed.count() / calls;
}

void measure(TForm1& form, const char* label, const std::string& url, int calls) {
    // Two texts that differ in the last key, as typing and erasing a character would.
    const QString a = QString::fromLatin1(url.data(), static_cast<qsizetype>(url.size()));
    const QString b = a + QLatin1Char('x');
    const double handler =
        microsecondsPerCall(calls, [&](int i) { form.cboUrl->setEditText(i % 2 ? b : a); });
    volatile std::size_t sink = 0;
    const std::string urlB = url + "x";
    const double pure = microsecondsPerCall(calls, [&](int i) {
        const ParsedTarget parsed = parseTarget(i % 2 ? urlB : url, {});
        const std::string line =
            composeRequestLine({"HEAD", "1.0", false, 0}, parsed.target, !parsed.host.empty());
        sink = sink + serverDisplay(parsed).size() + line.size();
    });
    std::printf(
        "%-22s %8zu chars  handler path %9.2f us/keystroke  pure parse %8.2f us  ratio %6.1f\n",
        label, url.size(), handler, pure, handler / pure);
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TForm1 form;
    measure(form, "short URL", "http://server.example/dir/page.html", 20000);
    std::string longUrl = "http://" + std::string(4000, 'h') + "/" + std::string(5992, 'p');
    measure(form, "10,000-character URL", longUrl, 2000);
    return 0;
}

// SPDX-License-Identifier: MIT
#include "window/toolkit/ApplicationStart.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct HeldMessage {
    QtMsgType type;
    // Qt's context points at texts that live as long as the program: file, function, category.
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

// A message handler is a plain function; what it holds lives here, and only while the
// application object is being created.
std::vector<HeldMessage>& heldMessages() {
    static std::vector<HeldMessage> messages;
    return messages;
}

QByteArray noDisplayLine() {
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    QByteArray line = "vostrelline: no display to show the window on (X11 or Wayland): ";
    if (x11.isEmpty() && wayland.isEmpty())
        return line + "neither DISPLAY nor WAYLAND_DISPLAY is set\n";
    QByteArray tried;
    if (!x11.isEmpty())
        tried += "DISPLAY=" + x11;
    if (!wayland.isEmpty())
        tried += QByteArray(tried.isEmpty() ? "" : ", ") + "WAYLAND_DISPLAY=" + wayland;
    return line + "none answers at " + tried + "\n";
}

// Qt's only fatal message while connecting is that no platform could be started.
void holdOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs(noDisplayLine().constData(), stderr);
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    heldMessages().push_back(
        {type, context.file, context.line, context.function, context.category, text});
}

} // namespace

std::unique_ptr<QApplication> startApplication(int& argc, char** argv) {
    const QtMessageHandler previous = qInstallMessageHandler(holdOrFail);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const HeldMessage& message : heldMessages()) {
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        qt_message_output(message.type, context, message.text);
    }
    heldMessages().clear();
    return application;
}

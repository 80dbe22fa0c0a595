// SPDX-License-Identifier: MIT
#include "transfer/SharedTransfer.h"

std::atomic<SocketHandle> ActiveSocket{InvalidSocket};
std::shared_ptr<TextStore> ResultText;
int IconFrame = 0;

void closeActiveSocket() {
    // Read once, so shutdown and close act on the same handle even if the worker stores another.
    const SocketHandle socket = ActiveSocket.load();
    // Shutdown first marks both directions stopped, so a blocked transfer fails as shut before
    // close wakes it.
    sockets::shutdown(socket, sockets::ShutdownBoth);
    sockets::close(socket);
}

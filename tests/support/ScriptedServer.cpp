// SPDX-License-Identifier: MIT
#include "support/ScriptedServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The blank line that ends a request's header block; handle reads until it has seen these four
// bytes.
constexpr std::string_view RequestEnd = "\r\n\r\n";

// Reads errno at the moment it is called, so callers build the error before close, which may
// overwrite errno, as at the bind failures below.
std::runtime_error systemFailure(const char* what) {
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Reads back the port the system picked for a bind to port 0, converted to host order.
std::uint16_t boundPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw systemFailure("getsockname");
    return ntohs(address.sin_port);
}

// The SO_REUSEADDR result is not checked. On a failed bind or listen the socket is closed before
// the throw, so the caller never gets a descriptor to clean up.
int loopbackListener(int backlog) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw systemFailure("socket");
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in address = loopback(0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0) {
        const auto failure = systemFailure("bind/listen");
        ::close(fd);
        throw failure;
    }
    return fd;
}

} // namespace

// Only chunks, pause and end are set: awaitRequest stays true, delay 0 and endless empty, so the
// answer follows the request's blank line at once.
AnswerScript answer(std::vector<std::string> chunks, std::chrono::milliseconds pause,
                    AnswerScript::End end) {
    AnswerScript script;
    script.chunks = std::move(chunks);
    script.pause = pause;
    script.end = end;
    return script;
}

// The listener, its port and the stop descriptor exist before the thread starts, because serve
// polls both descriptors from its first step.
ScriptedServer::ScriptedServer(AnswerScript script) : script_(std::move(script)) {
    listener_ = loopbackListener(64);
    port_ = boundPort(listener_);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // A constructor that throws runs no destructor, so the listener is closed here by hand.
    if (stopFd_ < 0) {
        ::close(listener_);
        throw systemFailure("eventfd");
    }
    thread_ = std::thread([this] { serve(); });
}

ScriptedServer::~ScriptedServer() {
    // Writing 1 makes the eventfd readable, and nothing reads it back, so every later poll in
    // serve, handle and sendAll sees the stop and returns, which lets join end. The descriptors
    // are closed only after join, so the thread never polls a closed one.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stopFd_, &one, sizeof one);
    thread_.join();
    ::close(listener_);
    ::close(stopFd_);
}

// serve copies script_ under this lock when it accepts, so a connection already in progress keeps
// the script it started with.
void ScriptedServer::setScript(AnswerScript script) {
    const std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

std::vector<std::string> ScriptedServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

// serve appends one entry per accepted connection before handling it, so this counts accepted
// connections, including ones still being served.
std::size_t ScriptedServer::connectionCount() const {
    const std::lock_guard lock(mutex_);
    return requests_.size();
}

std::size_t ScriptedServer::finishedCount() const {
    const std::lock_guard lock(mutex_);
    return finished_;
}

bool ScriptedServer::waitForConnections(std::size_t count,
                                        std::chrono::milliseconds timeout) const {
    // serve notifies after each accept and after each finish; false means the count was not
    // reached within the timeout.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

bool ScriptedServer::waitForFinished(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return finished_ >= count; });
}

// Binds without listening only to learn a free port, then gives it back.
std::uint16_t ScriptedServer::refusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw systemFailure("socket");
    const sockaddr_in address = loopback(0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const auto failure = systemFailure("bind");
        ::close(fd);
        throw failure;
    }
    const std::uint16_t port = boundPort(fd);
    ::close(fd); // bound but never listening: the port is free again and refuses
    return port;
}

// False when the server is stopping or the time is up.
bool ScriptedServer::waitReadable(int fd, int timeoutMs) const {
    // The stop descriptor wins: when it is readable the result is false even if fd is ready too. A
    // timeout gives 0 and a poll error other than EINTR gives a negative count, both false.
    pollfd watched[2] = {{fd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(watched, 2, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 && watched[1].revents == 0;
    }
}

// False when the server is stopping.
bool ScriptedServer::waitWritable(int fd) const {
    // Like waitReadable but waits for room to send and has no timeout, so only a stop or an error
    // ends it.
    pollfd watched[2] = {{fd, POLLOUT, 0}, {stopFd_, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(watched, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 && watched[1].revents == 0;
    }
}

// False once the client has gone or the server stops; a client that stops reading never
// keeps the server from stopping.
bool ScriptedServer::sendAll(int connection, const std::string& bytes) const {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_DONTWAIT keeps send from blocking where the stop could not be seen; MSG_NOSIGNAL
        // turns a send to a gone client into an error instead of SIGPIPE.
        const ssize_t count = ::send(connection, bytes.data() + sent, bytes.size() - sent,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitWritable(connection))
                return false;
            continue;
        }
        // A zero count or any other error means the client has gone.
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

// index was assigned by serve and requests_ only grows, so it stays valid; the lock is needed
// because test threads read requests_ at the same time.
void ScriptedServer::record(std::size_t index, const char* bytes, std::size_t length) {
    const std::lock_guard lock(mutex_);
    requests_[index].append(bytes, length);
}

void ScriptedServer::serve() {
    for (;;) {
        // False only when the stop is signalled, since the timeout is -1.
        if (!waitReadable(listener_, -1))
            return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is simply retried at the next readiness.
        if (connection < 0)
            continue;
        const int one = 1;
        ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        AnswerScript script;
        std::size_t index = 0;
        {
            const std::lock_guard lock(mutex_);
            // Script and slot are taken together under one lock, so setScript affects only later
            // connections and the slot index follows the order of accepts.
            script = script_;
            index = requests_.size();
            requests_.emplace_back();
        }
        // Notified after the lock is released, so a woken waiter does not block on it at once.
        changed_.notify_all();
        handle(connection, script, index);
        ::close(connection);
        {
            // finished_ grows only after close, so waitForFinished returns only once the server's
            // end is closed.
            const std::lock_guard lock(mutex_);
            ++finished_;
        }
        changed_.notify_all();
    }
}

void ScriptedServer::handle(int connection, const AnswerScript& script, std::size_t index) {
    // One 64 KiB buffer is reused for every read; arrived points into it and is valid only until
    // the next read.
    std::vector<char> buffer(64 * 1024);
    std::string_view arrived;
    // Reads what is there; false once the client has gone, the server stops or time is up.
    auto readSome = [&](int timeoutMs) {
        if (!waitReadable(connection, timeoutMs))
            return false;
        const ssize_t count = ::recv(connection, buffer.data(), buffer.size(), 0);
        if (count <= 0)
            return false;
        arrived = std::string_view(buffer.data(), static_cast<std::size_t>(count));
        // Every byte received is recorded, including bytes after the request's end and those read
        // while waiting for the client's close.
        record(index, arrived.data(), arrived.size());
        return true;
    };

    if (script.awaitRequest) {
        // The end may straddle two reads: keep the last bytes of the one before.
        std::string tail;
        for (;;) {
            if (!readSome(-1))
                return;
            tail += arrived;
            if (tail.find(RequestEnd) != std::string::npos)
                break;
            // Keeps at most the last 3 bytes, the most of the 4-byte end that can fall in an
            // earlier read: a read ending in CR LF CR leaves that tail, and a next read starting
            // with LF completes the end.
            tail.erase(0, tail.size() > 3 ? tail.size() - 3 : 0);
        }
    }
    // False when the server is stopping.
    auto sleepFor = [this](std::chrono::milliseconds time) {
        pollfd stop{stopFd_, POLLIN, 0};
        // True at once for a zero or negative time; otherwise true only when poll times out with
        // the stop still unsignalled.
        return time.count() <= 0 || ::poll(&stop, 1, static_cast<int>(time.count())) == 0;
    };
    // The delay applies even without chunks, and then comes right before the end.
    if (!sleepFor(script.delay))
        return;
    for (std::size_t i = 0; i < script.chunks.size(); ++i) {
        // The pause falls between chunks only: three chunks get two pauses.
        if (i > 0 && !sleepFor(script.pause))
            return;
        if (!sendAll(connection, script.chunks[i]))
            return;
    }
    // With repeats 0 the loop runs until sendAll fails, so the switch below is never reached; with
    // repeats 3 the text is sent three times before the end.
    for (std::size_t sent = 0;
         !script.endless.empty() && (script.repeats == 0 || sent < script.repeats); ++sent) {
        if (!sendAll(connection, script.endless))
            return;
    }
    switch (script.end) {
    case AnswerScript::End::Reset: {
        // Linger on with a zero time makes the close in serve drop unsent data and send a reset
        // instead of a clean end.
        const linger abort{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        return;
    }
    // shutdown sends the clean end while the read side stays open; the read loop ends when the
    // client closes, 10 seconds pass with nothing arriving, or the stop comes.
    case AnswerScript::End::Close:
        ::shutdown(connection, SHUT_WR);
        // Waits for the client's own close, so that nothing it still sends meets a closed
        // socket (which would answer with a reset).
        while (readSome(10'000)) {
        }
        return;
    case AnswerScript::End::KeepOpen:
        // Reads with no timeout, so only the client's close, an error or the stop ends the
        // connection.
        while (readSome(-1)) {
        }
        return;
    }
}

StalledListener::StalledListener() {
    // Backlog 0 and never accepted, so the fillers below take the queue.
    listener_ = loopbackListener(0);
    port_ = boundPort(listener_);
    // With a backlog of 0 the queue holds one finished handshake; once that is taken, further
    // connection attempts are dropped and keep retrying.
    for (int i = 0; i < 2; ++i) {
        // Non-blocking, so connect returns at once even when the handshake cannot complete; its
        // result is not checked.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            throw systemFailure("socket");
        fillers_.push_back(fd);
        const sockaddr_in address = loopback(port_);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // The first filler gets up to 5 seconds to complete, so it holds the queue's place before
        // the second is tried.
        if (i == 0) {
            pollfd connected{fd, POLLOUT, 0};
            ::poll(&connected, 1, 5'000);
        }
    }
}

StalledListener::~StalledListener() {
    for (const int fd : fillers_)
        ::close(fd);
    ::close(listener_);
}

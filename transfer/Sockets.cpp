// SPDX-License-Identifier: MIT
#include "transfer/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace sockets {
namespace {

// The descriptors stay open while any call is inside them, so a blocked call never polls a
// number that the system has meanwhile handed to something else.
struct Entry {
    int fd = -1;
    int wakeFd = -1; // becomes readable for good when the handle is closed
    int callsInFlight = 0;
    bool closed = false;
    bool receiveShut = false;
    bool sendShut = false;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<SocketHandle, Entry> entries; // node based: references stay valid
    SocketHandle lastHandle = 0;
    HostResolver resolver;
};

// Never destroyed: at program end the worker may still be inside a call while static
// objects are torn down.
union LastingRegistry {
    LastingRegistry() : registry() {}
    ~LastingRegistry() {} // NOLINT(modernize-use-equals-default): that one would be deleted
    Registry registry;
};

Registry& registry() {
    static LastingRegistry holder;
    return holder.registry;
}

void releaseDescriptors(Entry& entry) {
    ::close(entry.fd);
    ::close(entry.wakeFd);
}

int fail(int error) {
    errno = error;
    return SocketError;
}

// Keeps the entry and its descriptors alive for the length of one call.
class Call {
public:
    explicit Call(SocketHandle socket) {
        Registry& reg = registry();
        std::lock_guard lock(reg.mutex);
        const auto found = reg.entries.find(socket);
        if (found == reg.entries.end() || found->second.closed) {
            return;
        }
        handle_ = socket;
        entry_ = &found->second;
        ++entry_->callsInFlight;
    }
    ~Call() {
        if (entry_ == nullptr) {
            return;
        }
        Registry& reg = registry();
        std::lock_guard lock(reg.mutex);
        if (--entry_->callsInFlight == 0 && entry_->closed) {
            releaseDescriptors(*entry_);
            reg.entries.erase(handle_);
        }
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    bool valid() const { return entry_ != nullptr; }
    int fd() const { return entry_->fd; }

    bool closed() const {
        std::lock_guard lock(registry().mutex);
        return entry_->closed;
    }
    bool receiveStopped() const {
        std::lock_guard lock(registry().mutex);
        return entry_->closed || entry_->receiveShut;
    }
    bool sendStopped() const {
        std::lock_guard lock(registry().mutex);
        return entry_->closed || entry_->sendShut;
    }

    // Marked before the system shutdown wakes a blocked call, so that call sees why it woke.
    void markShut(bool receiving, bool sending) const {
        std::lock_guard lock(registry().mutex);
        entry_->receiveShut = entry_->receiveShut || receiving;
        entry_->sendShut = entry_->sendShut || sending;
    }

    // False when the handle was closed meanwhile or polling itself failed.
    bool waitFor(short events) const {
        pollfd watched[2] = {{entry_->fd, events, 0}, {entry_->wakeFd, POLLIN, 0}};
        for (;;) {
            if (::poll(watched, 2, -1) >= 0) {
                return watched[1].revents == 0;
            }
            if (errno != EINTR) {
                return false;
            }
        }
    }

private:
    SocketHandle handle_ = InvalidSocket;
    Entry* entry_ = nullptr;
};

// One send or receive on the non-blocking descriptor, made to block: tried again when a signal
// cut it short, waited for while the system has no room or nothing to give, and failed at once
// when the handle is closed or shut for that direction. Otherwise the system call's result.
template <typename Attempt>
ssize_t blockingTransfer(const Call& call, short events, bool (Call::*stopped)() const,
                         Attempt attempt) {
    for (;;) {
        if ((call.*stopped)()) {
            return fail(call.closed() ? ECANCELED : ESHUTDOWN);
        }
        const ssize_t result = attempt();
        if (result >= 0) {
            return result;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return SocketError;
        }
        if (!call.waitFor(events)) {
            return fail(ECANCELED);
        }
    }
}

SocketHandle nextHandle(const Registry& reg) {
    SocketHandle handle = reg.lastHandle;
    do {
        handle = handle == INT_MAX ? 1 : handle + 1;
    } while (reg.entries.contains(handle));
    return handle;
}

int clampedLength(std::size_t length) {
    return length > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

bool isConnected(int fd) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0;
}

// The system's calls take zero-terminated text and would stop at the first zero byte.
bool holdsZeroByte(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

std::optional<Ipv4Address> systemLookup(std::string_view name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string zeroTerminated(name);
    if (::getaddrinfo(zeroTerminated.c_str(), nullptr, &hints, &found) != 0) {
        return std::nullopt;
    }
    std::optional<Ipv4Address> address;
    for (const addrinfo* each = found; each != nullptr; each = each->ai_next) {
        if (each->ai_family == AF_INET && each->ai_addr != nullptr) {
            address = reinterpret_cast<const sockaddr_in*>(each->ai_addr)->sin_addr.s_addr;
            break;
        }
    }
    ::freeaddrinfo(found);
    return address;
}

} // namespace

int startup(std::uint16_t) {
    return 0;
}

int cleanup() {
    return 0;
}

SocketHandle createStream() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return InvalidSocket;
    }
    const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return InvalidSocket;
    }
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    const SocketHandle handle = nextHandle(reg);
    reg.lastHandle = handle;
    Entry& entry = reg.entries[handle];
    entry.fd = fd;
    entry.wakeFd = wakeFd;
    return handle;
}

Ipv4Address parseDottedAddress(std::string_view text) {
    if (holdsZeroByte(text)) {
        return NoAddress;
    }
    const std::string zeroTerminated(text);
    return ::inet_addr(zeroTerminated.c_str());
}

std::optional<Ipv4Address> lookupHost(std::string_view name) {
    if (holdsZeroByte(name)) {
        return std::nullopt;
    }
    HostResolver resolver;
    {
        Registry& reg = registry();
        std::lock_guard lock(reg.mutex);
        resolver = reg.resolver;
    }
    return resolver ? resolver(name) : systemLookup(name);
}

void setHostResolver(HostResolver resolver) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    reg.resolver = std::move(resolver);
}

std::uint16_t hostToNetwork16(std::uint16_t value) {
    return htons(value);
}

int bind(SocketHandle socket, const sockaddr_in& local) {
    const Call call(socket);
    if (!call.valid()) {
        return fail(EBADF);
    }
    return ::bind(call.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0
               ? 0
               : SocketError;
}

int connect(SocketHandle socket, const sockaddr_in& remote) {
    const Call call(socket);
    if (!call.valid()) {
        return fail(EBADF);
    }
    if (::connect(call.fd(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0) {
        return 0;
    }
    // An interrupted non-blocking connect goes on in the background like one in progress.
    if (errno != EINPROGRESS && errno != EINTR) {
        return SocketError;
    }
    for (;;) {
        if (!call.waitFor(POLLOUT)) {
            return fail(ECANCELED);
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(call.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
            return SocketError;
        }
        if (error != 0) {
            return fail(error);
        }
        // A shutdown while connecting aborts the attempt; never report it as connected.
        if (call.sendStopped() || call.receiveStopped()) {
            return fail(ECANCELED);
        }
        if (isConnected(call.fd())) {
            return 0;
        }
    }
}

int send(SocketHandle socket, const char* data, std::size_t length) {
    const Call call(socket);
    if (!call.valid()) {
        return fail(EBADF);
    }
    const auto wanted = static_cast<std::size_t>(clampedLength(length));
    return static_cast<int>(blockingTransfer(call, POLLOUT, &Call::sendStopped, [&] {
        return ::send(call.fd(), data, wanted, MSG_NOSIGNAL);
    }));
}

int receive(SocketHandle socket, char* buffer, std::size_t length) {
    const Call call(socket);
    if (!call.valid()) {
        return fail(EBADF);
    }
    const auto wanted = static_cast<std::size_t>(clampedLength(length));
    const ssize_t received = blockingTransfer(call, POLLIN, &Call::receiveStopped,
                                              [&] { return ::recv(call.fd(), buffer, wanted, 0); });
    // Our own shutdown also ends the stream; that is not the peer closing.
    if (received == 0 && call.receiveStopped()) {
        return fail(ESHUTDOWN);
    }
    return static_cast<int>(received);
}

int shutdown(SocketHandle socket, int how) {
    if (how != ShutdownReceive && how != ShutdownSend && how != ShutdownBoth) {
        return fail(EINVAL);
    }
    const Call call(socket);
    if (!call.valid()) {
        return fail(EBADF);
    }
    call.markShut(how != ShutdownSend, how != ShutdownReceive);
    const int systemHow = how == ShutdownReceive ? SHUT_RD
                          : how == ShutdownSend  ? SHUT_WR
                                                 : SHUT_RDWR;
    return ::shutdown(call.fd(), systemHow) == 0 ? 0 : SocketError;
}

int close(SocketHandle socket) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    const auto found = reg.entries.find(socket);
    if (found == reg.entries.end() || found->second.closed) {
        return fail(EBADF);
    }
    Entry& entry = found->second;
    entry.closed = true;
    if (entry.callsInFlight == 0) {
        releaseDescriptors(entry);
        reg.entries.erase(found);
        return 0;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(entry.wakeFd, &one, sizeof one);
    return 0;
}

std::size_t openHandleCount() {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    return reg.entries.size();
}

} // namespace sockets

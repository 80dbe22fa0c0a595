// SPDX-License-Identifier: MIT
// The socket layer against real loopback peers. The peer side uses plain POSIX calls so the
// layer is never tested against itself.

#include "support/ByteConversions.h"
#include "support/Waiting.h"
#include "transfer/Sockets.h"

#include <QScopeGuard>
#include <QTest>

#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

// Which blocking call closeWakesBlockedCall starts and how it cancels it.
enum class Operation { Receive, Send, Connect };
enum class Cancel { Close, ShutdownThenClose, ShutdownOnly };
// Registering the enums lets them serve as test-data columns.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Cancel)

namespace {

// Move-only owner of a plain POSIX descriptor for the peer side; -1 means empty. The descriptor is
// closed on reset or destruction.
class RawFd {
public:
    RawFd() = default;
    explicit RawFd(int fd) : fd_(fd) {}
    // The moved-from object is left at -1, so only one owner ever closes the descriptor.
    RawFd(RawFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    RawFd& operator=(RawFd&& other) noexcept {
        // Taking other's descriptor before reset means assigning an object to itself keeps its
        // descriptor open.
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    RawFd(const RawFd&) = delete;
    RawFd& operator=(const RawFd&) = delete;
    ~RawFd() { reset(); }

    int get() const { return fd_; }
    // Closes any held descriptor before taking the new one. Errors from close are ignored.
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Lays the four bytes out in memory in the order given, which is network order. 127,0,0,1 gives
// bytes 7F 00 00 01 whatever the host's byte order.
sockets::Ipv4Address addressOf(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    const std::array<std::uint8_t, 4> wire{a, b, c, d};
    sockets::Ipv4Address address = 0;
    std::memcpy(&address, wire.data(), sizeof address);
    return address;
}

sockaddr_in ipv4(sockets::Ipv4Address address, std::uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    // The address is already in network order and is stored as is. Only the port goes through the
    // layer's own conversion, which startupAndByteOrder checks.
    result.sin_port = sockets::hostToNetwork16(port);
    result.sin_addr.s_addr = address;
    return result;
}

sockaddr_in loopback(std::uint16_t port) {
    return ipv4(addressOf(127, 0, 0, 1), port);
}

// Reports the port the system chose after a bind to port 0. If getsockname fails, the zeroed
// struct yields 0.
std::uint16_t boundPort(int fd) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

// A loopback socket on an ephemeral port; listening unless backlog is negative.
RawFd rawLoopbackSocket(int backlog, int receiveBuffer = 0) {
    // A small receive buffer makes a peer that never reads fill up after less data.
    RawFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (receiveBuffer > 0) {
        ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    const sockaddr_in local = loopback(0);
    // On failure an empty RawFd is returned, and the half-made socket is closed as fd goes out of
    // scope.
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return {};
    }
    if (backlog >= 0 && ::listen(fd.get(), backlog) != 0) {
        return {};
    }
    return fd;
}

// The steps the transfer thread takes before it talks: socket, bind to any, connect.
SocketHandle connectedClient(std::uint16_t port) {
    const SocketHandle client = sockets::createStream();
    if (client == InvalidSocket) {
        return InvalidSocket;
    }
    const sockaddr_in local = ipv4(0, 0);
    const sockaddr_in remote = loopback(port);
    // A failed bind or connect closes the handle, so the open-handle count checked in cleanup
    // stays right.
    if (sockets::bind(client, local) != 0 || sockets::connect(client, remote) != 0) {
        sockets::close(client);
        return InvalidSocket;
    }
    return client;
}

// Waits until the client's connection is in the accept queue, then takes it.
RawFd acceptPeer(int listener) {
    return RawFd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}

// A linger of zero seconds makes close send a reset instead of an orderly end.
void resetOnClose(int fd) {
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

// Reads in 4095-byte pieces until receive returns 0 for an orderly end or a negative error.
// lastResult keeps that last result for the caller.
std::string receiveAll(SocketHandle socket, int& lastResult) {
    std::string text;
    std::array<char, 4096> buffer{};
    while ((lastResult = sockets::receive(socket, buffer.data(), 4095)) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(lastResult));
    }
    return text;
}

// Connects until an attempt gets no answer within a while: from then on the listener, whose
// accept queue is full and never drained, drops every new connection request, and a connect
// to it stays blocked for as long as the test needs (the system retries for minutes).
bool fillAcceptQueue(std::uint16_t port, std::vector<RawFd>& fillers) {
    for (int attempt = 0; attempt < 32; ++attempt) {
        // A non-blocking socket lets connect return EINPROGRESS at once, so each attempt can be
        // timed with poll.
        RawFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        const sockaddr_in remote = loopback(port);
        if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) !=
                0 &&
            errno != EINPROGRESS) {
            return false;
        }
        pollfd watched{probe.get(), POLLOUT, 0};
        // No answer within 300 ms means the queue is full, and later requests are dropped.
        if (::poll(&watched, 1, 300) == 0) {
            return true;
        }
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(probe.get(), SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) {
            return false;
        }
        // Answered probes are kept open so they go on occupying the accept queue.
        fillers.push_back(std::move(probe));
    }
    // After 32 answered attempts the listener is taken to keep accepting.
    return false;
}

} // namespace

class SocketsTest : public QObject {
    Q_OBJECT

private slots:
    // Each test starts with no replaced resolver, so lookups go to the system.
    void init() { sockets::setHostResolver({}); }
    void cleanup() {
        sockets::setHostResolver({});
        // Every handle a test got from the layer must be closed again by the end of that test.
        QCOMPARE(sockets::openHandleCount(), std::size_t{0});
    }

    void startupAndByteOrder() {
        QCOMPARE(sockets::startup(0x0101), 0);
        QCOMPARE(sockets::cleanup(), 0);

        // 0x1F90 (8080) must be stored high byte first: 1F then 90.
        const std::uint16_t port = sockets::hostToNetwork16(0x1F90);
        std::array<std::uint8_t, 2> wire{};
        std::memcpy(wire.data(), &port, sizeof port);
        QCOMPARE(wire[0], std::uint8_t{0x1F});
        QCOMPARE(wire[1], std::uint8_t{0x90});
    }

    void exchange() {
        const RawFd listener = rawLoopbackSocket(4);
        const SocketHandle client = connectedClient(boundPort(listener.get()));
        QVERIFY(client != InvalidSocket);
        // Only the client counts: raw POSIX sockets are not handles of the layer.
        QCOMPARE(sockets::openHandleCount(), std::size_t{1});
        RawFd peer = acceptPeer(listener.get());

        const std::string request = "GET / HTTP/1.0\r\n\r\n";
        QCOMPARE(sockets::send(client, request.data(), request.size()),
                 static_cast<int>(request.size()));
        std::string seen(request.size(), '\0');
        // MSG_WAITALL makes the peer wait for the whole request, even if it arrives in pieces.
        QCOMPARE(::recv(peer.get(), seen.data(), seen.size(), MSG_WAITALL),
                 static_cast<ssize_t>(request.size()));
        QCOMPARE(seen, request);

        // Larger than one receive so the answer arrives in several pieces.
        std::string answer = "HTTP/1.0 200 OK\r\n\r\n";
        // 20,000 bytes need at least five receives of 4095 bytes each.
        answer.append(20000, 'x');
        QCOMPARE(::send(peer.get(), answer.data(), answer.size(), 0),
                 static_cast<ssize_t>(answer.size()));
        // Closing the peer ends the stream, so receiveAll stops at the end of the data.
        peer.reset();

        int last = 1;
        QCOMPARE(receiveAll(client, last), answer);
        QCOMPARE(last, 0);
        // A receive after the end has been seen returns 0 again, not an error.
        QCOMPARE(sockets::receive(client, seen.data(), seen.size()), 0);

        QCOMPARE(sockets::shutdown(client, sockets::ShutdownBoth), 0);
        QCOMPARE(sockets::close(client), 0);
    }

    void peerEnds_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<int>("lastResult");

        QTest::newRow("closes without answer") << QByteArray() << false << 0;
        QTest::newRow("answers and closes")
            << QByteArray("HTTP/1.0 204 No Content\r\n\r\n") << false << 0;
        // After a reset the final receive fails instead of returning 0.
        QTest::newRow("resets") << QByteArray() << true << sockets::SocketError;
    }

    void peerEnds() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, reset);
        QFETCH(int, lastResult);

        const RawFd listener = rawLoopbackSocket(4);
        const SocketHandle client = connectedClient(boundPort(listener.get()));
        QVERIFY(client != InvalidSocket);
        RawFd peer = acceptPeer(listener.get());
        if (!answer.isEmpty()) {
            ::send(peer.get(), answer.constData(), static_cast<std::size_t>(answer.size()), 0);
        }
        if (reset) {
            resetOnClose(peer.get());
        }
        peer.reset();

        int last = 1;
        QCOMPARE(QByteArray::fromStdString(receiveAll(client, last)), answer);
        QCOMPARE(last, lastResult);
        sockets::close(client);
    }

    void sendToVanishedPeerFails_data() {
        QTest::addColumn<bool>("reset");
        QTest::newRow("peer closed") << false;
        QTest::newRow("peer reset") << true;
    }

    // Every send after the peer has gone fails, and none takes the process down with a
    // broken-pipe signal.
    void sendToVanishedPeerFails() {
        QFETCH(bool, reset);
        const RawFd listener = rawLoopbackSocket(4);
        const SocketHandle client = connectedClient(boundPort(listener.get()));
        QVERIFY(client != InvalidSocket);
        RawFd peer = acceptPeer(listener.get());
        if (reset) {
            resetOnClose(peer.get());
        }
        peer.reset();

        // The first sends may still succeed until the system has taken in that the peer went.
        const std::string data(1000, 'a');
        // Sends are retried for up to 5 s until one fails.
        QVERIFY(waitUntil(
            [&] { return sockets::send(client, data.data(), data.size()) == sockets::SocketError; },
            5s));
        for (int again = 0; again < 3; ++again) {
            QCOMPARE(sockets::send(client, data.data(), data.size()), sockets::SocketError);
        }
        sockets::close(client);
    }

    void connectFails_data() {
        QTest::addColumn<bool>("portZero");
        QTest::newRow("nobody listening") << false;
        QTest::newRow("port 0") << true;
    }

    void connectFails() {
        QFETCH(bool, portZero);
        // Bound but not listening: the port stays ours, so nothing else can answer on it.
        const RawFd unused = rawLoopbackSocket(-1);
        // Port 0 cannot be connected to either, so both rows expect failure.
        const std::uint16_t port = portZero ? 0 : boundPort(unused.get());

        const SocketHandle client = sockets::createStream();
        QVERIFY(client != InvalidSocket);
        // The client is bound to any address first, the same steps as connectedClient.
        QCOMPARE(sockets::bind(client, ipv4(0, 0)), 0);
        QCOMPARE(sockets::connect(client, loopback(port)), sockets::SocketError);
        QCOMPARE(sockets::close(client), 0);
    }

    void bindToTakenPortFails() {
        const RawFd holder = rawLoopbackSocket(4);
        const SocketHandle client = sockets::createStream();
        // The holder still owns the loopback port, so binding the client there fails.
        QCOMPARE(sockets::bind(client, loopback(boundPort(holder.get()))), sockets::SocketError);
        sockets::close(client);
    }

    void closeWakesBlockedCall_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<Cancel>("cancel");

        // Every operation is paired with every cancel: nine rows, named for example "receive,
        // close".
        const std::pair<const char*, Operation> operations[] = {{"receive", Operation::Receive},
                                                                {"send", Operation::Send},
                                                                {"connect", Operation::Connect}};
        const std::pair<const char*, Cancel> cancels[] = {
            {"close", Cancel::Close},
            {"shutdown then close", Cancel::ShutdownThenClose},
            {"shutdown only", Cancel::ShutdownOnly}};
        for (const auto& [operationName, operation] : operations) {
            for (const auto& [cancelName, cancel] : cancels) {
                QTest::addRow("%s, %s", operationName, cancelName) << operation << cancel;
            }
        }
    }

    void closeWakesBlockedCall() {
        QFETCH(Operation, operation);
        QFETCH(Cancel, cancel);

        // For Connect, a backlog of 0 makes the accept queue quick to fill. For the others, the
        // accepted socket gets the small 4096-byte receive buffer, so sends fill it fast.
        RawFd listener = rawLoopbackSocket(operation == Operation::Connect ? 0 : 4, 4096);
        QVERIFY(listener.get() >= 0);
        const std::uint16_t port = boundPort(listener.get());
        std::vector<RawFd> fillers;
        RawFd peer;
        SocketHandle client = InvalidSocket;
        if (operation == Operation::Connect) {
            QVERIFY2(fillAcceptQueue(port, fillers), "the listener kept accepting connections");
            // A fresh, unbound handle whose connect will stay blocked on the full queue.
            client = sockets::createStream();
        } else {
            client = connectedClient(port);
            peer = acceptPeer(listener.get());
        }
        QVERIFY(client != InvalidSocket);

        // sentTotal shows that some sends went through. caller holds the blocked thread's id for
        // sleepsInPoll.
        std::atomic<long long> sentTotal{0};
        std::atomic<pid_t> caller{0};
        // The peer never sends or reads, and the queue never drains, so each operation ends up
        // waiting inside the layer until the cancel.
        auto blocked = std::async(std::launch::async, [&, client, operation, port] {
            caller = ::gettid();
            switch (operation) {
            case Operation::Receive: {
                std::array<char, 4096> buffer{};
                return sockets::receive(client, buffer.data(), 4095);
            }
            case Operation::Send: {
                const std::string chunk(65536, 'z');
                int result = 0;
                while ((result = sockets::send(client, chunk.data(), chunk.size())) > 0) {
                    sentTotal += result;
                }
                return result;
            }
            case Operation::Connect:
                return sockets::connect(client, loopback(port));
            }
            return 0;
        });

        // Should a check fail below, the call must still end before the test returns.
        const auto release = qScopeGuard([&] {
            // A close after one already made by the test only returns an error, which is ignored
            // here.
            sockets::close(client);
            peer.reset();
            fillers.clear();
            listener.reset();
        });

        // A send waits only once the buffers are full, after many sends that went through.
        QVERIFY2(
            waitUntil([&] { return caller != 0 && sleepsInPoll(std::to_string(caller)); }, 20s),
            "the call did not block");
        if (operation == Operation::Send) {
            QVERIFY(sentTotal.load() > 0);
        }
        // The future must not be ready yet, or the call ended before the cancel.
        QVERIFY2(blocked.wait_for(0s) == std::future_status::timeout, "the call did not block");

        const auto cancelledAt = std::chrono::steady_clock::now();
        // Cancel::Close skips the shutdown, and Cancel::ShutdownOnly skips the close;
        // ShutdownThenClose does both.
        if (cancel != Cancel::Close) {
            sockets::shutdown(client, sockets::ShutdownBoth);
        }
        if (cancel != Cancel::ShutdownOnly) {
            QCOMPARE(sockets::close(client), 0);
        }
        // Up to 3 s are allowed for the wake, but the time actually taken must stay under 1 s.
        const bool woke = blocked.wait_for(3s) == std::future_status::ready;
        const auto waited = std::chrono::steady_clock::now() - cancelledAt;
        if (!woke) {
            // Free the call by other means so the failure is reported instead of hanging.
            peer.reset();
            fillers.clear();
            listener.reset();
        }
        // get() comes only after the call has been freed, because the future from std::async would
        // otherwise block in its destructor.
        const int result = blocked.get();
        QVERIFY2(woke, "the call stayed blocked after the cancel");
        QCOMPARE(result, sockets::SocketError);
        QVERIFY(waited < 1s);
    }

    // Closes land before, during and after the call gets going; each must end in a failure.
    void cancelRacingReceive() {
        // One listener serves all 100 rounds, and a backlog of 16 is ample since each peer is
        // accepted at once.
        const RawFd listener = rawLoopbackSocket(16);
        for (int round = 0; round < 100; ++round) {
            const SocketHandle client = connectedClient(boundPort(listener.get()));
            QVERIFY(client != InvalidSocket);
            const RawFd peer = acceptPeer(listener.get());
            auto receiving = std::async(std::launch::async, [client] {
                std::array<char, 4096> buffer{};
                return sockets::receive(client, buffer.data(), 4095);
            });
            // Round 0 cancels at once, round 1 after a yield, round 2 after 1 ms, so the close
            // lands at different points of the receive.
            if (round % 3 == 1) {
                std::this_thread::yield();
            } else if (round % 3 == 2) {
                std::this_thread::sleep_for(1ms);
            }
            sockets::shutdown(client, sockets::ShutdownBoth);
            sockets::close(client);
            QVERIFY(receiving.wait_for(5s) == std::future_status::ready);
            QCOMPARE(receiving.get(), sockets::SocketError);
        }
    }

    void unusableHandles_data() {
        QTest::addColumn<int>("kind");
        // Kind 0 is the invalid handle, 1 a number the layer never issued, and 2 a handle already
        // closed.
        QTest::newRow("invalid") << 0;
        QTest::newRow("never issued") << 1;
        QTest::newRow("already closed") << 2;
    }

    void unusableHandles() {
        QFETCH(int, kind);
        SocketHandle handle = InvalidSocket;
        if (kind == 1) {
            // A number the layer has not handed out in this test.
            handle = 987654;
        } else if (kind == 2) {
            handle = sockets::createStream();
            QCOMPARE(sockets::close(handle), 0);
        }
        std::array<char, 16> buffer{};
        // Every operation on each kind of unusable handle returns SocketError.
        QCOMPARE(sockets::shutdown(handle, sockets::ShutdownBoth), sockets::SocketError);
        QCOMPARE(sockets::close(handle), sockets::SocketError);
        QCOMPARE(sockets::bind(handle, ipv4(0, 0)), sockets::SocketError);
        QCOMPARE(sockets::connect(handle, loopback(1)), sockets::SocketError);
        QCOMPARE(sockets::send(handle, buffer.data(), buffer.size()), sockets::SocketError);
        QCOMPARE(sockets::receive(handle, buffer.data(), buffer.size()), sockets::SocketError);
    }

    // A handle left over from an earlier run must not reach the socket of a later one.
    void staleHandleLeavesNewSocketAlone() {
        const SocketHandle earlier = sockets::createStream();
        QCOMPARE(sockets::close(earlier), 0);
        const SocketHandle later = sockets::createStream();
        QVERIFY(later != InvalidSocket);
        // A closed handle's value is not handed out again straight away, so the earlier value
        // cannot name the new socket.
        QVERIFY(later != earlier);

        QCOMPARE(sockets::shutdown(earlier, sockets::ShutdownBoth), sockets::SocketError);
        QCOMPARE(sockets::close(earlier), sockets::SocketError);
        // The failed calls on the stale value left the later socket open and usable.
        QCOMPARE(sockets::openHandleCount(), std::size_t{1});
        QCOMPARE(sockets::bind(later, ipv4(0, 0)), 0);
        QCOMPARE(sockets::close(later), 0);
    }

    void parseDottedAddress_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<sockets::Ipv4Address>("expected");

        QTest::newRow("loopback") << QByteArray("127.0.0.1") << addressOf(127, 0, 0, 1);
        QTest::newRow("byte order") << QByteArray("1.2.3.4") << addressOf(1, 2, 3, 4);
        QTest::newRow("any") << QByteArray("0.0.0.0") << addressOf(0, 0, 0, 0);
        // All bits set cannot be told from the failure value, so it parses as NoAddress.
        QTest::newRow("all bits set") << QByteArray("255.255.255.255") << sockets::NoAddress;
        QTest::newRow("empty") << QByteArray("") << sockets::NoAddress;
        QTest::newRow("part too large") << QByteArray("256.1.1.1") << sockets::NoAddress;
        QTest::newRow("five parts") << QByteArray("1.2.3.4.5") << sockets::NoAddress;
        QTest::newRow("trailing letters") << QByteArray("1.2.3.4x") << sockets::NoAddress;
        QTest::newRow("garbage") << QByteArray("#!?") << sockets::NoAddress;
        QTest::newRow("host name") << QByteArray("localhost") << sockets::NoAddress;
        QTest::newRow("dotted host name") << QByteArray("www.example.com") << sockets::NoAddress;
        // Rows with zero bytes give explicit lengths, so the byte arrays keep those bytes. A zero
        // byte makes the text fail rather than parse the part before it.
        QTest::newRow("zero byte after an address")
            << QByteArray("127.0.0.1\0x", 11) << sockets::NoAddress;
        QTest::newRow("zero byte at the end") << QByteArray("1.2.3.4\0", 8) << sockets::NoAddress;
    }

    void parseDottedAddress() {
        QFETCH(QByteArray, text);
        QFETCH(sockets::Ipv4Address, expected);
        QCOMPARE(sockets::parseDottedAddress(view(text)), expected);
    }

    void lookupThroughReplacedResolver() {
        std::vector<std::string> asked;
        // The replaced resolver records each name it is asked for and knows only "server.test".
        sockets::setHostResolver([&asked](std::string_view name) {
            asked.emplace_back(name);
            return name == "server.test" ? std::optional(addressOf(127, 0, 0, 9)) : std::nullopt;
        });
        QCOMPARE(sockets::lookupHost("server.test"), std::optional(addressOf(127, 0, 0, 9)));
        QCOMPARE(sockets::lookupHost("unknown.test"), std::optional<sockets::Ipv4Address>());
        // Never asked for the shorter name before a zero byte, nor for the whole.
        QCOMPARE(sockets::lookupHost(std::string_view("server.test\0x", 13)),
                 std::optional<sockets::Ipv4Address>());
        // The name with a zero byte never reached the resolver.
        QCOMPARE(asked, (std::vector<std::string>{"server.test", "unknown.test"}));
    }

    void lookupThroughSystem_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<sockets::Ipv4Address>("expected");
        QTest::newRow("localhost") << QByteArray("localhost") << addressOf(127, 0, 0, 1);
        QTest::newRow("dotted") << QByteArray("127.0.0.1") << addressOf(127, 0, 0, 1);
        // Through the system, the all-bits-set text gives an engaged result holding NoAddress, not
        // an empty one.
        QTest::newRow("all bits set") << QByteArray("255.255.255.255") << sockets::NoAddress;
    }

    void lookupThroughSystem() {
        QFETCH(QByteArray, name);
        QFETCH(sockets::Ipv4Address, expected);
        QCOMPARE(sockets::lookupHost(view(name)), std::optional(expected));
    }

    void zeroByteInANameFindsNothing_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("localhost") << QByteArray("localhost\0x", 11);
        QTest::newRow("dotted") << QByteArray("127.0.0.1\0", 10);
        // A zero byte anywhere in the name, even first, gives an empty result.
        QTest::newRow("zero byte first") << QByteArray("\0localhost", 10);
    }

    void zeroByteInANameFindsNothing() {
        QFETCH(QByteArray, name);
        QCOMPARE(sockets::lookupHost(view(name)), std::optional<sockets::Ipv4Address>());
    }
};

// No windows are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(SocketsTest)
#include "sockets_test.moc"

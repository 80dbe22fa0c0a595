// SPDX-License-Identifier: MIT
#pragma once
// Blocking IPv4 stream sockets with the calls the transfer thread makes, shaped like the
// classic socket library so that the thread body reads like its steps.
//
// Unlike a plain POSIX descriptor, a handle can be closed by another thread while a call is
// blocked on it: that call then fails with -1 at once. Handles are never reused, so closing a
// stale handle cannot touch a newer socket.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <string_view>

using SocketHandle = int;
inline constexpr SocketHandle InvalidSocket = -1;

namespace sockets {

inline constexpr int SocketError = -1;

// An address in network byte order; all bits set means "no address".
using Ipv4Address = std::uint32_t;
inline constexpr Ipv4Address NoAddress = 0xFFFFFFFFu;

// Values of the how argument of shutdown().
inline constexpr int ShutdownReceive = 0;
inline constexpr int ShutdownSend = 1;
inline constexpr int ShutdownBoth = 2;

// Always succeeds (0): nothing needs starting here. Kept so each run pairs it with cleanup().
int startup(std::uint16_t versionWord);
int cleanup();

// IPv4, stream, protocol 0. InvalidSocket on failure.
SocketHandle createStream();

// Dotted IPv4 text to an address; NoAddress when it is not one, and also for
// "255.255.255.255", which cannot be told apart. A text holding a zero byte is no address.
Ipv4Address parseDottedAddress(std::string_view text);

// First IPv4 address of a host name; nothing when the lookup finds none. A name holding a
// zero byte is never looked up: the system would take only the part before it.
std::optional<Ipv4Address> lookupHost(std::string_view name);

// Replaces the system's name lookup (tests); an empty resolver restores it.
using HostResolver = std::function<std::optional<Ipv4Address>(std::string_view name)>;
void setHostResolver(HostResolver resolver);

std::uint16_t hostToNetwork16(std::uint16_t value);

// 0 on success, SocketError on failure.
int bind(SocketHandle socket, const sockaddr_in& local);
int connect(SocketHandle socket, const sockaddr_in& remote);

// Sends what the system accepts in one go, which may be fewer bytes than asked for.
// SocketError on failure, including a peer that has gone (no signal is raised).
int send(SocketHandle socket, const char* data, std::size_t length);

// Bytes received, 0 when the peer has closed the connection, SocketError on failure.
// After a local shutdown of the receiving side it fails rather than report a peer close.
int receive(SocketHandle socket, char* buffer, std::size_t length);

int shutdown(SocketHandle socket, int how);

// Harmless on a handle that is already closed or was never valid (SocketError).
int close(SocketHandle socket);

// Handles still holding a system socket, for leak checks.
std::size_t openHandleCount();

} // namespace sockets

// SPDX-License-Identifier: MIT
#pragma once
// Loopback peers for transfer tests and benchmarks. They use plain POSIX calls on their own
// thread, so the program's socket layer is never tested against itself.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the server does on each connection.
struct AnswerScript {
    enum class End {
        Close, // half-close after the answer (a clean end of the stream), then wait for the client
        KeepOpen, // never close: wait until the client goes or the server stops
        Reset,    // abort the connection (RST) right after the answer
    };

    // Read the request up to its empty line before answering; otherwise answer at once.
    bool awaitRequest = true;
    // Then waits this long before the answer (or the end, when there are no chunks).
    std::chrono::milliseconds delay{0};
    // Each chunk goes out in its own send with Nagle off, `pause` after the one before, so the
    // client most likely receives them apart.
    std::vector<std::string> chunks;
    std::chrono::milliseconds pause{0};
    // When not empty: after the chunks, sent over and over for as long as the client takes
    // it (an answer that never ends); the end below then never comes. Unless `repeats` is not
    // 0: then it is sent that many times, and the end follows.
    std::string endless;
    std::size_t repeats = 0;
    End end = End::Close;
};

// Once the request is in: the chunks, `pause` apart, then the given end.
AnswerScript answer(std::vector<std::string> chunks, std::chrono::milliseconds pause = {},
                    AnswerScript::End end = AnswerScript::End::Close);

// Accepts on 127.0.0.1 on a port of the system's choice and serves one connection at a time,
// each with the script in force when it was accepted. Records every byte each client sends.
class ScriptedServer {
public:
    explicit ScriptedServer(AnswerScript script = {});
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::uint16_t port() const { return port_; }

    // For connections accepted from now on.
    void setScript(AnswerScript script);

    // The bytes received on each connection so far, in the order the connections came.
    std::vector<std::string> requests() const;
    std::size_t connectionCount() const;
    // Connections the server has finished with (closed its end).
    std::size_t finishedCount() const;

    // Waits without serving the caller's event loop; use it only while nothing the caller
    // must run is needed for the server to get there.
    bool waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const;
    bool waitForFinished(std::size_t count, std::chrono::milliseconds timeout) const;

    // A loopback port on which nothing listens, so a connect there is refused.
    static std::uint16_t refusedPort();

private:
    void serve();
    void handle(int connection, const AnswerScript& script, std::size_t index);
    bool waitReadable(int fd, int timeoutMs) const;
    bool waitWritable(int fd) const;
    bool sendAll(int connection, const std::string& bytes) const;
    void record(std::size_t index, const char* bytes, std::size_t length);

    int listener_ = -1;
    int stopFd_ = -1;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    AnswerScript script_;
    std::vector<std::string> requests_;
    std::size_t finished_ = 0;

    std::thread thread_;
};

// A listener whose accept queue is full and never served: a connect to it neither completes
// nor fails until the connecting side gives up.
class StalledListener {
public:
    StalledListener();
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    std::uint16_t port() const { return port_; }

private:
    int listener_ = -1;
    std::vector<int> fillers_;
    std::uint16_t port_ = 0;
};

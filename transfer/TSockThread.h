// SPDX-License-Identifier: MIT
#pragma once
// The worker of one run: connects to the server the target parse chose, sends the request,
// collects the whole answer and reports every stage to the window.

#include "transfer/RunStage.h"
#include "transfer/Sockets.h"
#include "window/ByteText.h"
#include "window/toolkit/WorkerThread.h"

#include <array>
#include <cstddef>
#include <cstdint>

class TForm1;

class TSockThread final {
public:
    // On the window's thread: takes the run's server and target, attaches Form1's end-of-run
    // handler and, unless createSuspended, starts the body.
    explicit TSockThread(bool createSuspended);
    TSockThread(const TSockThread&) = delete;
    TSockThread& operator=(const TSockThread&) = delete;

    // The most bytes of an answer a run keeps: AnswerLimit, unless tests lower it. A run
    // takes the value in force when it is created. On the window's thread only.
    static void setAnswerLimit(std::size_t bytes);
    // Memory for the answer runs out once it would hold more than `bytes`, as if the system had
    // no more to give: SIZE_MAX unless tests lower it. Taken like the limit.
    static void setAnswerMemory(std::size_t bytes);

    // The RunStage the run has reached; CheckCancel leaves 1 after a cancel, else 0.
    std::int32_t Stage = 0;
    // The request bytes, built by MakeRequest right before they are sent.
    ByteText SendText;
    // The chunk just received.
    std::array<char, 4095> RecvBuf{};

private:
    // The thread body.
    void Execute();

    // Run on the window's thread while the body waits.
    void ShowStage();
    void MakeRequest();
    void CheckCancel();
    void ShowChunk();

    void transfer();
    void failUnexpectedly(RunStage stage);
    void report(RunStage stage);
    void onWindow(void (TSockThread::*operation)());
    ByteText requestLine() const;
    bool sendRequest();
    void exitA();
    void exitB();
    void exitC();

    TForm1* form_;
    // Where the run goes and what it asks for, as they stood when it started: the target parse
    // may rewrite the shared values meanwhile (the proxy stays editable during a run, the URL
    // box after a cancel). The method and version are read when the request is built.
    ByteText host_;
    std::uint16_t port_;
    ByteText target_;
    // Whether the window showed a request line when the run started: without one (an empty URL
    // box, through a proxy) the first line of the request stays empty, as it was shown.
    bool withRequestLine_;
    std::size_t answerLimit_;
    std::size_t answerMemory_;
    std::size_t chunkLength_ = 0;
    SocketHandle socket_ = InvalidSocket;
    bool libraryStarted_ = false;
    // Last, so that it is destroyed first: that ends the body before the members it uses go.
    WorkerThread thread_;
};

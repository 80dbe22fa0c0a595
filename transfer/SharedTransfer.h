// SPDX-License-Identifier: MIT
#pragma once
// What a run shares between the worker and the window's thread.

#include "transfer/Sockets.h"
#include "window/ByteText.h"

#include <atomic>
#include <cstddef>

// The run's socket: stored by the worker when it creates it, shut down and closed by the
// window's thread to interrupt the worker (cancel, window close).
extern std::atomic<SocketHandle> ActiveSocket;
// Shuts the run's socket down and closes it; a blocked call of the worker then fails.
void closeActiveSocket();

// The most bytes of an answer one run keeps, and the largest document Open takes: generous,
// yet far from what would exhaust memory once the view holds the text too.
inline constexpr std::size_t AnswerLimit = std::size_t{512} * 1024 * 1024;

// The answer so far, every received byte. Written by the worker during a run; the window's
// thread reads it only in the end-of-run handler.
extern ByteText ResultText;

// The picture the next animation tick shows: 0 or 1, carried on from run to run.
extern int IconFrame;

// SPDX-License-Identifier: MIT
#pragma once
// What a run shares between the worker and the window's thread.

#include "transfer/Sockets.h"
#include "window/TextStore.h"

#include <atomic>
#include <cstddef>
#include <memory>

// The run's socket: stored by the worker when it creates it, shut down and closed by the
// window's thread to interrupt the worker (cancel, window close).
extern std::atomic<SocketHandle> ActiveSocket;
// Shuts the run's socket down and closes it; a blocked call of the worker then fails.
void closeActiveSocket();

// The most bytes of an answer one run keeps, and the largest document Open takes: all that one
// store holds. The view adds only a few bytes per line to them.
inline constexpr std::size_t AnswerLimit = TextStore::MaxBytes;

// The answer so far, every received byte, with its lines indexed as it arrives; the result
// view shows it from this very store. A new store for each run, made and appended to by the
// worker; the window's thread reads it while the worker waits for a report or after the run.
// Empty (null) until a run has made it, and again once the window has let the answer go.
extern std::shared_ptr<TextStore> ResultText;

// The picture the next animation tick shows: 0 or 1, carried on from run to run.
extern int IconFrame;

// SPDX-License-Identifier: MIT
#pragma once
// The steps a run reports, by the code its Stage field holds while the texts are shown.

#include <cstdint>

enum class RunStage : std::int32_t {
    Start = 1,
    StartupFailed = 2,
    SocketFailed = 3,
    LookupFailed = 4,
    Connecting = 5,
    BindFailed = 6,
    ConnectFailed = 7,
    Request = 8,
    SendFailed = 9,
    Receiving = 10,
    Cancelled = 11,
    ReceiveFailed = 12,
    Done = 13,
    // Ends of a run beyond the steps of the exchange itself.
    AnswerTooLarge = 14,
    OutOfMemory = 15,
    UnexpectedFailure = 16,
};

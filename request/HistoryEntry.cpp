// SPDX-License-Identifier: MIT
#include "request/HistoryEntry.h"

#include "request/TargetParse.h"

std::string historyEntry(std::string_view url) {
    constexpr std::string_view scheme = "http://";
    const DirectMark mark = splitDirectMark(url);
    std::string entry;
    if (mark.direct)
        entry += directMark;
    if (!mark.rest.starts_with(scheme))
        entry += scheme;
    entry += mark.rest;
    return entry;
}

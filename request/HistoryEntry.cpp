#include "request/HistoryEntry.h"

std::string historyEntry(std::string_view url) {
    constexpr std::string_view scheme = "http://";
    const bool direct = url.starts_with('/');
    if (direct)
        url.remove_prefix(1);
    std::string entry = direct ? "/" : "";
    if (!url.starts_with(scheme))
        entry += scheme;
    entry += url;
    return entry;
}

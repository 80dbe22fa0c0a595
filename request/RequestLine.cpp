// SPDX-License-Identifier: MIT
#include "request/RequestLine.h"

std::string composeRequestLine(const RequestChoice& choice, std::string_view target,
                               bool serverPresent) {
    if (!serverPresent)
        return {};
    constexpr std::string_view versionPrefix = " HTTP/";
    // A line break would end the line early and send the rest as header lines of its own:
    // the target ends at its first one, as a one-line box keeps its first line.
    target = target.substr(0, target.find_first_of("\r\n"));
    // The short HTTP/0.9 form has no version part at all, not even the blank before it.
    const bool withVersion = !choice.versionIsFirst || choice.http09Suffix != 0;
    std::string line;
    line.reserve(choice.method.size() + 1 + target.size() + versionPrefix.size() +
                 choice.version.size());
    line.append(choice.method).append(1, ' ').append(target);
    if (withVersion)
        line.append(versionPrefix).append(choice.version);
    return line;
}

// SPDX-License-Identifier: MIT
#include "request/TargetParse.h"

#include "request/TextRules.h"

#include <algorithm>

namespace {

constexpr std::string_view scheme = "http://";
constexpr std::string_view proxyFormMarker = "/http://";
constexpr std::string_view defaultTarget = "/";
constexpr std::uint16_t defaultPort = 80;
// Port text longer than this is ignored, and the port stays 80.
constexpr std::size_t maxPortTextLength = 5;

bool isPortSpace(char c) {
    // A blank, or one of tab, LF, VT, FF and CR.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

std::string_view withoutScheme(std::string_view text) {
    if (startsWithIgnoringCase(text, scheme))
        text.remove_prefix(scheme.size());
    return text;
}

} // namespace

// Only one slash is taken: "//x" is direct with rest "/x".
DirectMark splitDirectMark(std::string_view urlText) {
    if (urlText.starts_with(directMark))
        return {true, urlText.substr(1)};
    return {false, urlText};
}

// Examples: "-1" gives 65535, "70000" gives 4464, "8a" gives 8, and empty text gives 0.
std::uint16_t portFromText(std::string_view portText) {
    auto it = portText.begin();
    const auto end = portText.end();
    while (it != end && isPortSpace(*it))
        ++it;
    bool negative = false;
    if (it != end && (*it == '+' || *it == '-')) {
        negative = *it == '-';
        ++it;
    }
    // Unsigned arithmetic wraps modulo 2^32, a multiple of 65536, so any number of digits
    // still gives the exact value modulo 65536.
    std::uint32_t value = 0;
    for (; it != end && isDigit(*it); ++it)
        value = value * 10u + static_cast<std::uint32_t>(*it - '0');
    if (negative)
        value = 0u - value;
    return static_cast<std::uint16_t>(value);
}

ParsedTarget parseTarget(std::string_view urlText, std::string_view proxyAddress) {
    const std::string_view trimmed = trimControls(urlText);
    std::string scanText;
    // A direct mark drops the proxy; otherwise the proxy address leads and the box text follows it
    // as the path.
    if (const DirectMark mark = splitDirectMark(trimmed); mark.direct) {
        scanText = mark.rest;
    } else if (!proxyAddress.empty()) {
        scanText.reserve(proxyAddress.size() + 1 + trimmed.size());
        scanText.append(proxyAddress).append(1, '/').append(trimmed);
    } else {
        scanText = trimmed;
    }

    // The scheme is matched in any letter case and removed once.
    const std::string_view scan = withoutScheme(scanText);
    const std::size_t slash = scan.find('/');
    std::string_view hostPart = scan.substr(0, slash);
    // No slash means no target, which becomes "/" below.
    std::string_view target =
        slash == std::string_view::npos ? std::string_view{} : scan.substr(slash);
    if (startsWithIgnoringCase(target, proxyFormMarker))
        target.remove_prefix(1);

    ParsedTarget parsed;
    parsed.target = target.empty() ? defaultTarget : target;
    parsed.port = defaultPort;
    // Only the first colon splits. "host:" gives port 0, since its empty port text passes the
    // length check.
    if (const std::size_t colon = hostPart.find(':'); colon != std::string_view::npos) {
        const std::string_view portText = hostPart.substr(colon + 1);
        if (portText.size() <= maxPortTextLength)
            parsed.port = portFromText(portText);
        hostPart = hostPart.substr(0, colon);
    }
    parsed.host = hostPart;
    return parsed;
}

std::string deriveProxyAddress(std::string_view proxyFieldText) {
    const std::string_view text = withoutScheme(trimControls(proxyFieldText));
    return std::string(text.substr(0, text.find('/')));
}

std::string serverDisplay(const ParsedTarget& parsed) {
    if (parsed.host.empty())
        return {};
    // Host "h" with port 80 shows as "h:80".
    return parsed.host + ':' + std::to_string(parsed.port);
}

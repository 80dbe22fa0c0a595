// SPDX-License-Identifier: MIT
// Any URL box text against any proxy field text: the parse never fails, and where the request
// goes keeps the shape the window and the worker rely on.
// Input: the proxy field's text up to the first LF (the field holds one line), then the URL
// box text. Without an LF the whole input is the URL box text and no proxy is set.

#include "request/TargetParse.h"
#include "request/TextRules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool startsWithSchemeIgnoringCase(std::string_view text) {
    constexpr std::string_view scheme = "http://";
    return text.size() >= scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), text.begin(), [](char a, char b) {
               return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
           });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view proxyField =
        lineEnd == std::string_view::npos ? std::string_view{} : input.substr(0, lineEnd);
    const std::string_view urlText =
        lineEnd == std::string_view::npos ? input : input.substr(lineEnd + 1);

    const std::string proxy = deriveProxyAddress(proxyField);
    require(proxy.find('/') == std::string::npos);

    const ParsedTarget parsed = parseTarget(urlText, proxy);
    require(!parsed.target.empty());
    require(parsed.target.front() == '/' || startsWithSchemeIgnoringCase(parsed.target));
    require(parsed.host.find_first_of("/:") == std::string::npos);

    // Blanks and control bytes around the text never change where the request goes.
    const ParsedTarget trimmed = parseTarget(trimControls(urlText), proxy);
    require(trimmed.host == parsed.host && trimmed.port == parsed.port &&
            trimmed.target == parsed.target);

    const std::string display = serverDisplay(parsed);
    require(display.empty() == parsed.host.empty());
    require(display.empty() || display == parsed.host + ':' + std::to_string(parsed.port));

    portFromText(urlText);
    return 0;
}

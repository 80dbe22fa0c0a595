// SPDX-License-Identifier: MIT
#include "window/Settings.h"

#include "request/HistoryEntry.h"
#include "request/TextRules.h"
#include "window/TextLines.h"

#include <charconv>

namespace {

// Appended by settingsPathFor once any extension has been dropped.
constexpr std::string_view iniExtension = ".ini";

// Only ASCII letters fold; a lead byte of a double-byte character never equals a
// letter of a key name, so its trail byte is never compared.
bool keyIs(std::string_view key, std::string_view lowerName) {
    // Keys are compared whole and untrimmed, so "URL" matches "url" but "url " with a trailing
    // space does not, and that line is ignored.
    if (key.size() != lowerName.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (asciiLower(key[i]) != lowerName[i])
            return false;
    return true;
}

// Everything from the first NUL on is dropped before lines are split, so binary noise after it is
// never scanned.
std::string_view textBeforeNul(std::string_view bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

// A first-occurrence key: the first line decides, even when its value is empty.
struct FirstValue {
    bool seen = false;
    std::string_view value;

    // Later offers are ignored even when the first value was empty, so "left=" followed by
    // "left=5" leaves left absent.
    void offer(std::string_view candidate) {
        if (seen)
            return;
        seen = true;
        value = trimControls(candidate);
    }
    bool given() const { return seen && !value.empty(); }
};

// An absent or empty value stays nullopt, while a present value that is not a number takes the
// fallback: "width=abc" gives 520.
std::optional<std::int32_t> numberOr(const FirstValue& entry, std::int32_t fallback) {
    if (!entry.given())
        return std::nullopt;
    return parseSettingsNumber(entry.value).value_or(fallback);
}

} // namespace

std::string settingsPathFor(std::string_view executablePath) {
    // The dot counts only when no separator follows it: "app.exe" gives "app.ini", and "dir.v/app"
    // gives "dir.v/app.ini".
    const std::size_t dot = executablePath.rfind('.');
    const bool hasExtension =
        dot != std::string_view::npos &&
        executablePath.find_first_of("/\\:", dot + 1) == std::string_view::npos;
    std::string path(hasExtension ? executablePath.substr(0, dot) : executablePath);
    path += iniExtension;
    return path;
}

std::optional<std::int32_t> parseSettingsNumber(std::string_view text) {
    // from_chars takes a minus sign but not a plus sign, and a plus sign must not let a minus
    // sign follow it.
    if (text.starts_with('+') && !text.substr(1).starts_with('-'))
        text.remove_prefix(1);
    const char* const end = text.data() + text.size();
    std::int32_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The stop check rejects trailing text such as "12px". An empty text or an out-of-range value
    // sets error.
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

Settings parseSettings(std::string_view fileBytes) {
    Settings settings;
    FirstValue proxy, http09, left, top, width, height, button;

    std::string_view rest = textBeforeNul(fileBytes);
    while (const auto line = takeLine(rest)) {
        const std::size_t equals = line->find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line->substr(0, equals);
        const std::string_view value = line->substr(equals + 1);
        if (keyIs(key, "url")) {
            // Every url line is kept, in file order, unlike the first-occurrence keys.
            settings.urls.push_back(historyEntry(trimControls(value)));
        } else if (keyIs(key, "header")) {
            // Every header line is collected in file order, and each gets its own CR LF.
            settings.extraHeaders += trimLeadingControls(value);
            settings.extraHeaders += "\r\n";
        } else if (keyIs(key, "proxy")) {
            proxy.offer(value);
        } else if (keyIs(key, "http09")) {
            http09.offer(value);
        } else if (keyIs(key, "left")) {
            left.offer(value);
        } else if (keyIs(key, "top")) {
            top.offer(value);
        } else if (keyIs(key, "width")) {
            width.offer(value);
        } else if (keyIs(key, "height")) {
            height.offer(value);
        } else if (keyIs(key, "button")) {
            button.offer(value);
        }
    }

    if (proxy.given())
        settings.proxy = std::string(proxy.value);
    // Unlike the geometry keys, a value that is not a number leaves http09 as nullopt, with no
    // fallback.
    if (http09.given())
        settings.http09 = parseSettingsNumber(http09.value);
    settings.left = numberOr(left, 0);
    settings.top = numberOr(top, 0);
    settings.width = numberOr(width, 520);
    settings.height = numberOr(height, 1);
    // Only a value that parses to 0 hides the buttons. An absent value or one that is not a number
    // counts as 1.
    settings.hideButtons = numberOr(button, 1).value_or(1) == 0;
    return settings;
}

// SPDX-License-Identifier: MIT
#pragma once
// Where a request goes: the parse of the URL box text and the proxy address.

#include <cstdint>
#include <string>
#include <string_view>

struct ParsedTarget {
    std::string host; // empty: no server found
    std::uint16_t port = 80;
    std::string target; // never empty: "/..." or an absolute "http://..." URL
};

// A leading "/" asks for a direct connection even while a proxy is set; it is no part of the
// address.
inline constexpr char directMark = '/';

struct DirectMark {
    bool direct = false;
    std::string_view rest; // the text after the mark, or all of it
};

DirectMark splitDirectMark(std::string_view urlText);

// The port rule: leading white space, optional sign, decimal digits, modulo 65536.
std::uint16_t portFromText(std::string_view portText);

// Parses the URL box text against the proxy address (empty: no proxy).
ParsedTarget parseTarget(std::string_view urlText, std::string_view proxyAddress);

// The proxy field text to the proxy's host or host:port (empty: no proxy).
std::string deriveProxyAddress(std::string_view proxyFieldText);

// What edtServer shows: host ":" port, or empty when there is no host.
std::string serverDisplay(const ParsedTarget& parsed);

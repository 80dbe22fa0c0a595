// SPDX-License-Identifier: MIT
#pragma once
// A settings file as a user writes one, read both by the parser and by a real window.

inline constexpr char SampleSettingsFile[] = "url=server1/\r\n"
                                             "url=/intranet/index.html\r\n"
                                             "proxy=proxyhost:8080\r\n"
                                             "width=640\r\n"
                                             "height=480\r\n"
                                             "button=0\r\n"
                                             "header=User-Agent: test\r\n"
                                             "header=Accept: text/plain\r\n";

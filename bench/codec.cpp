// SPDX-License-Identifier: MIT
// Throughput of the code page 932 codec on a large answer of mixed Japanese and ASCII text.

#include "window/toolkit/Cp932Codec.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace {

// 33,554,432 bytes at least; the answer grows by whole encoded pages, so it can end up to one page
// larger.
constexpr std::size_t TargetBytes = 32u << 20;
constexpr int Rounds = 5;

ByteText sampleAnswer() {
    const QString header = QStringLiteral(u"HTTP/1.0 200 OK\r\n"
                                          u"Content-Type: text/html; charset=Shift_JIS\r\n"
                                          u"Server: example\r\n\r\n");
    const QString page = QStringLiteral(
        u"<html><head><title>日本語のテキスト - ﾊﾞｰｼﾞｮﾝ情報</title></head>\r\n"
        u"<body><h1>お知らせ</h1>\r\n"
        u"<p>本日は①番窓口が混雑しております。髙橋までご連絡ください～</p>\r\n"
        u"<p>ファイルは C:\\データ\\表示.txt に保存されます（約１２３ＫＢ）。</p>\r\n"
        u"<a href=\"/cgi-bin/search?q=%83e%83X%83g&amp;page=2\">次へ</a> ｶﾀｶﾅ ｱｲｳｴｵ\r\n"
        u"<!-- generated 2024-01-01 12:34:56 -->\r\n</body></html>\r\n");
    // The header is encoded once and the encoded page is repeated, both by the same encoder the
    // figures measure.
    ByteText answer = cp932::encode(header);
    const ByteText body = cp932::encode(page);
    while (answer.size() < TargetBytes) {
        answer += body;
    }
    return answer;
}

// Returns the fastest of the rounds, which keeps a round slowed by other work out of the figure.
template <typename Run> double bestSeconds(Run run) {
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < Rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

} // namespace

int main() {
    const ByteText bytes = sampleAnswer();
    // Size in MiB, so the MB/s below are mebibytes per second.
    const double megabytes = static_cast<double>(bytes.size()) / (1 << 20);

    QString text;
    // Decode runs first because its result is the encoder's input; each round overwrites `text`
    // and `back`.
    const double decodeSeconds = bestSeconds([&] { text = cp932::decode(bytes); });
    ByteText back;
    const double encodeSeconds = bestSeconds([&] { back = cp932::encode(text); });
    // Encoding the decoded text must give back the exact input bytes; otherwise no figures print
    // and the exit status is 1.
    if (back != bytes) {
        std::fprintf(stderr, "round trip failed\n");
        return 1;
    }

    // The character count is QString's size, counted in UTF-16 units.
    std::printf("input: %.1f MB, %lld characters\n", megabytes,
                static_cast<long long>(text.size()));
    std::printf("decode: %.0f MB/s\n", megabytes / decodeSeconds);
    std::printf("encode: %.0f MB/s\n", megabytes / encodeSeconds);
    return 0;
}

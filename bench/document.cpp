// SPDX-License-Identifier: MIT
// The byte document's own costs, without a window: filling a store as an answer arrives,
// line lookups, typing and undo at the end of a big document, caret steps in a long line, and
// writing it back.
//   bench_document [megabytes [folder]]   (default 512 and /tmp; /dev/shm leaves the disk out)

#include "window/ByteDocument.h"
#include "window/DocumentFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads the first two fields of /proc/self/statm, total and resident pages, and scales the
// resident count by the page size. If the file cannot be read, both stay 0 and so does the result.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0;
    std::size_t resident = 0;
    statm >> total >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Answer bytes as they come off the network: 64 KiB at a time, lines of `lineBytes` with CR LF.
std::shared_ptr<TextStore> receive(std::size_t total, std::size_t lineBytes) {
    // Each line is lineBytes - 2 x's plus CR LF, and the chunk is cut to exactly 65,536 bytes.
    // With 28-byte lines it holds 2,340 whole lines and 16 bytes of the next one, and those 16 x's
    // join the first line of the following chunk.
    std::string line(lineBytes - 2, 'x');
    line += "\r\n";
    std::string chunk;
    while (chunk.size() < 64 * 1024)
        chunk += line;
    chunk.resize(64 * 1024);
    auto store = std::make_shared<TextStore>();
    const std::size_t before = residentBytes();
    const auto start = Clock::now();
    // The chunk boundary falls at another place within a line each time, also between CR and LF.
    while (store->size() < total)
        store->append(
            std::string_view(chunk).substr(0, std::min(chunk.size(), total - store->size())));
    const double seconds = secondsSince(start);
    // Resident growth over stored bytes: 540,000,000 more resident bytes for 536,870,912 stored
    // prints as 1.006.
    const double perByte = double(residentBytes() - before) / double(store->size());
    // Sizes print in MiB and speed in decimal MB/s.
    std::printf("append %zu MB of %zu-byte lines: %.2f s (%.0f MB/s), %.3f bytes of memory a byte, "
                "%zu lines\n",
                total >> 20, lineBytes, seconds, double(total) / seconds / 1e6, perByte,
                store->lineCount());
    return store;
}

void lookups(const ByteDocument& document) {
    // A fixed seed gives every run the same positions, and the volatile sink keeps the calls from
    // being optimized away. The modulo needs a non-empty document.
    std::mt19937_64 random(1);
    const std::size_t calls = 2'000'000;
    volatile std::size_t sink = 0;
    auto start = Clock::now();
    for (std::size_t i = 0; i < calls; ++i)
        sink = sink + document.lineOf(random() % document.size());
    std::printf("lineOf: %.1f M lookups/s\n", double(calls) / secondsSince(start) / 1e6);
    start = Clock::now();
    for (std::size_t i = 0; i < calls; ++i)
        sink = sink + document.lineStart(random() % document.lineCount());
    std::printf("lineStart: %.1f M lookups/s\n", double(calls) / secondsSince(start) / 1e6);
}

// What one keystroke costs the view: the edit, then finding the caret's line and its bounds.
void typeAtTheEnd(ByteDocument& document, int keystrokes) {
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(keystrokes));
    const auto all = Clock::now();
    for (int i = 0; i < keystrokes; ++i) {
        const auto start = Clock::now();
        const std::size_t at = document.size();
        // Every 40th key (i = 39, 79, and so on) inserts CR LF and the others insert a two-byte
        // sequence, so 10,000 keys add 250 line breaks and 20,000 bytes.
        document.replace(at, at, i % 40 == 39 ? "\r\n" : "\x82\xA0", true);
        // The follow-up work a view does after a keystroke: the caret's line, that line's bounds,
        // and the character before the end.
        const std::size_t line = document.lineOf(document.size());
        volatile std::size_t sink = document.lineStart(line) + document.lineEnd(line) +
                                    document.previousCharacter(document.size());
        (void)sink;
        times.push_back(secondsSince(start));
    }
    const double mean = secondsSince(all) / keystrokes;
    // Once sorted, index size × 999 / 1000 is the 99.9th percentile: entry 9,990 of 10,000.
    std::sort(times.begin(), times.end());
    // The worst alone is mostly the scheduler on a busy machine; the 99.9th percentile is not.
    std::printf("typing %d keys at the end: mean %.2f us, 99.9%% under %.1f us, worst %.1f us\n",
                keystrokes, mean * 1e6, times[times.size() * 999 / 1000] * 1e6, times.back() * 1e6);
    auto start = Clock::now();
    // One undo call; the range it reports is printed as it comes back.
    const ByteDocument::Range undone = document.undo();
    std::printf("undo of that typing: %.1f us (restored %zu..%zu)\n", secondsSince(start) * 1e6,
                undone.from, undone.to);
    start = Clock::now();
    // Replacing the whole text with nothing and then undoing that times the largest edit this
    // document allows.
    document.replace(0, document.size(), {});
    std::printf("delete everything: %.1f us; ", secondsSince(start) * 1e6);
    start = Clock::now();
    document.undo();
    std::printf("its undo: %.1f us\n", secondsSince(start) * 1e6);
}

// The slice has 524,288 pieces, one byte at every third index and two bytes otherwise: 174,763 + 2
// × 349,525 = 873,813 bytes, repeated up to 100 MiB.
void longLine() {
    const std::size_t size = std::size_t{100} << 20;
    auto store = std::make_shared<TextStore>();
    std::string slice;
    for (int i = 0; i < (1 << 19); ++i)
        slice += i % 3 == 0 ? "a" : "\x88\x9F";
    while (store->size() < size)
        store->append(
            std::string_view(slice).substr(0, std::min(slice.size(), size - store->size())));
    ByteDocument document;
    document.reset(store, store->size());
    std::mt19937_64 random(2);
    const int calls = 1'000'000;
    volatile std::size_t sink = 0;
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        const std::size_t at = random() % size;
        sink = sink + document.previousCharacter(at) + document.nextCharacter(at);
    }
    std::printf("caret steps in one 100 MB line: %.2f M pairs/s\n",
                double(calls) / secondsSince(start) / 1e6);
}

void writeBack(const ByteDocument& document, const std::string& folder) {
    const std::string name = folder + "/bench_document.txt";
    const std::size_t before = residentBytes();
    const auto start = Clock::now();
    // The snapshot covers the whole document. The memory change is computed in doubles, so a drop
    // prints with a minus sign.
    const FileWriteStatus status = writeDocumentFile(name, document.snapshot(0, document.size()));
    std::printf("write %zu MB with CR LF into %s: %.2f s (status %d, %+.1f MB of memory)\n",
                document.size() >> 20, folder.c_str(), secondsSince(start),
                static_cast<int>(status), (double(residentBytes()) - double(before)) / 1e6);
    ::unlink(name.c_str());
}

} // namespace

int main(int argc, char* argv[]) {
    // The first argument is in MiB (default 512); the second is the folder the file is written to
    // and then removed from.
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 512;
    const std::size_t total = megabytes << 20;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::size_t atStart = residentBytes();
    // Each line length gets a fresh store and document, both dropped at the end of the iteration;
    // only the 28-byte document is typed into and written.
    for (std::size_t lineBytes : {28, 100}) {
        std::shared_ptr<TextStore> store = receive(total, lineBytes);
        ByteDocument document;
        document.reset(store, store->size());
        lookups(document);
        if (lineBytes == 28) {
            typeAtTheEnd(document, 10'000);
            writeBack(document, folder);
        }
    }
    // Resident memory after both documents have left scope, beside the figure taken before
    // anything was built.
    std::printf("after the documents are gone: %.1f MB resident (%.1f MB at the start)\n",
                double(residentBytes()) / 1e6, double(atStart) / 1e6);
    // Runs after that figure, so its 100 MiB do not count in it.
    longLine();
}

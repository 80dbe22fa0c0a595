// SPDX-License-Identifier: MIT
#include "window/DocumentFile.h"

#include "window/BreakScan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

namespace {

// 2^20 bytes (1 MiB). It sizes each slice read from a file and the write buffer, so each takes one
// fixed buffer however large the file is.
constexpr std::size_t SliceBytes = std::size_t{1} << 20;

// Collects bytes into a buffer and hands it to the file whenever it is full.
class BufferedWriter {
public:
    explicit BufferedWriter(FileReplacement& file)
        : file_(file), buffer_(std::make_unique_for_overwrite<char[]>(SliceBytes)) {}

    void put(std::string_view bytes) {
        while (!bytes.empty()) {
            // Only what fits in the rest of the buffer is taken. With 10 bytes free, a 25-byte
            // span puts 10, flushes, then puts the other 15 into the emptied buffer.
            const std::size_t part = std::min(bytes.size(), SliceBytes - used_);
            std::memcpy(buffer_.get() + used_, bytes.data(), part);
            used_ += part;
            bytes.remove_prefix(part);
            if (used_ == SliceBytes)
                flush();
        }
    }
    // Hands over whatever was gathered, even a partial or empty buffer. write()'s result is
    // ignored here because FileReplacement keeps a failure and commit() then reports WriteFailed.
    void flush() {
        file_.write({buffer_.get(), used_});
        used_ = 0;
    }

private:
    FileReplacement& file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

} // namespace

DocumentRead readDocumentFile(const std::string& path, std::size_t sizeLimit) {
    // The smaller limit wins, so a file larger than one store holds is refused as TooLarge before
    // anything is read.
    ReadableFile file(path, std::min(sizeLimit, TextStore::MaxBytes));
    if (file.status() != FileReadStatus::Ok)
        return {file.status(), nullptr, file.errorNumber()};
    try {
        auto text = std::make_shared<TextStore>();
        const auto buffer = std::make_unique_for_overwrite<char[]>(SliceBytes);
        // One reused buffer is filled and appended to the store each turn. An empty slice means
        // either the end or a failure, and status() tells them apart below.
        while (true) {
            const std::string_view slice = file.read({buffer.get(), SliceBytes});
            if (slice.empty())
                break;
            text->append(slice);
        }
        // A failure part-way drops everything read so far. Only a complete text is ever returned.
        if (file.status() != FileReadStatus::Ok)
            return {file.status(), nullptr, file.errorNumber()};
        return {FileReadStatus::Ok, std::move(text), 0};
    } catch (const std::bad_alloc&) {
        return {FileReadStatus::OutOfMemory, nullptr, ENOMEM};
    }
}

FileWriteStatus writeDocumentFile(const std::string& path, const ByteDocument::Snapshot& text) {
    FileReplacement file(path);
    if (!file.opened())
        return file.commit();
    BufferedWriter out(file);
    // A CR that ended the span before: an LF starting this one is its pair, already written.
    bool afterCr = false;
    // Bytes between breaks are copied unchanged, and each break BreakScan finds is written as CR
    // LF. An LF right after a CR is skipped, so a CR LF pair is written only once.
    text.forEachSpan([&](std::string_view span) {
        if (afterCr && !span.empty() && span.front() == '\n')
            span.remove_prefix(1);
        afterCr = false;
        BreakScan breaks(span);
        for (const char* from = span.data(); from < breaks.end();) {
            const char* const found = breaks.next(from);
            out.put({from, static_cast<std::size_t>(found - from)});
            if (found == breaks.end())
                break;
            out.put("\r\n");
            from = found + 1;
            // A CR that ends a span may pair with an LF that starts the next span. For spans "a\r"
            // and "\nb", afterCr makes the output "a\r\nb" rather than "a\r\n\r\nb".
            if (*found == '\r' && from == breaks.end())
                afterCr = true;
            else if (*found == '\r' && *from == '\n')
                ++from;
        }
    });
    // The last partial buffer goes out before commit(), which syncs the file and puts it in place
    // only if no write failed.
    out.flush();
    return file.commit();
}

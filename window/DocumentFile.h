// SPDX-License-Identifier: MIT
#pragma once
// Documents on disk: a file read into a text store of its own, and a document's text written
// back with every line break as CR LF. Both may run on a worker thread: they use no state but
// their arguments, and neither holds the bytes twice.

#include "window/ByteDocument.h"
#include "window/FileBytes.h"
#include "window/FileReplacement.h"

#include <memory>
#include <string>

struct DocumentRead {
    FileReadStatus status = FileReadStatus::Ok;
    // The file's bytes with their lines indexed; only when Ok.
    std::shared_ptr<TextStore> text;
    int errorNumber = 0; // errno of the failure, 0 when Ok
};

// Refuses, before reading, a file larger than sizeLimit or than a store holds. A file that
// breaks off part-way gives nothing: taking its first part would let the next save cut it short.
DocumentRead readDocumentFile(const std::string& path, std::size_t sizeLimit = TextStore::MaxBytes);

// CR LF, a lone CR and a lone LF all become CR LF; every other byte is written as it is. The
// file is replaced only once all bytes reached the disk. Throws std::bad_alloc.
FileWriteStatus writeDocumentFile(const std::string& path, const ByteDocument::Snapshot& text);

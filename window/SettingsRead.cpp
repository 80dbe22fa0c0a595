// SPDX-License-Identifier: MIT
#include "window/SettingsRead.h"

#include <cstdint>
#include <span>

FileRead readSettingsFile(const std::string& path) {
    ReadableFile file(path, SIZE_MAX);
    if (file.status() != FileReadStatus::Ok)
        return {file.status(), {}, file.errorNumber()};

    // One byte beyond the limit tells whether the file goes on.
    std::string bytes(settingsReadLimit + 1, '\0');
    std::size_t filled = 0;
    // A read may return fewer bytes than asked for. An empty result ends the loop both at end of
    // file and on failure, and the status check below tells the two apart.
    while (filled < bytes.size()) {
        const std::string_view got =
            file.read(std::span<char>(bytes.data(), bytes.size()).subspan(filled));
        if (got.empty())
            break;
        filled += got.size();
    }
    if (file.status() != FileReadStatus::Ok)
        return {file.status(), {}, file.errorNumber()};

    bytes.resize(filled);
    if (filled > settingsReadLimit) {
        // Only the first settingsReadLimit bytes are searched; the extra byte only proves the file
        // goes on. The line break itself is kept, and a file with no break in that range gives no
        // bytes.
        const std::size_t lastLineEnd = bytes.find_last_of("\r\n", settingsReadLimit - 1);
        bytes.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
    }
    return {FileReadStatus::Ok, std::move(bytes), 0};
}

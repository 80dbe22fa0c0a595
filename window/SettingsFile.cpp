// SPDX-License-Identifier: MIT
#include "window/SettingsFile.h"

#include "window/FileBytes.h"
#include "window/FileMessages.h"
#include "window/Settings.h"

#include <QFile>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace {

// Far beyond any file a person writes by hand; a larger one is refused rather than read
// whole into memory at every start.
constexpr std::uintmax_t settingsSizeLimit = 1024 * 1024;

} // namespace

QString settingsFileOf(const QString& executable) {
    const std::string path = settingsPathFor(QFile::encodeName(executable).toStdString());
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A missing file is no error: every key then counts as absent. One that is there but
// cannot be read is reported, so the user learns why the settings did not apply.
ByteText readSettingsFile(const QString& path) {
    const std::string localPath = QFile::encodeName(path).toStdString();
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(localPath, sizeError);
    if (!sizeError && size > settingsSizeLimit)
        throw cannotOpenFile(path);
    FileRead read = readFileBytes(localPath);
    if (read.status == FileReadStatus::Ok)
        return std::move(read.bytes);
    const bool absent = read.status == FileReadStatus::CannotOpen &&
                        (read.errorNumber == ENOENT || read.errorNumber == ENOTDIR);
    if (!absent)
        throw cannotOpenFile(path);
    return {};
}

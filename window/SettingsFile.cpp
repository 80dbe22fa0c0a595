// SPDX-License-Identifier: MIT
#include "window/SettingsFile.h"

#include "window/FileBytes.h"
#include "window/FileMessages.h"
#include "window/SettingsLocation.h"

#include <QCoreApplication>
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

std::optional<QString> chosenSettingsFile() {
    const QByteArray executable = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray home = qgetenv("HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QByteArray configDirs = qgetenv("XDG_CONFIG_DIRS");
    const auto view = [](const QByteArray& bytes) {
        return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    };
    // Absent as the read takes it: anything else there, even a file that cannot be read, is
    // the one chosen, and its failure is reported rather than passed over.
    const auto isThere = [](const std::string& path) {
        std::error_code error;
        return std::filesystem::status(path, error).type() != std::filesystem::file_type::not_found;
    };
    const std::optional<std::string> chosen = chooseSettingsFile(
        {view(executable), view(home), view(configHome), view(configDirs)}, isThere);
    if (!chosen)
        return std::nullopt;
    return QFile::decodeName(QByteArray::fromStdString(*chosen));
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

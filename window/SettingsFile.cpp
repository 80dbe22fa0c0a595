// SPDX-License-Identifier: MIT
#include "window/SettingsFile.h"

#include "window/FileMessages.h"
#include "window/SettingsLocation.h"
#include "window/SettingsRead.h"

#include <QCoreApplication>
#include <QFile>
#include <optional>

ByteText settingsFileBytes() {
    const QByteArray executable = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray home = qgetenv("HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QByteArray configDirs = qgetenv("XDG_CONFIG_DIRS");
    const auto view = [](const QByteArray& bytes) {
        return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    };
    // Opening is the test of being there, so a file cannot vanish between the two.
    std::optional<FileRead> read;
    // A file that opens but then fails to read still counts as there. The search stops at it, and
    // the throw below reports it instead of falling back to a later candidate.
    const auto readable = [&read](const std::string& path) {
        FileRead attempt = readSettingsFile(path);
        if (attempt.status == FileReadStatus::CannotOpen)
            return false;
        read = std::move(attempt);
        return true;
    };
    const std::optional<std::string> chosen = chooseSettingsFile(
        {view(executable), view(home), view(configHome), view(configDirs)}, readable);
    if (!chosen)
        return {};
    // read is always set here, because chooseSettingsFile returns only a path that the readable
    // lambda accepted, and accepting it stores the result.
    if (read->status != FileReadStatus::Ok)
        throw cannotOpenFile(QFile::decodeName(QByteArray::fromStdString(*chosen)));
    return std::move(read->bytes);
}

// SPDX-License-Identifier: MIT
#include "window/toolkit/ReplaceFile.h"

#include <QSaveFile>

FileWriteStatus replaceFileBytes(const QString& path, std::string_view bytes) {
    QSaveFile file(path);
    // Never write the file in place when its folder takes no new file: a write that failed
    // half-way would have destroyed the old content. Such a file is refused instead.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return FileWriteStatus::CannotCreate;
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size) {
        file.cancelWriting();
        return FileWriteStatus::WriteFailed;
    }
    if (!file.commit())
        return file.error() == QFileDevice::RenameError ? FileWriteStatus::CannotCreate
                                                        : FileWriteStatus::WriteFailed;
    return FileWriteStatus::Ok;
}

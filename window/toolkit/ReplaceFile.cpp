#include "window/toolkit/ReplaceFile.h"

#include <QSaveFile>

FileWriteStatus replaceFileBytes(const QString& path, std::string_view bytes) {
    QSaveFile file(path);
    // A writable file in a folder that takes no new files can still be saved, as before.
    file.setDirectWriteFallback(true);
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

/*
 * Encodes a Qt path into the system's file-name bytes for the byte-path overload.
 */
#include "window/toolkit/ReplaceFile.h"

#include <QFile>

FileWriteStatus replaceFileBytes(const QString& path, std::string_view bytes) {
    return replaceFileBytes(QFile::encodeName(path).toStdString(), bytes);
}

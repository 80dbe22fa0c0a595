// SPDX-License-Identifier: MIT
#pragma once
// Test data lives in QByteArray for Qt Test's tables; the code under test takes plain byte text.

#include <QByteArray>

#include <cstddef>
#include <string_view>

inline std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

inline QByteArray bytesOf(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

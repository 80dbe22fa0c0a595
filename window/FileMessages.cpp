// SPDX-License-Identifier: MIT
#include "window/FileMessages.h"

namespace {

// A path becomes program text as code page 932; characters it lacks show as "?".
toolkit::AppError withPath(const char16_t* format, const QString& path) {
    return toolkit::AppError(QString::fromUtf16(format).arg(toolkit::qs(cp932::encode(path))));
}

} // namespace

toolkit::AppError cannotOpenFile(const QString& path) {
    return withPath(u"ﾌｧｲﾙ %1 は開けません", path);
}

toolkit::AppError cannotCreateFile(const QString& path) {
    return withPath(u"ﾌｧｲﾙ %1 を作成できません", path);
}

QString readOnlyFileMessage(const QString& path) {
    return QString::fromUtf16(u"%1\nこのﾌｧｲﾙは読み取り専用です。\n別の名前を指定してください。")
        .arg(toolkit::qs(cp932::encode(path)));
}

// SPDX-License-Identifier: MIT
#pragma once
// Failures of files the user named, with the path as it joins program text.

#include "window/toolkit/Toolkit.h"

#include <QString>

toolkit::AppError cannotOpenFile(const QString& path);   // "ﾌｧｲﾙ %s は開けません"
toolkit::AppError cannotCreateFile(const QString& path); // "ﾌｧｲﾙ %s を作成できません"

// Why the save dialog refuses a read-only file: the path, then the reason and what to do.
QString readOnlyFileMessage(const QString& path);

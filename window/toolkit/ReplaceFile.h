#pragma once
// Replacing a file named by the toolkit: the path goes to the system in its encoding.

#include "window/FileReplacement.h"

#include <QString>
#include <string_view>

// Whichever the failure, an existing file keeps its previous content.
FileWriteStatus replaceFileBytes(const QString& path, std::string_view bytes);

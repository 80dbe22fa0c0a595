// SPDX-License-Identifier: MIT
#pragma once
// What the result view puts on the clipboard: a frozen copy of the selected bytes, offered to
// other programs as plain Unicode text (no marks, no placeholders: a byte without a character
// becomes U+FFFD, each line break one "\n") and to this program as the bytes themselves under
// a type of its own. Each form is made only when someone asks for it, so copying a selection
// of any size takes no time.

#include "window/ByteDocument.h"
#include "window/ByteText.h"

#include <QMimeData>
#include <optional>

class ByteMimeData : public QMimeData {
    Q_OBJECT
public:
    static const QString BytesType;

    explicit ByteMimeData(ByteDocument::Snapshot bytes);

    bool hasFormat(const QString& type) const override;
    QStringList formats() const override;

    // The bytes to paste from what the clipboard holds: this program's bytes exactly, else the
    // plain text as Windows encodes it, each line break CR LF. Nothing when it holds no text.
    // Throws std::bad_alloc.
    static std::optional<ByteText> pasteBytes(const QMimeData* data);

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override;

private:
    ByteDocument::Snapshot bytes_;
};

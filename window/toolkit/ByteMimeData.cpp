// SPDX-License-Identifier: MIT
#include "window/toolkit/ByteMimeData.h"

#include "window/toolkit/Cp932Codec.h"

namespace {

const QString PlainType = QStringLiteral("text/plain");

// Each line break, CR LF, a lone CR or a lone LF, as `lineBreak`.
template <typename Text, typename Char>
Text withLineBreaks(const Text& text, const Text& lineBreak, Char cr, Char lf) {
    // A sixteenth more room covers lone breaks growing into two-byte CR LF without reallocating.
    Text out;
    out.reserve(text.size() + text.size() / 16);
    for (auto at = text.begin(); at != text.end(); ++at) {
        // A CR followed by LF is one break: with "\n" as the break, "a\r\nb\rc\n" becomes
        // "a\nb\nc\n", because the LF after a CR is stepped over.
        if (*at == cr) {
            out += lineBreak;
            if (at + 1 != text.end() && at[1] == lf)
                ++at;
        } else if (*at == lf) {
            out += lineBreak;
        } else {
            out += *at;
        }
    }
    return out;
}

} // namespace

const QString ByteMimeData::BytesType = QStringLiteral("application/x-vostrelline-cp932");

ByteMimeData::ByteMimeData(ByteDocument::Snapshot bytes) : bytes_(std::move(bytes)) {}

bool ByteMimeData::hasFormat(const QString& type) const {
    return type == BytesType || type == PlainType;
}

QStringList ByteMimeData::formats() const {
    return {BytesType, PlainType};
}

// Both forms are made from the snapshot only now, when asked. The plain form is decoded and its
// breaks made LF, then given as UTF-8 when the asker wants bytes.
QVariant ByteMimeData::retrieveData(const QString& type, QMetaType preferred) const {
    try {
        if (type == BytesType) {
            const ByteText bytes = bytes_.copy();
            return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
        }
        if (type == PlainType) {
            const QString text = withLineBreaks(cp932::plainText(bytes_.copy()),
                                                QStringLiteral("\n"), QChar(u'\r'), QChar(u'\n'));
            if (preferred.id() == QMetaType::QByteArray)
                return text.toUtf8();
            return text;
        }
    } catch (const std::bad_alloc&) {
        // The program asking gets nothing, as from an empty clipboard.
    }
    return {};
}

std::optional<ByteText> ByteMimeData::pasteBytes(const QMimeData* data) {
    if (data == nullptr)
        return std::nullopt;
    // Data this process put up is copied from its snapshot directly, with no decoding and encoding
    // in between.
    if (const auto* own = qobject_cast<const ByteMimeData*>(data))
        return own->bytes_.copy();
    // Another running copy of this program offers its bytes under the own type, taken as they are.
    if (data->hasFormat(BytesType)) {
        const QByteArray bytes = data->data(BytesType);
        return ByteText(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    if (!data->hasText())
        return std::nullopt;
    // Breaks are rewritten after encoding, on bytes: "a\nb\r\nc" becomes "a\r\nb\r\nc", an
    // existing CR LF staying one pair.
    return withLineBreaks(cp932::encode(data->text()), ByteText("\r\n"), '\r', '\n');
}

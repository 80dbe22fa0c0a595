// SPDX-License-Identifier: MIT
#include "support/ViewBytes.h"

#include "transfer/SharedTransfer.h"
#include "window/ByteDocument.h"
#include "window/Form1.h"
#include "window/TextStore.h"
#include "window/toolkit/ByteView.h"

#include <QTest>
#include <memory>

// Copies the document's whole range, from 0 to its size.
ByteText documentBytes(const ByteView& view) {
    return view.document().copy(0, view.document().size());
}

void setDocumentBytes(ByteView& view, std::string_view bytes) {
    auto store = std::make_shared<TextStore>();
    store->append(bytes);
    ByteDocument document;
    // The store is shared with the document, and reset is given the store's full size.
    document.reset(store, store->size());
    view.setDocument(std::move(document));
}

ByteText answerBytes() {
    // ResultText is null when no answer is held, which gives an empty text.
    return ResultText ? ResultText->copy(0, ResultText->size()) : ByteText();
}

bool waitForDocument(const TForm1& form, int timeoutMs) {
    // qWaitFor processes events between checks; false when documentBusy still holds at the
    // timeout.
    return QTest::qWaitFor([&] { return !form.documentBusy(); }, timeoutMs);
}

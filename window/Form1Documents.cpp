// SPDX-License-Identifier: MIT
// The result text as a document: new, open, save, save as, exit. Files are read and written on
// the document job's thread, so that no size holds the window; the window learns the outcome
// when the job is done.

#include "transfer/SharedTransfer.h"
#include "window/ByteDocument.h"
#include "window/DocumentFile.h"
#include "window/FileMessages.h"
#include "window/Form1.h"
#include "window/SharedSettings.h"
#include "window/TextStore.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/FileDialog.h"
#include "window/toolkit/PanelStatusBar.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace {

// A file path joins program text (titles, messages) as code page 932 bytes.
ByteText programText(const QString& path) {
    return cp932::encode(path);
}

void showDocumentTitle(TForm1* form, const QString& path) {
    toolkit::setTitle(form, programText(path) + " - " + AppName);
}

toolkit::AppError writeFailed() {
    return toolkit::AppError(QStringLiteral("ｽﾄﾘｰﾑへの書き込みに失敗しました"));
}

std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

void TForm1::File1Click(QObject* /*Sender*/) {
    Save1->setEnabled(!documentName_.isEmpty() || !lastOpenedName_.isEmpty());
}

void TForm1::New1Click(QObject* /*Sender*/) {
    if (documentBusy_)
        return;
    toolkit::setTitle(this, AppName);
    documentName_.clear();
    lastOpenedName_.clear();
    rgrRequest->setItemIndex(1);
    rgrVersion->setItemIndex(1);
    toolkit::setText(StatusBar1->panel(0), "");
    toolkit::setText(StatusBar1->panel(1), "");
    retireResultText();
    redResult->clear();
    toolkit::setText(edtProxyUrl, "");
    toolkit::setText(edtProxy, "");
    toolkit::setText(cboUrl, "");
    cboUrlChange(New1);
    cboUrl->setFocus();
    FormCreate(New1);
}

void TForm1::Open1Click(QObject* /*Sender*/) {
    if (documentBusy_)
        return;
    const std::optional<QString> chosen = OpenDialog1->choose(lastOpenedName_);
    if (!chosen)
        return;
    lastOpenedName_ = *chosen;
    const QString& path = *chosen;
    startDocumentJob([this, path]() -> BackgroundJob::Report {
        // A document takes no more than an answer may: a larger one is refused before it is
        // read. A file that broke off while being read, or that memory could not hold, is
        // refused as a whole: taking its first part as the document would let the next Save cut
        // the file short.
        DocumentRead read = readDocumentFile(nativePath(path), AnswerLimit);
        if (read.status != FileReadStatus::Ok)
            return [path] { throw cannotOpenFile(path); };
        return [this, path, store = std::move(read.text)] {
            ByteDocument document;
            try {
                document.reset(store, store->size());
            } catch (const std::bad_alloc&) {
                throw cannotOpenFile(path);
            }
            retireResultText();
            redResult->setDocument(std::move(document));
            documentName_ = path;
            showDocumentTitle(this, documentName_);
        };
    });
}

void TForm1::Save1Click(QObject* /*Sender*/) {
    if (documentBusy_)
        return;
    if (documentName_.isEmpty()) {
        SaveAs1Click(Save1);
        return;
    }
    writeDocument(documentName_);
}

// The chosen file becomes the document only once it is written: a name whose file could not be
// written would have every later Save fail again, while the title still named the file before.
void TForm1::SaveAs1Click(QObject* /*Sender*/) {
    if (documentBusy_)
        return;
    const QString& start = lastOpenedName_.isEmpty() ? documentName_ : lastOpenedName_;
    if (const std::optional<QString> chosen = SaveDialog1->choose(start))
        writeDocument(*chosen);
}

void TForm1::Exit1Click(QObject* /*Sender*/) {
    close();
}

void TForm1::writeDocument(const QString& path) {
    std::shared_ptr<const ByteDocument::Snapshot> text;
    try {
        text = std::make_shared<const ByteDocument::Snapshot>(redResult->snapshot());
    } catch (const std::bad_alloc&) {
        throw writeFailed();
    }
    startDocumentJob([this, path, text = std::move(text)] {
        FileWriteStatus written = FileWriteStatus::WriteFailed;
        try {
            written = writeDocumentFile(nativePath(path), *text);
        } catch (const std::bad_alloc&) {
            // The file keeps its previous content.
        }
        switch (written) {
        case FileWriteStatus::Ok:
            break;
        case FileWriteStatus::CannotCreate:
            return BackgroundJob::Report([path] { throw cannotCreateFile(path); });
        case FileWriteStatus::WriteFailed:
            return BackgroundJob::Report([] { throw writeFailed(); });
        }
        return BackgroundJob::Report([this, path] {
            documentName_ = path;
            showDocumentTitle(this, documentName_);
        });
    });
}

// One file at a time: the busy pointer shows while it is read or written, and the commands that
// would start another wait until the window has the outcome.
void TForm1::startDocumentJob(BackgroundJob::Work work) {
    documentJob_->post([this, work = std::move(work)] {
        BackgroundJob::Report report;
        std::exception_ptr failure;
        try {
            report = work();
        } catch (...) {
            failure = std::current_exception();
        }
        return BackgroundJob::Report([this, report = std::move(report), failure] {
            finishDocumentJob();
            if (failure)
                std::rethrow_exception(failure);
            if (report)
                report();
        });
    });
    documentBusy_ = true;
    toolkit::setBusyPointer(true);
}

void TForm1::finishDocumentJob() {
    documentBusy_ = false;
    toolkit::setBusyPointer(runActive());
}

// Whatever the result view and the last answer hold is freed on the document job's thread, once
// nothing else holds it: the system takes a tenth of a second and more to take back the memory
// of a text of gigabytes. An answer still arriving stays where it is.
void TForm1::retireResultText() {
    std::shared_ptr<TextStore> answer = runActive() ? nullptr : std::move(ResultText);
    try {
        auto shown = std::make_shared<const ByteDocument::Snapshot>(redResult->snapshot());
        documentJob_->post([shown = std::move(shown),
                            answer = std::move(answer)]() mutable -> BackgroundJob::Report {
            shown.reset();
            answer.reset();
            return {};
        });
    } catch (const std::bad_alloc&) {
        // Freed where it is let go, then.
    }
}

// SPDX-License-Identifier: MIT
// The result text as a document: new, open, save, save as, exit.

#include "transfer/SharedTransfer.h"
#include "window/FileBytes.h"
#include "window/FileMessages.h"
#include "window/Form1.h"
#include "window/toolkit/PanelStatusBar.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/ReplaceFile.h"
#include "window/SharedSettings.h"
#include "window/toolkit/Toolkit.h"
#include "window/toolkit/ViewFill.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <optional>

namespace {

// A file path joins program text (titles, messages) as code page 932 bytes.
ByteText programText(const QString& path) {
    return cp932::encode(path);
}

void showDocumentTitle(TForm1* form, const QString& path) {
    toolkit::setTitle(form, programText(path) + " - " + AppName);
}

ByteText readDocument(const QString& path) {
    // A document takes no more than an answer may: a larger one is refused before it is read.
    FileRead read = readFileBytes(QFile::encodeName(path).toStdString(), AnswerLimit);
    // A file that broke off while being read is refused as a whole: taking its first part
    // as the document would let the next Save cut the file short.
    if (read.status != FileReadStatus::Ok)
        throw cannotOpenFile(path);
    return std::move(read.bytes);
}

void writeDocument(const QString& path, std::string_view bytes) {
    switch (replaceFileBytes(path, bytes)) {
    case FileWriteStatus::Ok:
        return;
    case FileWriteStatus::CannotCreate:
        throw cannotCreateFile(path);
    case FileWriteStatus::WriteFailed:
        throw toolkit::AppError(QStringLiteral("ｽﾄﾘｰﾑへの書き込みに失敗しました"));
    }
}

// Shows a file dialog set up like `setup`, starting from `name` (none when empty), and returns
// the confirmed file; nothing when cancelled. Each showing is a fresh dialog: one shown before
// keeps in its name field whatever was typed there last, and nothing public empties it.
std::optional<QString> chooseFile(const QFileDialog* setup, const QString& name) {
    QFileDialog dialog(setup->parentWidget());
    dialog.setOptions(setup->options());
    dialog.setNameFilters(setup->nameFilters());
    dialog.setFileMode(setup->fileMode());
    dialog.setAcceptMode(setup->acceptMode());
    if (!name.isEmpty())
        dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

} // namespace

void TForm1::File1Click(QObject* /*Sender*/) {
    Save1->setEnabled(!documentName_.isEmpty() || !lastOpenedName_.isEmpty());
}

void TForm1::New1Click(QObject* /*Sender*/) {
    toolkit::setTitle(this, AppName);
    documentName_.clear();
    lastOpenedName_.clear();
    rgrRequest->setItemIndex(1);
    rgrVersion->setItemIndex(1);
    toolkit::setText(StatusBar1->panel(0), "");
    toolkit::setText(StatusBar1->panel(1), "");
    resultFill->replace({}); // also drops what a fill had still to put in
    toolkit::setText(edtProxyUrl, "");
    toolkit::setText(edtProxy, "");
    toolkit::setText(cboUrl, "");
    cboUrlChange(New1);
    cboUrl->setFocus();
    FormCreate(New1);
}

void TForm1::Open1Click(QObject* /*Sender*/) {
    const std::optional<QString> chosen = chooseFile(OpenDialog1, lastOpenedName_);
    if (!chosen)
        return;
    lastOpenedName_ = *chosen;
    resultFill->replace(readDocument(lastOpenedName_));
    if (resultFill->filling())
        toolkit::setBusyPointer(true);
    documentName_ = lastOpenedName_;
    showDocumentTitle(this, documentName_);
}

void TForm1::Save1Click(QObject* /*Sender*/) {
    if (documentName_.isEmpty()) {
        SaveAs1Click(Save1);
        return;
    }
    resultFill->finish();
    writeDocument(documentName_, toolkit::viewText(redResult));
    showDocumentTitle(this, documentName_);
}

void TForm1::SaveAs1Click(QObject* /*Sender*/) {
    // The dialog starts from the last opened file when there is one; a cancel then gives the
    // document its own name back.
    const QString remembered = documentName_;
    if (!lastOpenedName_.isEmpty())
        documentName_ = lastOpenedName_;
    if (const std::optional<QString> chosen = chooseFile(SaveDialog1, documentName_)) {
        documentName_ = *chosen;
        Save1Click(SaveAs1);
        return;
    }
    if (!lastOpenedName_.isEmpty())
        documentName_ = remembered;
}

void TForm1::Exit1Click(QObject* /*Sender*/) {
    close();
}

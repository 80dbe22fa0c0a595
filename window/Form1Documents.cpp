// The result text as a document: new, open, save, save as, exit.

#include "window/toolkit/DialogFileName.h"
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

namespace {

// A file path joins program text (titles, messages) as code page 932 bytes.
ByteText programText(const QString& path) {
    return cp932::encode(path);
}

void showDocumentTitle(TForm1* form, const QString& path) {
    toolkit::setTitle(form, programText(path) + " - " + AppName);
}

ByteText readDocument(const QString& path) {
    FileRead read = readFileBytes(QFile::encodeName(path).toStdString());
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

} // namespace

void TForm1::File1Click(QObject* /*Sender*/) {
    Save1->setEnabled(!dialogFileName(SaveDialog1).isEmpty() ||
                      !dialogFileName(OpenDialog1).isEmpty());
}

void TForm1::New1Click(QObject* /*Sender*/) {
    toolkit::setTitle(this, AppName);
    setDialogFileName(SaveDialog1, {});
    setDialogFileName(OpenDialog1, {});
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
    if (!runFileDialog(OpenDialog1))
        return;
    const QString opened = dialogFileName(OpenDialog1);
    resultFill->replace(readDocument(opened));
    if (resultFill->filling())
        toolkit::setBusyPointer(true);
    setDialogFileName(SaveDialog1, opened);
    showDocumentTitle(this, opened);
}

void TForm1::Save1Click(QObject* /*Sender*/) {
    const QString name = dialogFileName(SaveDialog1);
    if (name.isEmpty()) {
        SaveAs1Click(Save1);
        return;
    }
    resultFill->finish();
    writeDocument(name, toolkit::viewText(redResult));
    showDocumentTitle(this, name);
}

void TForm1::SaveAs1Click(QObject* /*Sender*/) {
    const QString remembered = dialogFileName(SaveDialog1);
    const QString opened = dialogFileName(OpenDialog1);
    if (!opened.isEmpty())
        setDialogFileName(SaveDialog1, opened);
    if (runFileDialog(SaveDialog1)) {
        Save1Click(SaveAs1);
        return;
    }
    if (!opened.isEmpty())
        setDialogFileName(SaveDialog1, remembered);
}

void TForm1::Exit1Click(QObject* /*Sender*/) {
    close();
}

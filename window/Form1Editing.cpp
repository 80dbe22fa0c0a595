// Editing commands of the Edit menu and the result view's pop-up menu.

#include "window/Form1.h"

void TForm1::Edit1Click(QObject* /*Sender*/) {}
void TForm1::PopupMenu1Popup(QObject* /*Sender*/) {}
void TForm1::Undo1Click(QObject* /*Sender*/) {}
void TForm1::Cut1Click(QObject* /*Sender*/) {}
void TForm1::Copy1Click(QObject* /*Sender*/) {}
void TForm1::Paste1Click(QObject* /*Sender*/) {}
void TForm1::Del1Click(QObject* /*Sender*/) {}
void TForm1::SelectAll1Click(QObject* /*Sender*/) {}

// The result text as a document: new, open, save, save as, exit.

#include "window/Form1.h"

void TForm1::File1Click(QObject* /*Sender*/) {}
void TForm1::New1Click(QObject* /*Sender*/) {}
void TForm1::Open1Click(QObject* /*Sender*/) {}
void TForm1::Save1Click(QObject* /*Sender*/) {}
void TForm1::SaveAs1Click(QObject* /*Sender*/) {}
void TForm1::Exit1Click(QObject* /*Sender*/) { close(); }

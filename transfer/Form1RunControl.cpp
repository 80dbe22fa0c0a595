// Starting, watching, cancelling and ending a run.

#include "transfer/TSockThread.h"
#include "window/Form1.h"

void TForm1::btnExecClick(QObject* /*Sender*/) {}
void TForm1::TSockThreadTerminate(QObject* /*Sender*/) {}
void TForm1::btnCancelClick(QObject* /*Sender*/) {}
void TForm1::Timer1Timer(QObject* /*Sender*/) {}
void TForm1::imgIconClick(QObject* /*Sender*/) {}
void TForm1::FormClose(QObject* /*Sender*/) {}
void TForm1::Open2Click(QObject* /*Sender*/) {}

// Font, colour, help items, About and opening the URL with the desktop.

#include "window/Form1.h"

void TForm1::Font1Click(QObject* /*Sender*/) {}
void TForm1::Color1Click(QObject* /*Sender*/) {}
void TForm1::About1Click(QObject* /*Sender*/) {}
void TForm1::Contents1Click(QObject* /*Sender*/) {}
void TForm1::SearchforHelpOn1Click(QObject* /*Sender*/) {}
void TForm1::imgIconDblClick(QObject* /*Sender*/) {}

// SPDX-License-Identifier: MIT
#pragma once
// The result view's text and the last answer as bytes, and the wait for a document command.

#include "window/ByteText.h"

#include <string_view>

class ByteView;
class TForm1;

// Every byte of the view's document, as it holds them.
ByteText documentBytes(const ByteView& view);
// The view's whole text becomes `bytes`, as after Open.
void setDocumentBytes(ByteView& view, std::string_view bytes);
// What the last run received; empty when no answer is held.
ByteText answerBytes();

// Waits, serving the event loop, until the file being read or written for Open or Save is done
// and the window has its outcome.
bool waitForDocument(const TForm1& form, int timeoutMs = 60'000);

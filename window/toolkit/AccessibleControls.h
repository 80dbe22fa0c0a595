// SPDX-License-Identifier: MIT
#pragma once
// How the toolkit's own kinds of control show to screen readers where Qt's way says too little:
// a picture that works as a button (ClickLabel::presentAsButton) is a push button with a press
// action, a status panel is read by its name and its text together, and the result view is
// editable text.

// Registers the interfaces with Qt's accessibility; once is enough, more does no harm.
void installAccessibleControls();

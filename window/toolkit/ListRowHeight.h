// SPDX-License-Identifier: MIT
#pragma once
// Drop-down lists whose rows lie a set number of pixels apart, as the form gives them.

class QComboBox;

// The rows keep the style's drawing; only their spacing changes.
void setListRowHeight(QComboBox* combo, int height);

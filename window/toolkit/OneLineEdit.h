// SPDX-License-Identifier: MIT
#pragma once
// One-line edits as the Windows-style toolkit has them: they hold text of any length the text
// storage allows, and never a line break.

class QLineEdit;

namespace toolkit {

// Lifts Qt's cut at 32,767 characters. A text with line breaks that is set, pasted or dropped
// keeps its first line: what it brings from its first line break on is dropped, the text
// around it stays.
void makeOneLineEdit(QLineEdit* edit);

} // namespace toolkit

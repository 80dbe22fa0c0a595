// SPDX-License-Identifier: MIT
#include "window/toolkit/OneLineEdit.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>

#include <limits>

namespace toolkit {

namespace {

qsizetype firstLineBreak(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\r' || text[i] == u'\n')
            return i;
    return -1;
}

// The edit asks after every change, with the cursor just after the text that came in. The
// edit held no line break before, so its first one lies in that text: it is dropped from
// there up to the cursor. A change that leaves the cursor elsewhere keeps the first line.
class FirstLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        const qsizetype lineBreak = firstLineBreak(input);
        if (lineBreak < 0)
            return Acceptable;
        const qsizetype end = pos > lineBreak ? pos : input.size();
        input.remove(lineBreak, end - lineBreak);
        if (const qsizetype left = firstLineBreak(input); left >= 0)
            input.truncate(left);
        pos = static_cast<int>(std::min(lineBreak, input.size()));
        return Acceptable;
    }
};

} // namespace

void makeOneLineEdit(QLineEdit* edit) {
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setValidator(new FirstLineValidator(edit));
}

} // namespace toolkit

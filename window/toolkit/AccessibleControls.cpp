// SPDX-License-Identifier: MIT
#include "window/toolkit/AccessibleControls.h"

#include "window/toolkit/ByteView.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/PanelStatusBar.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class PressableLabel : public QAccessibleWidget {
public:
    explicit PressableLabel(ClickLabel* label) : QAccessibleWidget(label, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction())
            static_cast<ClickLabel*>(widget())->click();
    }
};

// The name alone would hide the text, the text alone leaves an empty panel nameless. Qt tells
// screen readers of each new text as a change of name.
class StatusPanel : public QAccessibleWidget {
public:
    StatusPanel(QLabel* panel, QString name)
        : QAccessibleWidget(panel, QAccessible::StaticText), name_(std::move(name)) {}

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        const QString shown = static_cast<const QLabel*>(widget())->text();
        return shown.isEmpty() ? name_ : name_ + QStringLiteral("：") + shown;
    }

private:
    QString name_;
};

// Qt would present the view as the scroll area it is built on; to a reader it is the answer's
// editable text.
class AnswerText : public QAccessibleWidget {
public:
    explicit AnswerText(ByteView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !static_cast<const ByteView*>(widget())->isReadOnly();
        state.multiLine = true;
        return state;
    }
};

QAccessibleInterface* interfaceFor(const QString& /*className*/, QObject* object) {
    if (auto* label = qobject_cast<ClickLabel*>(object); label && label->presentedAsButton())
        return new PressableLabel(label);
    if (auto* view = qobject_cast<ByteView*>(object))
        return new AnswerText(view);
    if (auto* panel = qobject_cast<QLabel*>(object))
        if (auto* bar = qobject_cast<PanelStatusBar*>(panel->parent()))
            if (QString name = bar->panelName(panel); !name.isEmpty())
                return new StatusPanel(panel, std::move(name));
    return nullptr;
}

} // namespace

void installAccessibleControls() {
    QAccessible::installFactory(interfaceFor);
}

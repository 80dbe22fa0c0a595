// SPDX-License-Identifier: MIT
// The editing commands on a shown window: which control each command reaches, what the menus
// offer, and the Edit menu's shortcuts taken ahead of the focused control.

#include "support/RunHarness.h"
#include "support/ViewBytes.h"
#include "window/Form1.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {

using Command = void (TForm1::*)(QObject*);

// Snapshot of one text control that the tests compare before and after a command. The defaulted
// equality compares all three fields, so QCOMPARE on two snapshots also catches a moved or lost
// selection.
struct TextState {
    QString text;
    // -1 when nothing is selected. state() sets this for the result view, and
    // QLineEdit::selectionStart gives -1 as well when it has no selection.
    int selectionStart = -1;
    QString selected;
    bool operator==(const TextState&) const = default;
};

// Counts the key presses (and shortcut overrides) of one key combination that reach a widget.
class KeyRecorder : public QObject {
public:
    // Parented to the watched widget, so the recorder is deleted with it. Counting starts as soon
    // as it is constructed.
    KeyRecorder(QWidget* widget, QKeyCombination keys) : QObject(widget), keys_(keys) {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    // Counts ShortcutOverride as well as KeyPress, so a count of 0 shows that the widget was never
    // even asked about the combination. Returning false leaves every event to be delivered as
    // before, so recording does not change what the window does with the key.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            if (static_cast<QKeyEvent*>(event)->keyCombination() == keys_)
                ++count;
        }
        return false;
    }

private:
    QKeyCombination keys_;
};

QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

// The six controls whose state every command test snapshots. The names are the keys used by
// lineEdit(), widget(), state() and select().
const QStringList textControls = {"redResult", "edtProxyUrl", "cboUrl",
                                  "edtServer", "edtProxy",    "edtRequest"};
// The controls a command may edit. The other three are displays, whose text can be rewritten when
// these are edited, so only these keep a text that can be checked after an edit elsewhere.
const QStringList editableControls = {"redResult", "edtProxyUrl", "cboUrl"};
// Put on the clipboard by prepare(), so a clipboard still holding it shows that no command copied
// or cut anything.
const QString clip = QStringLiteral("CLIP");

} // namespace

class EditingTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;

    // Maps a name to its QLineEdit; for the URL box this is the combo box's embedded editor. The
    // result view and any unknown name give nullptr, so callers test for "redResult" before
    // calling this.
    QLineEdit* lineEdit(const QString& name) const {
        if (name == "cboUrl")
            return form->cboUrl->lineEdit();
        if (name == "edtProxyUrl")
            return form->edtProxyUrl;
        if (name == "edtServer")
            return form->edtServer;
        if (name == "edtProxy")
            return form->edtProxy;
        if (name == "edtRequest")
            return form->edtRequest;
        return nullptr;
    }

    // The widget that takes the focus for a name. The radio group maps to its second radio button,
    // and value(1) gives nullptr if there are fewer than two. Names not listed here fall through
    // to the line edits.
    QWidget* widget(const QString& name) const {
        if (name == "redResult")
            return form->redResult;
        if (name == "cboUrl")
            return form->cboUrl;
        if (name == "btnExec")
            return form->btnExec;
        if (name == "rgrRequest")
            return form->rgrRequest->findChildren<QRadioButton*>().value(1);
        return lineEdit(name);
    }

    // For the result view, the selection start is the smaller of anchor and caret, because a
    // selection made backwards has its caret before its anchor. For example, anchor 20 and caret
    // 17 give a start of 17. Without a selection the start is -1, matching QLineEdit.
    TextState state(const QString& name) const {
        if (name == "redResult") {
            const ByteView& view = *form->redResult;
            const auto start = static_cast<int>(std::min(view.anchor(), view.caret()));
            return {toolkit::qs(documentBytes(view)), view.hasSelection() ? start : -1,
                    toolkit::qs(view.selectedBytes())};
        }
        const QLineEdit* edit = lineEdit(name);
        return {edit->text(), edit->selectionStart(), edit->selectedText()};
    }

    // The result view takes a byte range from start to end, so the length is added to the start.
    // Line edits take a start and a length.
    void select(const QString& name, int start, int length) {
        if (name == "redResult") {
            form->redResult->select(std::size_t(start), std::size_t(start + length));
        } else {
            lineEdit(name)->setSelection(start, length);
        }
    }

    // The result view has no deselect call here; it is cleared by selecting the empty range at the
    // document's end, which also leaves the caret there.
    void deselect(const QString& name) {
        if (name == "redResult") {
            const std::size_t end = form->redResult->document().size();
            form->redResult->select(end, end);
        } else
            lineEdit(name)->deselect();
    }

    // QTRY_COMPARE waits until the focus has really arrived. A failing QVERIFY returns only from
    // this helper, so the calling test carries on.
    void focus(const QString& name) {
        QWidget* target = widget(name);
        QVERIFY(target);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // The focus change leaves posted work that may still clear selections.
        QCoreApplication::processEvents();
    }

    // Every text control filled with an undoable last edit and, after the focus is placed,
    // a selection of its own distinct text; the clipboard holds CLIP.
    void prepare(const QString& focusName) {
        // The server label's click handler is run before either proxy control is focused; the
        // other focus targets go without it.
        if (focusName == "edtProxy" || focusName == "edtProxyUrl")
            form->lblServerClick(form->lblServer);
        toolkit::setText(form->cboUrl, "http://urlhost/x");
        form->edtProxyUrl->setText(QStringLiteral("proxyhost:8080"));
        form->cboUrl->lineEdit()->end(false);
        form->cboUrl->lineEdit()->insert(QStringLiteral("U"));
        form->edtProxyUrl->end(false);
        form->edtProxyUrl->insert(QStringLiteral("P"));
        // With the caret at the end, the typed R makes the result view read "result one\r\nresult
        // twoR", and that R is its undoable edit.
        setDocumentBytes(*form->redResult, "result one\r\nresult two");
        deselect("redResult");
        QTest::keyClicks(form->redResult, QStringLiteral("R")); // typed: an undoable edit

        // The focus is placed before any selection is made, because the focus change can clear
        // selections.
        focus(focusName);
        // The URL box selects "urlhost" (7 characters from index 7) and the proxy field selects
        // "proxyhost". The result view selects "two".
        select("cboUrl", 7, 7);
        select("edtProxyUrl", 0, 9);
        select("edtServer", 1, 3);
        select("edtProxy", 2, 3);
        select("edtRequest", 0, 4);
        select("redResult", static_cast<int>(state("redResult").text.indexOf("two")), 3);
        // Every selection must be non-empty and differ from every other, so the clipboard's
        // content alone tells which control a Copy or Cut read from.
        QSet<QString> distinct;
        for (const QString& name : textControls) {
            QVERIFY2(!state(name).selected.isEmpty(), qPrintable(name));
            distinct.insert(state(name).selected);
        }
        QCOMPARE(distinct.size(), textControls.size());
        QGuiApplication::clipboard()->setText(clip);
    }

    // Maps a command name to its Edit-menu handler. Any name not listed gives Select All.
    static Command command(const QString& name) {
        if (name == "Undo")
            return &TForm1::Undo1Click;
        if (name == "Cut")
            return &TForm1::Cut1Click;
        if (name == "Copy")
            return &TForm1::Copy1Click;
        if (name == "Paste")
            return &TForm1::Paste1Click;
        if (name == "Delete")
            return &TForm1::Del1Click;
        return &TForm1::SelectAll1Click;
    }

    // Sent to the window rather than to a widget, so the key goes through the window's shortcut
    // handling the way a real key press does.
    void pressCtrl(Qt::Key key) { QTest::keyClick(form->windowHandle(), key, Qt::ControlModifier); }

private slots:
    void init() { QVERIFY(openFreshWindow(form)); }
    // Each test gets a fresh window from init(), so no selection, clipboard state or menu state
    // carries over between tests.
    void cleanup() { form.reset(); }

    // One table row per focus. Its six targets line up with the commands list, and an empty target
    // means no control may change and the clipboard must keep CLIP. The rows show where each
    // command lands: the read-only displays keep Copy and Select All, and their editing commands
    // go to the URL box. A button or the radio group sends every command to the URL box.
    void commandsReachTheFocusedControlOrTheUrlBox_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("urlBoxEnabled");
        QTest::addColumn<QString>("commandName");
        QTest::addColumn<QString>("target"); // empty: nothing changes
        const QStringList commands = {"Undo", "Cut", "Copy", "Paste", "Delete", "SelectAll"};
        const struct {
            const char* focus;
            bool urlBoxEnabled;
            const char* targets[6];
        } table[] = {
            // clang-format off
            {"redResult", true, {"redResult", "redResult", "redResult", "redResult", "redResult", "redResult"}},
            {"edtProxyUrl", true, {"edtProxyUrl", "edtProxyUrl", "edtProxyUrl", "edtProxyUrl", "edtProxyUrl", "edtProxyUrl"}},
            {"edtServer", true, {"cboUrl", "cboUrl", "edtServer", "cboUrl", "cboUrl", "edtServer"}},
            {"edtProxy", true, {"cboUrl", "cboUrl", "edtProxy", "cboUrl", "cboUrl", "edtProxy"}},
            {"edtRequest", true, {"cboUrl", "cboUrl", "edtRequest", "cboUrl", "cboUrl", "edtRequest"}},
            {"cboUrl", true, {"cboUrl", "cboUrl", "cboUrl", "cboUrl", "cboUrl", "cboUrl"}},
            {"btnExec", true, {"cboUrl", "cboUrl", "cboUrl", "cboUrl", "cboUrl", "cboUrl"}},
            {"rgrRequest", true, {"cboUrl", "cboUrl", "cboUrl", "cboUrl", "cboUrl", "cboUrl"}},
            // During a run the URL box is disabled: it may be read but not edited.
            {"btnExec", false, {"", "", "cboUrl", "", "", "cboUrl"}},
            {"redResult", false, {"redResult", "redResult", "redResult", "redResult", "redResult", "redResult"}},
            // clang-format on
        };
        for (const auto& row : table) {
            for (int i = 0; i < commands.size(); ++i) {
                // Row names read like "edtServer Cut" or "btnExec (URL box disabled) Undo".
                QTest::addRow("%s%s %s", row.focus, row.urlBoxEnabled ? "" : " (URL box disabled)",
                              qPrintable(commands[i]))
                    << QString::fromLatin1(row.focus) << row.urlBoxEnabled << commands[i]
                    << QString::fromLatin1(row.targets[i]);
            }
        }
    }

    void commandsReachTheFocusedControlOrTheUrlBox() {
        QFETCH(QString, focus);
        QFETCH(bool, urlBoxEnabled);
        QFETCH(QString, commandName);
        QFETCH(QString, target);
        prepare(focus);
        // The URL box is disabled only after prepare(), so its selection was made while it could
        // still take one.
        form->cboUrl->setEnabled(urlBoxEnabled);
        QWidget* focused = QApplication::focusWidget();
        QMap<QString, TextState> before;
        for (const QString& name : textControls)
            before[name] = state(name);

        (form.get()->*command(commandName))(nullptr);

        QCOMPARE(QApplication::focusWidget(), focused);
        // Copy and Select All change no text, so the other controls must keep their whole state,
        // selection included.
        const bool reads = commandName == "Copy" || commandName == "SelectAll";
        for (const QString& name : textControls) {
            if (name == target)
                continue;
            // Editing the proxy field or the URL box rewrites the displays derived from them.
            if (reads || target.isEmpty())
                QCOMPARE(state(name), before[name]);
            else if (editableControls.contains(name))
                QCOMPARE(state(name).text, before[name].text);
        }
        if (target.isEmpty()) {
            QCOMPARE(clipboardText(), clip);
            return;
        }
        const TextState was = before[target];
        const TextState now = state(target);
        QString withoutSelection = was.text;
        withoutSelection.remove(was.selectionStart, static_cast<int>(was.selected.size()));
        QString pasted = was.text;
        pasted.replace(was.selectionStart, static_cast<int>(was.selected.size()), clip);
        if (commandName == "Undo") {
            // The last edit appended a single character, so undoing it drops the final character.
            QCOMPARE(now.text, was.text.chopped(1));
            QCOMPARE(clipboardText(), clip);
        } else if (commandName == "Cut") {
            QCOMPARE(now.text, withoutSelection);
            QCOMPARE(clipboardText(), was.selected);
        } else if (commandName == "Copy") {
            QCOMPARE(now, was);
            QCOMPARE(clipboardText(), was.selected);
        } else if (commandName == "Paste") {
            QCOMPARE(now.text, pasted);
            QCOMPARE(clipboardText(), clip);
        } else if (commandName == "Delete") {
            QCOMPARE(now.text, withoutSelection);
            QCOMPARE(clipboardText(), clip);
        } else {
            // Select All keeps the text and selects all of it, from position 0.
            QCOMPARE(now.text, was.text);
            QCOMPARE(now.selected.size(), now.text.size());
            QCOMPARE(now.selectionStart, 0);
        }
    }

    void deleteWithoutSelectionLeavesTheText_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("target");
        QTest::newRow("result view") << "redResult"
                                     << "redResult";
        QTest::newRow("proxy field") << "edtProxyUrl"
                                     << "edtProxyUrl";
        QTest::newRow("URL box") << "cboUrl"
                                 << "cboUrl";
        QTest::newRow("URL box reached from a button") << "btnExec"
                                                       << "cboUrl";
    }

    // The Delete command without a selection must delete nothing, not even a character after the
    // caret.
    void deleteWithoutSelectionLeavesTheText() {
        QFETCH(QString, focus);
        QFETCH(QString, target);
        prepare(focus);
        deselect(target);
        if (target != "redResult")
            lineEdit(target)->setCursorPosition(0); // a character follows the cursor
        const QString text = state(target).text;
        form->Del1Click(form->Del1);
        QCOMPARE(state(target).text, text);
    }

    // "selected" and "clipboardText" set up the control the menu concerns; offered lists the
    // letters of the items that must be on. The URL box rows never offer U, even though prepare()
    // left an undoable edit in it. The display rows offer at most Copy.
    void editMenuEnabling_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("urlBoxEnabled");
        QTest::addColumn<bool>("selected"); // of the focused control, or the URL box when unlisted
        QTest::addColumn<bool>("clipboardText");
        QTest::addColumn<QString>("offered"); // U, T, C, P, D for the items that are on
        QTest::newRow("server display, selection") << "edtServer" << true << true << true << "C";
        QTest::newRow("server display, none") << "edtServer" << true << false << true << "";
        QTest::newRow("proxy display, selection") << "edtProxy" << true << true << false << "C";
        QTest::newRow("request display, none") << "edtRequest" << true << false << true << "";
        QTest::newRow("request display, selection") << "edtRequest" << true << true << true << "C";
        QTest::newRow("result, selection, text") << "redResult" << true << true << true << "UTCPD";
        QTest::newRow("result, selection, empty") << "redResult" << true << true << false << "UTCD";
        QTest::newRow("result, none, empty") << "redResult" << true << false << false << "U";
        QTest::newRow("result, none, text") << "redResult" << true << false << true << "UP";
        QTest::newRow("proxy field, selection, empty")
            << "edtProxyUrl" << true << true << false << "UTCD";
        QTest::newRow("proxy field, none, text") << "edtProxyUrl" << true << false << true << "UP";
        QTest::newRow("URL box, selection, text") << "cboUrl" << true << true << true << "TCPD";
        QTest::newRow("URL box, none, empty") << "cboUrl" << true << false << false << "";
        QTest::newRow("URL box, none, text") << "cboUrl" << true << false << true << "P";
        QTest::newRow("button, URL selection, text") << "btnExec" << true << true << true << "TCPD";
        QTest::newRow("radio group, none, text") << "rgrRequest" << true << false << true << "P";
        QTest::newRow("button, disabled URL box") << "btnExec" << false << true << true << "C";
    }

    void editMenuEnabling() {
        QFETCH(QString, focus);
        QFETCH(bool, urlBoxEnabled);
        QFETCH(bool, selected);
        QFETCH(bool, clipboardText);
        QFETCH(QString, offered);
        prepare(focus);
        form->cboUrl->setEnabled(urlBoxEnabled);
        // A focus outside the text controls, such as a button or the radio group, is counted as
        // the URL box.
        const QString relevant = textControls.contains(focus) ? focus : QStringLiteral("cboUrl");
        if (!selected)
            deselect(relevant);
        if (!clipboardText)
            QGuiApplication::clipboard()->clear();
        const QList<std::pair<QChar, QAction*>> items = {{'U', form->Undo1},
                                                         {'T', form->Cut1},
                                                         {'C', form->Copy1},
                                                         {'P', form->Paste1},
                                                         {'D', form->Del1}};
        // Each item is first set to the opposite of its expected state, so an item the handler
        // leaves alone fails the check.
        for (const auto& [letter, action] : items)
            action->setEnabled(!offered.contains(letter));
        // Select All starts enabled, and the test checks that the handler leaves it enabled.
        form->SelectAll1->setEnabled(true);

        form->Edit1Click(form->Edit1);

        for (const auto& [letter, action] : items)
            QVERIFY2(action->isEnabled() == offered.contains(letter), qPrintable(action->text()));
        QVERIFY(form->SelectAll1->isEnabled());
        QCOMPARE(QApplication::focusWidget(), widget(focus));
    }

    // With the request display focused and a selection made, Cut must end up off and Copy on.
    // Starting from the reverse shows that showing the menu recomputes the items itself, without
    // Edit1Click being called.
    void openingTheEditMenuUpdatesIt() {
        prepare("edtRequest");
        form->Cut1->setEnabled(true);
        form->Copy1->setEnabled(false);
        form->Edit1->popup(form->mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY(form->Edit1->isVisible());
        QVERIFY(!form->Cut1->isEnabled());
        QVERIFY(form->Copy1->isEnabled());
        form->Edit1->hide();
    }

    // Qt hands the focus to the menu bar while it is worked from the keyboard; the control the
    // focus came from still decides what the Edit menu offers and what its commands act on.
    void editMenuFromTheKeyboardKeepsTheFocusedControl() {
        prepare("redResult");
        // Both items start off, so seeing them on after Alt+E shows that the result view, not the
        // menu bar, decided what the menu offers.
        form->Undo1->setEnabled(false);
        form->Cut1->setEnabled(false);
        QTest::keyClick(form->windowHandle(), Qt::Key_Alt);
        if (QApplication::focusWidget() != form->MainMenu1)
            QSKIP("this style does not move the focus to the menu bar");
        QTest::keyClick(form->windowHandle(), Qt::Key_E);
        QTRY_VERIFY(form->Edit1->isVisible());
        QVERIFY(form->Undo1->isEnabled());
        QVERIFY(form->Cut1->isEnabled());
        // Whether Paste is on depends on the clipboard of the test machine. It may be on only when
        // the clipboard holds text.
        QVERIFY(!form->Paste1->isEnabled() || QGuiApplication::clipboard()->mimeData()->hasText());
        form->Edit1->setActiveAction(form->Cut1);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        // Cut removed the selected "two" from the result view, and the focus went back to it when
        // the menu closed.
        QCOMPARE(state("redResult").text, QStringLiteral("result one\r\nresult R"));
        QCOMPARE(clipboardText(), QStringLiteral("two"));
        QCOMPARE(QApplication::focusWidget(), form->redResult);
    }

    // The pop-up always concerns the result view, so its selection and the clipboard are varied
    // while the request display holds the focus.
    void popupEnabling_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("clipboardText");
        QTest::newRow("selection, text") << true << true;
        QTest::newRow("selection, empty") << true << false;
        QTest::newRow("none, text") << false << true;
        QTest::newRow("none, empty") << false << false;
    }

    void popupEnabling() {
        QFETCH(bool, selected);
        QFETCH(bool, clipboardText);
        prepare("edtRequest");
        if (!selected)
            deselect("redResult");
        if (!clipboardText)
            QGuiApplication::clipboard()->clear();
        const QList<QAction*> items = {form->Open2,  form->Undo2, form->Cut2,      form->Copy2,
                                       form->Paste2, form->Del2,  form->SelectAll2};
        // Every item starts off, so each item found on was turned on by the handler. Undo2 must
        // come on because of the R typed in prepare().
        for (QAction* action : items)
            action->setEnabled(false);

        form->PopupMenu1Popup(form->PopupMenu1);

        QCOMPARE(QApplication::focusWidget(), form->redResult);
        QCOMPARE(form->Open2->isEnabled(), selected);
        QVERIFY(form->Undo2->isEnabled());
        QCOMPARE(form->Cut2->isEnabled(), selected);
        QCOMPARE(form->Copy2->isEnabled(), selected);
        QCOMPARE(form->Paste2->isEnabled(), clipboardText);
        QCOMPARE(form->Del2->isEnabled(), selected);
        QVERIFY(form->SelectAll2->isEnabled());
    }

    // The context-menu request shows the pop-up with the focus moved to the result view; its
    // Copy then copies the result view's selection, not the control that had the focus before.
    void contextMenuRequestShowsThePopupOnTheResultView() {
        prepare("cboUrl");
        bool shown = false;
        QWidget* focusWhileShown = nullptr;
        bool openOffered = false;
        QTimer poll;
        poll.setInterval(10);
        // The checks run from a timer because the emit returns only after the pop-up has closed,
        // as the checks right after it assume. The timer stops itself on its first visible tick
        // and picks Copy from inside the menu's event loop.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!form->PopupMenu1->isVisible())
                return;
            poll.stop();
            shown = true;
            focusWhileShown = form->redResult->hasFocus() ? form->redResult : nullptr;
            openOffered = form->Open2->isEnabled();
            form->PopupMenu1->setActiveAction(form->Copy2);
            QTest::keyClick(form->PopupMenu1, Qt::Key_Return);
        });
        poll.start();
        // Closes the pop-up if the poll never gets to it, so the emit still returns.
        QTimer::singleShot(5000, form->PopupMenu1, &QMenu::hide); // never hang the test

        emit form->redResult->customContextMenuRequested(QPoint(5, 5));

        QVERIFY(shown);
        QCOMPARE(focusWhileShown, form->redResult);
        QVERIFY(openOffered);
        QCOMPARE(QApplication::focusWidget(), form->redResult);
        QCOMPARE(clipboardText(), QStringLiteral("two"));
    }

    void rightClickOpensThePopup() {
        prepare("edtServer");
        bool shown = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (form->PopupMenu1->isVisible()) {
                shown = true;
                form->PopupMenu1->hide();
            }
        });
        poll.start();
        // Through the window, as a real click comes, so that it asks for the context menu.
        const QPoint where = form->redResult->viewport()->mapTo(form.get(), QPoint(10, 10));
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, where);
        QTRY_VERIFY(shown);
        QCOMPARE(QApplication::focusWidget(), form->redResult);
    }

    // On a read-only display the editing shortcuts do nothing; an empty effect means no change at
    // all. Ctrl+C copies the display's own selection, and Ctrl+A selects all of its text.
    void shortcutsOnReadOnlyDisplay_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("effect");
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << "";
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << "";
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << "";
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << "copy";
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << "select all";
    }

    void shortcutsOnReadOnlyDisplay() {
        QFETCH(int, key);
        QFETCH(QString, effect);
        prepare("edtRequest");
        const auto keys = QKeyCombination(Qt::ControlModifier, Qt::Key(key));
        KeyRecorder reached(form->edtRequest, keys);
        QMap<QString, TextState> before;
        for (const QString& name : textControls)
            before[name] = state(name);

        pressCtrl(Qt::Key(key));

        // A count of 0 shows that the window handled the key before the display saw it.
        QCOMPARE(reached.count, 0);
        QCOMPARE(QApplication::focusWidget(), form->edtRequest);
        for (const QString& name : textControls) {
            if (name != "edtRequest")
                QCOMPARE(state(name), before[name]);
        }
        const TextState display = state("edtRequest");
        QCOMPARE(display.text, before["edtRequest"].text);
        QCOMPARE(clipboardText(), effect == "copy" ? before["edtRequest"].selected : clip);
        QCOMPARE(display.selected,
                 effect == "select all" ? display.text : before["edtRequest"].selected);
    }

    // No prepare() here: the URL box is only focused and typed into, so "abc" is its whole text
    // and its last edit.
    void undoShortcutDoesNothingInTheUrlBox() {
        focus("cboUrl");
        QTest::keyClicks(form->cboUrl->lineEdit(), QStringLiteral("abc"));
        QCOMPARE(form->cboUrl->currentText(), QStringLiteral("abc"));
        KeyRecorder reached(form->cboUrl, QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
        pressCtrl(Qt::Key_Z);
        QCOMPARE(form->cboUrl->currentText(), QStringLiteral("abc"));
        QCOMPARE(reached.count, 0);
        // The menu's Undo would have undone it: only the shortcut is off here.
        form->Undo1Click(form->Undo1);
        QVERIFY(form->cboUrl->currentText() != QStringLiteral("abc"));
    }

    void copyShortcutWithoutSelectionInTheResultView() {
        prepare("redResult");
        deselect("redResult");
        // Copy1 is left enabled on purpose. The shortcut must still find that the result view has
        // no selection, leave the clipboard alone and switch Copy1 off.
        form->Copy1->setEnabled(true); // a stale state from an earlier opening
        KeyRecorder reached(form->redResult, QKeyCombination(Qt::ControlModifier, Qt::Key_C));
        pressCtrl(Qt::Key_C);
        QCOMPARE(clipboardText(), clip);
        QCOMPARE(reached.count, 0);
        QVERIFY(!form->Copy1->isEnabled());
    }

    void shortcutsRefreshTheMenuBeforeRunning_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expectedText");
        // Paste replaces the selected "two" with CLIP, leaving the R typed after it in place. Cut
        // takes "proxyhost" from "proxyhost:8080P" and leaves ":8080P". Undo removes the typed R.
        QTest::newRow("paste into the result view")
            << "redResult" << int(Qt::Key_V) << "result one\r\nresult CLIPR";
        QTest::newRow("cut from the proxy field") << "edtProxyUrl" << int(Qt::Key_X) << ":8080P";
        QTest::newRow("undo in the result view")
            << "redResult" << int(Qt::Key_Z) << "result one\r\nresult two";
    }

    void shortcutsRefreshTheMenuBeforeRunning() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, expectedText);
        prepare(focus);
        for (QAction* action : {form->Undo1, form->Cut1, form->Paste1})
            action->setEnabled(false); // stale: the shortcut must not trust them
        // The recorder sits on the focused widget and must see nothing, because the window runs
        // the command itself.
        KeyRecorder reached(widget(focus), QKeyCombination(Qt::ControlModifier, Qt::Key(key)));
        pressCtrl(Qt::Key(key));
        QCOMPARE(state(focus).text, expectedText);
        QCOMPARE(reached.count, 0);
    }

    // With a button focused, the shortcuts act on the URL box. Ctrl+Z changes nothing there,
    // Ctrl+A selects the whole URL, Ctrl+C copies it and Ctrl+V pastes over the whole selection.
    // The focus stays on the button throughout.
    void shortcutsWithTheFocusOnAButtonActOnTheUrlBox() {
        prepare("btnExec");
        const QString url = form->cboUrl->currentText();
        pressCtrl(Qt::Key_Z);
        QCOMPARE(form->cboUrl->currentText(), url);
        pressCtrl(Qt::Key_A);
        QCOMPARE(form->cboUrl->lineEdit()->selectedText(), url);
        pressCtrl(Qt::Key_C);
        QCOMPARE(clipboardText(), url);
        QGuiApplication::clipboard()->setText(clip);
        pressCtrl(Qt::Key_V);
        QCOMPARE(form->cboUrl->currentText(), clip);
        QCOMPARE(QApplication::focusWidget(), form->btnExec);
    }

    // After Ctrl+A has selected all of the result view, the Delete key clears it and leaves the
    // URL box, with its typed U, as prepare() left it.
    void deleteKeyGoesToTheFocusedControl() {
        prepare("redResult");
        pressCtrl(Qt::Key_A); // all selected
        QTest::keyClick(form->windowHandle(), Qt::Key_Delete);
        QCOMPARE(state("redResult").text, QString());
        QCOMPARE(form->cboUrl->currentText(), QStringLiteral("http://urlhost/xU"));
    }

    // Ctrl+A pressed in a separate window must select that window's text. The URL box must not
    // take the shortcut: it is given text with no selection, and it must still have none
    // afterwards.
    void keysOfOtherWindowsAreLeftAlone() {
        QLineEdit other(QStringLiteral("other"));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        other.setFocus();
        other.deselect();
        toolkit::setText(form->cboUrl, "http://urlhost/");
        QTest::keyClick(other.windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(other.selectedText(), QStringLiteral("other"));
        QVERIFY(!form->cboUrl->lineEdit()->hasSelectedText());
    }

    // The pop-up's items act on the result view even while the server display has the focus. Cut
    // takes "two" and leaves the caret where it was, Paste puts "two" back there before the R, and
    // Undo reverts the paste. Select All and then Delete empty the view, and Delete leaves the
    // clipboard untouched.
    void resultViewIsEditedThroughThePopup() {
        prepare("edtServer");
        form->PopupMenu1Popup(form->PopupMenu1);
        form->Cut2->trigger();
        QCOMPARE(state("redResult").text, QStringLiteral("result one\r\nresult R"));
        QCOMPARE(clipboardText(), QStringLiteral("two"));
        form->Paste2->trigger();
        QCOMPARE(state("redResult").text, QStringLiteral("result one\r\nresult twoR"));
        form->Undo2->trigger();
        QCOMPARE(state("redResult").text, QStringLiteral("result one\r\nresult R"));
        form->SelectAll2->trigger();
        form->Del2->trigger();
        QCOMPARE(state("redResult").text, QString());
        QCOMPARE(clipboardText(), QStringLiteral("two"));
    }
};

QTEST_MAIN(EditingTest)
#include "editing_test.moc"

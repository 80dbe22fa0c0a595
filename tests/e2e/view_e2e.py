# SPDX-License-Identifier: MIT
"""End-to-end tests of the result view in a real X server.

    view_e2e.py PROGRAM [SHOTS_DIR]

Drives the built program as run_e2e.py does (Xvfb with openbox, xdotool, xclip), against a
loopback server of its own that answers with raw code page 932 bytes: typing, Enter,
Backspace and undo after each kind of edit, the bytes Save writes, Japanese pasted from
another X client, selection by mouse and keys across a double-byte character and a lone lead
byte, the clipboard as other programs and the program itself read it, the pop-up menu, a
colour and a font change, and a real input method (ibus with mozc, as an ordinary user).
Screenshots go to SHOTS_DIR. Every wait polls a condition with a time limit.
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_e2e  # noqa: E402
from run_e2e import (  # noqa: E402
    LIMIT, RESULT_VIEW, URL_BOX, Failure, Program, Skipped, check, wait_for)

OWN_TYPE = "application/x-vostrelline-cp932"

# A double-byte character between ASCII, then a lead byte whose next byte (CR) cannot trail it.
UNITS_BODY = b"a\x82\xa0b\x81\r\nnext\r\n"
UNITS_TEXT = "a\u3042b\ufffd\nnext\n"

ANSWERS = {
    b"/edit": b"line1\r\n",
    b"/units": UNITS_BODY,
    b"/duplicates": run_e2e.DUPLICATES_BODY,
    b"/lines": b"line one\r\nline two\r\n",
}


class AnswerServer:
    """Answers each request on 127.0.0.1 with the raw bytes its path names, then closes."""

    def __init__(self):
        self.sock = socket.create_server(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]
        threading.Thread(target=self.serve, daemon=True).start()

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            with conn:
                data = b""
                while b"\r\n\r\n" not in data:
                    chunk = conn.recv(4096)
                    if not chunk:
                        break
                    data += chunk
                path = data.split(b" ")[1] if data.count(b" ") >= 2 else b""
                try:
                    conn.sendall(ANSWERS.get(path, b""))
                except OSError:
                    pass

    def stop(self):
        self.sock.close()


# --- the clipboard, as another X client sees it --------------------------------------------

# What another client puts on the clipboard before the program is asked to copy, so that a
# copy shows as a change.
MARK = b"(nothing copied yet)"


def set_clipboard(x, data, target=None):
    """xclip takes the clipboard and serves `data`, as UTF-8 text or under `target`."""
    args = ["xclip", "-i", "-selection", "clipboard"] + (["-t", target] if target else [])
    # xclip stays behind to serve the data: it must not hold our pipes.
    subprocess.run(args, env=x.env, input=data, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=LIMIT, check=True)


def clipboard_bytes(x, target=None):
    args = ["xclip", "-o", "-selection", "clipboard"] + (["-t", target] if target else [])
    done = subprocess.run(args, env=x.env, capture_output=True, timeout=LIMIT)
    return done.stdout if done.returncode == 0 else None


def copied(app, *keys, act=None, what="the copied text", limit=LIMIT):
    """Presses `keys` (or runs `act`) and returns the clipboard's text once the program has
    put it there."""
    set_clipboard(app.x, MARK)
    wait_for("xclip to hold the clipboard", lambda: clipboard_bytes(app.x) == MARK)
    if act:
        act()
    else:
        app.keys(*keys)

    def changed():
        data = clipboard_bytes(app.x)
        return data if data and data != MARK else None
    return wait_for(what, changed, limit).decode("utf-8")


def expect_copy(app, keys, wanted, what, after_paste=False):
    """`keys` copy `wanted`. Right after a paste the clipboard must stay as it is until the
    program has come to the paste, so the copy is then awaited as the text it should give."""
    if not after_paste:
        text = copied(app, *keys, what=what)
    else:
        app.keys(*keys)
        last = []

        def arrived():
            data = clipboard_bytes(app.x)
            last[:] = [data.decode("utf-8", "replace") if data is not None else None]
            return last[0] == wanted
        try:
            wait_for(what, arrived)
        except Failure:
            pass
        text = last[0]
    check(text == wanted, "%s: the clipboard holds %r, not %r" % (what, text, wanted))


def expect_text(app, wanted, what, after_paste=False):
    """The view's whole text is `wanted` (as plain text); the caret is then at its end."""
    expect_copy(app, ("ctrl+a", "ctrl+c"), wanted, what, after_paste)
    app.keys("ctrl+End")


# --- the program ---------------------------------------------------------------------------


def run_url(app, url, wanted):
    """Executes `url` from the URL box and waits until the view shows `wanted`."""
    app.click(URL_BOX)
    app.keys("ctrl+a")
    app.type(url)
    app.keys("Return")
    wait_for("the title with the URL", lambda: app.title() == url + " - Vostrelline")

    def shown():
        app.click(RESULT_VIEW)
        try:
            return copied(app, "ctrl+a", "ctrl+c", limit=1.0) == wanted
        except Failure:  # nothing to copy yet
            return False
    wait_for("the answer %r in the view" % wanted, shown)
    app.keys("ctrl+End")


def save_as(app, path):
    """File, Save As, the path typed into the dialog; returns the bytes written."""
    app.keys("alt+f")
    app.keys("a")
    app.x.wait_window("名前を付けて保存")
    app.type(path)
    app.keys("Return")
    return saved_bytes(app, path)


def saved_bytes(app, path):
    wait_for("the title with the file", lambda: app.title() == path + " - Vostrelline")
    wait_for("the save dialog to close",
             lambda: "名前を付けて保存" not in app.x.window_names().values())
    with open(path, "rb") as f:
        return f.read()


def expect_saved(app, path, wanted, what):
    content = save_as(app, path)
    check(content == wanted, "%s: saved %r, not %r" % (what, content, wanted))


def shot(x, name, wid="root"):
    x.screenshot(x.shots and os.path.join(x.shots, name), wid)


# Where the result view's text starts, in client-area points at the design size: the view at
# (8, 80), its one-pixel frame and the four-pixel margin inside it. Its fixed-pitch gothic of
# 12 pixels is 6 pixels wide for a single byte, 12 for a double-byte character and for the box
# a lone lead byte shows as, and about 13 high.
TEXT_LEFT, TEXT_TOP = 8 + 1 + 4, 80 + 1 + 4
NARROW, WIDE, LINE = 6, 12, 13


def text_point(column_pixels, line):
    """The client-area point `column_pixels` right of the text's left edge, in the middle of
    `line` (0 = first)."""
    return TEXT_LEFT + column_pixels, TEXT_TOP + line * LINE + LINE // 2


def drag(app, start, end):
    """A press at `start`, moves to `end`, a release: a selection by mouse."""
    x0, y0 = app.at(*start)
    x1, y1 = app.at(*end)
    mid = ((x0 + x1) // 2, (y0 + y1) // 2)
    app.x.run("xdotool", "mousemove", "--window", app.window, str(x0), str(y0),
              "mousedown", "1",
              "mousemove", "--window", app.window, str(mid[0]), str(mid[1]),
              "mousemove", "--window", app.window, str(x1), str(y1),
              "mouseup", "1")


def shift_click(app, point):
    x, y = app.at(*point)
    app.x.run("xdotool", "mousemove", "--window", app.window, str(x), str(y),
              "keydown", "shift", "click", "1", "keyup", "shift")


# --- a real input method ----------------------------------------------------------------

IME_USER = "vostrelline-e2e"
MOZC = "/usr/lib/ibus-mozc/ibus-engine-mozc"

# Runs on a private session bus as the user of the input method: ibus first, as the program
# looks for it only when it starts; then the program; then mozc as the engine, which ibus
# takes only once an input context exists. The test ends whatever is left.
IBUS_START = """
ibus-daemon --panel=disable --replace >"$HOME/ibus.log" 2>&1 &
until ibus list-engine >/dev/null 2>&1; do sleep 0.05; done
"$1" &
program=$!
until ibus engine mozc-jp >/dev/null 2>&1; [ "$(ibus engine 2>/dev/null)" = mozc-jp ]; do
    sleep 0.05
done
: >"$HOME/engine-set"
wait $program
"""

# mozc starts in direct input unless told otherwise.
MOZC_CONFIG = """engines {
  name: "mozc-jp"
  longname: "Mozc"
  layout: "default"
  layout_variant: ""
  layout_option: ""
  rank: 80
}
active_on_launch: True
"""


def input_method_user():
    """Who runs the program with the input method: mozc refuses root, so root hands over to
    an ordinary user of the tests' own, made when missing; anyone else runs it as themselves."""
    for needed in ("ibus-daemon", "ibus", "dbus-run-session"):
        if not shutil.which(needed):
            raise Skipped("%s is not installed (scripts/setup.sh installs it)" % needed)
    if not os.path.exists(MOZC):
        raise Skipped("ibus-mozc is not installed (scripts/setup.sh installs it)")
    if os.geteuid() != 0:
        return None
    if subprocess.run(["id", "-u", IME_USER], capture_output=True).returncode != 0:
        made = subprocess.run(["useradd", "--system", "--no-create-home",
                               "--shell", "/usr/sbin/nologin", IME_USER],
                              capture_output=True, text=True)
        if made.returncode != 0:
            raise Skipped("no user %s to run mozc: %s" % (IME_USER, made.stderr.strip()))
    return IME_USER


def processes_of(user):
    out = subprocess.run(["ps", "-u", user, "-o", "pid="], capture_output=True, text=True)
    return {int(pid) for pid in out.stdout.split()}


class InputMethodProgram(Program):
    """The program with ibus and mozc as its input method, in `home`, run by `user` (None:
    this user) on a session bus of its own. The X server takes local clients of any user."""

    def __init__(self, x, binary, home, user):
        self.x = x
        self.user = user
        self.dir = home
        self.path = os.path.join(home, "vostrelline")
        self.opened = os.path.join(home, "opened.txt")
        self.menu = None
        self.scale = 1
        shutil.copy(binary, self.path)
        open(self.path + ".ini", "wb").close()
        os.makedirs(os.path.join(home, "config", "mozc"))
        with open(os.path.join(home, "config", "mozc", "ibus_config.textproto"), "w") as f:
            f.write(MOZC_CONFIG)
        script = os.path.join(home, "start.sh")
        with open(script, "w") as f:
            f.write(IBUS_START)
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
        env = {"HOME": home, "DISPLAY": x.env["DISPLAY"], "PATH": os.environ["PATH"],
               "LANG": "C.UTF-8", "XDG_CONFIG_HOME": os.path.join(home, "config"),
               "XDG_CACHE_HOME": os.path.join(home, "cache"), "XDG_RUNTIME_DIR": runtime,
               "QT_QPA_PLATFORM": "xcb", "QT_IM_MODULE": "ibus"}
        command = ["dbus-run-session", "--", "sh", script, self.path]
        self.before = set()
        if user:
            subprocess.run(["chown", "-R", "%s:" % user, home], check=True)
            command = (["runuser", "-u", user, "--", "env", "-i"] +
                       ["%s=%s" % pair for pair in env.items()] + command)
            self.before = processes_of(user)
        with open(os.path.join(home, "session.log"), "wb") as log:
            self.process = subprocess.Popen(command, env=env, cwd=home, start_new_session=True,
                                            stdout=log, stderr=log)
        self.window = x.wait_window("Vostrelline")

    def kill(self):
        if self.process.poll() is None:
            self.x.screenshot(self.x.shots and
                              os.path.join(self.x.shots, "FAIL-%s.png" % self.x.scenario))
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        # mozc's server leaves the session; the user is the tests' own, so what it still
        # runs was started here.
        if self.user:
            for pid in processes_of(self.user) - self.before:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass


# --- scenarios -----------------------------------------------------------------------------


def edits_undo_and_save(x, binary, work, server, **_):
    """Typing, Enter, Backspace, paste, cut and Delete from the Edit menu each change the
    answer and are each undone by Ctrl+Z (or the Edit menu's Undo); Save As and Save write the
    text with CR LF breaks, byte for byte."""
    app = Program(x, binary, work, "")
    try:
        app.measure_menu()
        run_url(app, server.url("/edit"), "line1\n")
        app.click(RESULT_VIEW)
        app.keys("ctrl+End")
        steps = (
            ("typing", lambda: app.type("abc"), "line1\nabc"),
            ("Enter", lambda: app.keys("Return"), "line1\nabc\n"),
            ("more typing", lambda: app.type("xyz"), "line1\nabc\nxyz"),
            ("Backspace", lambda: app.keys("BackSpace", "BackSpace"), "line1\nabc\nx"),
            ("paste", lambda: paste(app, b"+pasted"), "line1\nabc\nx+pasted"),
            ("cut", lambda: cut(app, 3, "ted"), "line1\nabc\nx+pas"),
            ("Delete from the Edit menu", lambda: app.keys("shift+Left", "alt+e", "d"),
             "line1\nabc\nx+pa"),
        )
        before = "line1\n"
        for edit, act, after in steps:
            pasting = edit == "paste"
            act()
            expect_text(app, after, "after " + edit, pasting)
            app.keys("ctrl+z")
            expect_text(app, before, "after undoing " + edit)
            act()
            expect_text(app, after, "after %s again" % edit, pasting)
            before = after
        app.type("zz")
        app.keys("alt+e", "u")  # the Edit menu reaches the same undo
        expect_text(app, before, "after undoing typing from the Edit menu")
        shot(x, "edited.png", app.window)

        path = os.path.join(app.dir, "edited.txt")
        expect_saved(app, path, b"line1\r\nabc\r\nx+pa", "Save As")
        app.keys("ctrl+End", "Return")
        app.type("end")
        app.keys("alt+f", "s")
        wait_for("Save to write the file", lambda: read(path) == b"line1\r\nabc\r\nx+pa\r\nend")
        app.close()
    finally:
        app.kill()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def paste(app, data):
    set_clipboard(app.x, data)
    wait_for("xclip to hold the clipboard", lambda: clipboard_bytes(app.x) == data)
    app.keys("ctrl+v")


def cut(app, characters, wanted):
    expect_copy(app, ("shift+Left",) * characters + ("ctrl+x",), wanted, "Ctrl+X")


def clipboard_with_other_programs(x, binary, work, server, **_):
    """Japanese from another X client pastes as its code page 932 bytes; the duplicate-coded
    pairs copied from the view reach xclip as plain characters without marks, and come back
    exactly, by the program's own type, whether pasted within the program or from xclip."""
    app = Program(x, binary, work, "")
    try:
        app.measure_menu()
        app.click(RESULT_VIEW)
        paste(app, "日本語".encode())
        path = os.path.join(app.dir, "japanese.txt")
        expect_saved(app, path, b"\x93\xfa\x96\x7b\x8c\xea", "pasted Japanese")
        app.keys("BackSpace")
        app.type("!")
        app.keys("alt+f", "s")
        wait_for("Save after Backspace and typing",
                 lambda: read(path) == b"\x93\xfa\x96\x7b!")

        body = run_e2e.DUPLICATES_BODY
        run_url(app, server.url("/duplicates"), run_e2e.DUPLICATES_TEXT)
        text = copied(app, "ctrl+a", "ctrl+c")
        marks = [c for c in text if 0xFE00 <= ord(c) <= 0xFE0F or 0xE000 <= ord(c) <= 0xF8FF]
        check(not marks, "marks or private-use characters copied: %r" % text)
        check(text == run_e2e.DUPLICATES_TEXT, "copied %r" % text)
        targets = clipboard_bytes(x, "TARGETS").decode().split()
        check(OWN_TYPE in targets, "the clipboard offers %r" % targets)
        raw = clipboard_bytes(x, OWN_TYPE)
        check(raw == body, "the program's own type holds %r" % raw)

        app.keys("ctrl+End", "ctrl+v")  # the program's own copy
        expect_text(app, run_e2e.DUPLICATES_TEXT * 2, "pasted within the program", True)
        # A second instance of the program takes the same bytes through the X server.
        other = Program(x, binary, work, "")
        try:
            other.measure_menu()
            other.click(RESULT_VIEW)
            other.keys("ctrl+v")
            expect_saved(other, os.path.join(other.dir, "duplicates.txt"), body * 2,
                         "duplicates pasted into another instance")
            other.close()
        finally:
            other.kill()

        # Plain text from another program is encoded as Windows encodes it.
        app.activate()
        paste(app, run_e2e.DUPLICATES_TEXT.encode())
        windows = b"\xfa\x5c\x8a\xbf\x87\x54\x8e\x9a\x81\xe0\x82\xa0_end\r\n"
        expect_saved(app, os.path.join(app.dir, "duplicates.txt"), body * 2 + windows,
                     "duplicates and their text pasted")
        shot(x, "duplicates-pasted.png", app.window)
        app.close()
    finally:
        app.kill()


def popup_menu_and_appearance(x, binary, work, server, **_):
    """A right-click on the view opens its pop-up menu where the mouse is, with the focus
    moved there from the URL box; its items act on the view. A colour and a font chosen from
    the Option menu repaint the view at once."""
    app = Program(x, binary, work, "")
    try:
        app.measure_menu()
        lines = "line one\nline two\n"
        run_url(app, server.url("/lines"), lines)
        app.click(URL_BOX)
        popup(app, "a", "popup-menu.png")
        check(copied(app, act=lambda: popup(app, "c")) == lines,
              "the pop-up's Select All and Copy did not copy the view's text")
        app.keys("ctrl+Home", "shift+End")
        check(copied(app, act=lambda: popup(app, "t")) == "line one", "the pop-up's Cut")
        expect_text(app, "\nline two\n", "after the pop-up's Cut")
        popup(app, "u")
        expect_text(app, lines, "after the pop-up's Undo")
        popup(app, "p")  # what the check above copied
        expect_text(app, lines * 2, "after the pop-up's Paste", after_paste=True)
        app.keys("ctrl+Home", "shift+End")
        popup(app, "d")
        expect_text(app, "\nline two\n" + lines, "after the pop-up's Delete")

        app.click(URL_BOX)  # no caret in the pictures
        blank = (300, 170)  # below the text, inside the view
        text_height = text_box(app, "before-font.png")[1]
        app.keys("alt+o")
        app.keys("c")
        x.wait_window("色を選択")
        app.keys("alt+h", "ctrl+a")
        app.type("#ffe0a0")
        app.keys("Return")
        wait_for("the view painted in the chosen colour",
                 lambda: pixel(app, "colour.png", blank) == "FFE0A0")
        app.keys("alt+o")
        app.keys("f")
        x.wait_window("フォントの選択")
        app.keys("alt+s", "ctrl+a")
        app.type("20")
        app.keys("Return")
        wait_for("the view painted in the larger font",
                 lambda: text_box(app, "font.png")[1] >= 1.8 * text_height)
        check(pixel(app, "font.png", blank) == "FFE0A0", "the font change lost the colour")
        app.close()
    finally:
        app.kill()


def popup(app, key, picture=None):
    """Right-click on the view's second line, then the item with the access key `key`."""
    def windows():
        found = app.x.run("xdotool", "search", "--onlyvisible", "--class", "vostrelline")
        return set(found.split())
    point = text_point(5 * NARROW, 1)
    inside_left, inside_top, _, _ = app.inside()
    mouse = app.at(*point)
    mouse = inside_left + mouse[0], inside_top + mouse[1]
    before = windows()
    app.click(point, button=3)

    def menu_at_mouse():
        for wid in windows() - before:
            where = app.x.run("xdotool", "getwindowgeometry", wid)
            found = re.search(r"Position: (-?\d+),(-?\d+)", where)
            if found and all(abs(int(at) - wanted) <= 2
                             for at, wanted in zip(found.groups(), mouse)):
                return wid
        return None
    menu = wait_for("the pop-up menu at the mouse, %d,%d" % mouse, menu_at_mouse)
    if picture:
        shot(app.x, picture)
    app.keys(key)
    wait_for("the pop-up menu to close", lambda: menu not in windows())


def picture(app, name):
    path = os.path.join(app.x.shots or app.dir, name)
    app.x.screenshot(path, app.window)
    return path


def pixel(app, name, point):
    """The colour (RRGGBB) of a client-area point of the window as it shows now."""
    x, y = app.at(*point)
    out = subprocess.run(["convert", picture(app, name), "-crop", "1x1+%d+%d" % (x, y), "txt:-"],
                         capture_output=True, text=True, timeout=LIMIT).stdout
    return re.search(r"#([0-9A-F]{6})", out).group(1)


def text_box(app, name):
    """Width and height of what the view's text area shows on its background."""
    x, y = app.at(TEXT_LEFT - 4, TEXT_TOP - 4)
    out = subprocess.run(["convert", picture(app, name), "-crop", "390x115+%d+%d" % (x, y),
                          "+repage", "-trim", "info:"],
                         capture_output=True, text=True, timeout=LIMIT).stdout
    return tuple(map(int, re.search(r" (\d+)x(\d+) ", out).groups()))


def input_method_commits_japanese(x, binary, work, server, **_):
    """Through ibus with mozc, "nihongo" shows as a preedit in the view, Space converts it and
    Enter commits 日本語 alone, which Save writes as its code page 932 bytes."""
    user = input_method_user()
    home = tempfile.mkdtemp(prefix="vostrelline-ime-")
    app = InputMethodProgram(x, binary, home, user)
    try:
        app.measure_menu()
        wait_for("mozc to be the input method",
                 lambda: os.path.exists(os.path.join(home, "engine-set")))
        app.click(RESULT_VIEW)
        app.type("nihongo")
        # Four kana of the preedit, then three kanji of its conversion.
        wait_for("the preedit にほんご", lambda: text_box(app, "ime-preedit.png")[0] >= 4 * WIDE)
        app.keys("space")
        wait_for("the conversion 日本語",
                 lambda: 3 * WIDE <= text_box(app, "ime-conversion.png")[0] < 4 * WIDE)
        app.keys("Return")
        expect_text(app, "日本語", "the committed text")
        shot(x, "ime-committed.png", app.window)
        # Typed into the dialog the path would become kana: it is pasted.
        path = os.path.join(home, "ime.txt")
        set_clipboard(x, path.encode())
        app.keys("alt+f")
        app.keys("a")
        x.wait_window("名前を付けて保存")
        app.keys("ctrl+v", "Return")
        content = saved_bytes(app, path)
        check(content == b"\x93\xfa\x96\x7b\x8c\xea", "saved %r" % content)
        app.close()
    finally:
        app.kill()
        shutil.rmtree(home, ignore_errors=True)


def selection_by_mouse_and_keys(x, binary, work, server, **_):
    """Selections never split a double-byte character and take a lone lead byte as one unit;
    what they copy reaches another X client as plain Unicode (U+FFFD for the lone byte) and
    as the exact bytes under the program's own type."""
    app = Program(x, binary, work, "")
    try:
        app.measure_menu()
        run_url(app, server.url("/units"), UNITS_TEXT)
        app.keys("ctrl+Home")
        for keys, wanted in ((("shift+Right",) * 2, "a\u3042"),
                             (("shift+Right",) * 2, "a\u3042b\ufffd"),
                             (("Home", "Right", "shift+Right"), "\u3042"),
                             (("End", "shift+Left"), "\ufffd"),
                             (("shift+Left",) * 2, "\u3042b\ufffd")):
            expect_copy(app, keys + ("ctrl+c",), wanted, "after %s" % " ".join(keys))
        targets = clipboard_bytes(x, "TARGETS").decode().split()
        check(OWN_TYPE in targets, "the clipboard offers %r" % targets)
        raw = clipboard_bytes(x, OWN_TYPE)
        check(raw == b"\x82\xa0b\x81", "the program's own type holds %r" % raw)

        end = NARROW + WIDE + NARROW + WIDE
        for start, stop, wanted in (
                ((NARROW, 0), (NARROW + WIDE + NARROW, 0), "\u3042b"),
                ((-3, 0), (200, 0), "a\u3042b\ufffd"),
                # Presses inside the double-byte character land on its nearer edge.
                ((NARROW + WIDE // 2 - 2, 0), (2 * NARROW, 1), "\u3042b\ufffd\nne"),
                ((end, 0), (NARROW + WIDE // 2 + 2, 0), "b\ufffd")):
            app.keys("ctrl+End")  # a press on a selection would drag it away instead
            drag(app, text_point(*start), text_point(*stop))
            expect_copy(app, ("ctrl+c",), wanted, "a drag from %r to %r" % (start, stop))
        shot(x, "mouse-selection.png", app.window)

        app.click(text_point(NARROW, 0))
        shift_click(app, text_point(end, 0))
        expect_copy(app, ("ctrl+c",), "\u3042b\ufffd", "a click, then a Shift+click")
        app.click(text_point(2 * NARROW, 1), times=2)
        expect_copy(app, ("ctrl+c",), "next", "a double click on a word")
        app.close()
    finally:
        app.kill()


SCENARIOS = [
    edits_undo_and_save,
    clipboard_with_other_programs,
    popup_menu_and_appearance,
    input_method_commits_japanese,
    selection_by_mouse_and_keys,
]


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) == 3 else None
    if shots:
        shutil.rmtree(shots, ignore_errors=True)
        os.makedirs(shots)
    work = tempfile.mkdtemp(prefix="vostrelline-view-e2e-")
    x = None
    try:
        x = run_e2e.XSession(work, shots)
        return run_e2e.run_scenarios(x, SCENARIOS, AnswerServer, (x, binary, work))
    finally:
        if x:
            x.stop()
        shutil.rmtree(work, ignore_errors=True)

if __name__ == "__main__":
    sys.exit(main())

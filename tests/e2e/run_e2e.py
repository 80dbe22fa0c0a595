#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End-to-end tests of Vostrelline in a real X server.

    run_e2e.py PROGRAM [SHOTS_DIR]

Starts Xvfb (on a display number it picks itself) with openbox, runs PROGRAM from a private
copy beside its own settings file, and drives it with xdotool as a user would: typing, Enter,
real clicks and double clicks, menus by their access keys, the file and font dialogs, and the
clipboard through xclip. The answers come from a loopback server of this script and from the
real nginx and tinyproxy (ports from VOSTRELLINE_NGINX_PORT and VOSTRELLINE_PROXY_PORT, as
CTest's real_servers fixture sets them; started here when unset). Screenshots go to SHOTS_DIR.
Every wait polls a condition with a time limit; nothing sleeps a fixed time.

Also: a dark desktop theme (qt6ct) and the scale factors 1, 1.5 and 2, checked on the
screenshots; the keyboard's way into the answer view (F6); the accessibility tree as a screen
reader reads it (AT-SPI on a private D-Bus session bus); and a smoke run on Wayland (weston with
its X11 backend inside the same Xvfb, the program on QT_QPA_PLATFORM=wayland, its clipboard read
with wl-paste).
"""

import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

LIMIT = 15.0  # seconds for any one condition
HERE = os.path.dirname(os.path.abspath(__file__))
SERVERS = os.path.join(HERE, "..", "servers")
WWW = os.path.join(HERE, "..", "data", "www")
SCREEN = (1024, 768)


class Failure(Exception):
    pass


def wait_for(what, probe, limit=LIMIT):
    deadline = time.monotonic() + limit
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


def check(condition, what):
    if not condition:
        raise Failure(what)


# --- loopback server ---------------------------------------------------------------------

# Code page 932 pairs that Windows shows as characters it would itself write as other pairs
# (ED 40, FA 4A, 87 90), between ordinary kanji and kana.
DUPLICATES_BODY = b"\xed\x40\x8a\xbf\xfa\x4a\x8e\x9a\x87\x90\x82\xa0_end\r\n"
DUPLICATES_TEXT = "纊漢Ⅰ字≒あ_end\n"
SLOW_BODY = b"slow answer, complete\r\n"


class LoopbackServer:
    """Answers each request on 127.0.0.1 by its path; records what each client sent."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(8)
        self.port = self.sock.getsockname()[1]
        self.requests = []
        self.answered = 0
        self.lock = threading.Lock()
        self.stopping = False
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while not self.stopping:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self.answer, args=(conn,), daemon=True).start()

    def answer(self, conn):
        with conn:
            data = b""
            while b"\r\n\r\n" not in data:
                chunk = conn.recv(4096)
                if not chunk:
                    break
                data += chunk
            with self.lock:
                self.requests.append(data)
            path = data.split(b" ")[1] if data.count(b" ") >= 2 else b""
            if path == b"/slow":
                time.sleep(1.5)
                body = SLOW_BODY
            else:
                body = DUPLICATES_BODY
            head = b"HTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=Shift_JIS\r\n\r\n"
            try:
                conn.sendall(head + body)
            except OSError:
                return
            with self.lock:
                self.answered += 1

    def stop(self):
        self.stopping = True
        self.sock.close()


# --- X session -----------------------------------------------------------------------------


def end_process(process):
    """Asks a process to end, and kills it when it does not within LIMIT."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class XSession:
    """Xvfb with openbox, on a display number Xvfb chooses."""

    def __init__(self, home, shots):
        self.shots = shots
        self.scenario = ""
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN,
             "-noreset", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + LIMIT
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(deadline - time.monotonic(), 0))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                raise Failure("Xvfb did not report its display")
            number += chunk
        os.close(read_end)
        self.env = dict(os.environ, DISPLAY=":" + number.decode().strip(), HOME=home,
                        XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_CACHE_HOME=os.path.join(home, "cache"),
                        XDG_RUNTIME_DIR=home)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        wait_for("the window manager", lambda: "window id" in self.run("xprop", "-root",
                                                                          "_NET_SUPPORTING_WM_CHECK"))

    def run(self, *args, data=None):
        done = subprocess.run(args, env=self.env, input=data, capture_output=True, timeout=LIMIT)
        return done.stdout.decode("utf-8", "replace")

    def clipboard(self):
        done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                              capture_output=True, timeout=LIMIT)
        return done.stdout.decode("utf-8", "replace") if done.returncode == 0 else None

    def window_names(self):
        names = {}
        for wid in self.run("xdotool", "search", "--onlyvisible", "--name", ".").split():
            names[wid] = self.run("xdotool", "getwindowname", wid).strip()
        return names

    def wait_window(self, title):
        def found():
            for wid, name in self.window_names().items():
                if name == title:
                    return wid
            return None
        return wait_for("a window titled %r" % title, found)

    def screenshot(self, path, wid="root"):
        if path:
            self.run("import", "-window", wid, path)

    def stop(self):
        for process in (self.wm, self.xvfb):
            end_process(process)


# --- pictures ------------------------------------------------------------------------------


class Picture:
    """A screenshot's pixels, read through ImageMagick as a plain PPM."""

    def __init__(self, path):
        data = subprocess.run(["convert", path, "ppm:-"], capture_output=True, check=True,
                              timeout=LIMIT).stdout
        fields = data.split(maxsplit=4)
        check(fields[0] == b"P6" and fields[3] == b"255", "not an 8-bit PPM: %r" % fields[:4])
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = fields[4][:self.width * self.height * 3]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])


def luminance(rgb):
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def text_contrast(picture, area, background_at):
    """How far the text in `area` (x, y, width, height) stands out from the background at
    `background_at`: the most any of its pixels differs, 1 to 21."""
    background = picture.pixel(*background_at)
    x0, y0, width, height = area
    return max(contrast(picture.pixel(x, y), background)
               for y in range(y0, y0 + height) for x in range(x0, x0 + width))


def has_vertical_line(picture, columns, rows):
    """Whether some column in `columns` differs from the pixel right of it along all `rows`:
    a frame's edge drawn there."""
    return any(all(contrast(picture.pixel(x, y), picture.pixel(x + 1, y)) > 1.2 for y in rows)
               for x in columns)


# A dark desktop theme as qt6ct gives it: the colours of a common dark scheme.
DARK_SCHEME = """[ColorScheme]
active_colors={0}
inactive_colors={0}
disabled_colors={1}
"""
DARK_COLOURS = ["#fffcfcfc", "#ff31363b", "#ff474d54", "#ff3b4045", "#ff1b1e20", "#ff25292d",
                "#fffcfcfc", "#ffffffff", "#fffcfcfc", "#ff1b1e20", "#ff2a2e32", "#ff0a0b0c",
                "#ff3daee9", "#fffcfcfc", "#ff1d99f3", "#ff9b59b6", "#ff232629", "#ff000000",
                "#ff31363b", "#fffcfcfc", "#ffa1a9b1"]
DARK_DISABLED = list(DARK_COLOURS)
DARK_DISABLED[0] = DARK_DISABLED[6] = DARK_DISABLED[8] = "#ff6e7173"


def dark_theme(home):
    """Environment that gives the program the dark theme through the qt6ct platform theme."""
    config = os.path.join(home, "dark-config")
    os.makedirs(os.path.join(config, "qt6ct"), exist_ok=True)
    scheme = os.path.join(config, "qt6ct", "dark.conf")
    with open(scheme, "w") as f:
        f.write(DARK_SCHEME.format(", ".join(DARK_COLOURS), ", ".join(DARK_DISABLED)))
    with open(os.path.join(config, "qt6ct", "qt6ct.conf"), "w") as f:
        f.write("[Appearance]\ncolor_scheme_path=%s\ncustom_palette=true\nstyle=Fusion\n" % scheme)
    return {"QT_QPA_PLATFORMTHEME": "qt6ct", "XDG_CONFIG_HOME": config}



# --- the program ---------------------------------------------------------------------------


class Program:
    """One run of the program from its own directory, with its own settings file."""

    def __init__(self, x, binary, work, settings, env=None, scale=1):
        self.x = x
        self.scale = scale
        self.dir = tempfile.mkdtemp(dir=work)
        self.path = os.path.join(self.dir, "vostrelline")
        shutil.copy(binary, self.path)
        with open(self.path + ".ini", "wb") as ini:
            ini.write(settings.encode())
        # The desktop's opener, replaced by one that only notes what it was handed.
        bindir = os.path.join(self.dir, "bin")
        os.mkdir(bindir)
        self.opened = os.path.join(self.dir, "opened.txt")
        with open(os.path.join(bindir, "xdg-open"), "w") as opener:
            opener.write('#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' % self.opened)
        os.chmod(os.path.join(bindir, "xdg-open"), 0o755)
        env = dict(x.env, QT_QPA_PLATFORM="xcb", PATH=bindir + os.pathsep + x.env["PATH"],
                   QT_SCALE_FACTOR=str(scale), **(env or {}))
        self.process = subprocess.Popen([self.path], env=env, cwd=self.dir,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.window = x.wait_window("Vostrelline")
        self.menu = None

    # Geometry of the inside (below the caption) and of the whole window with its frame.
    def inside(self):
        info = self.x.run("xwininfo", "-id", self.window)
        value = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
                value("Width"), value("Height"))

    def whole_size(self):
        extents = self.x.run("xprop", "-id", self.window, "_NET_FRAME_EXTENTS")
        left, right, top, bottom = map(int, re.findall(r"\d+", extents.split("=")[1]))
        _, _, width, height = self.inside()
        return width + left + right, height + top + bottom

    def title(self):
        return self.x.run("xdotool", "getwindowname", self.window).strip()

    # Points in the client area (below the menu bar), as the form gives its controls, in the
    # screen's pixels.
    def at(self, x, y):
        check(self.menu is not None, "menu bar height not measured")
        return round(x * self.scale), round(y * self.scale) + self.menu

    def measure_menu(self):
        """At the design size the client area is 242 high: the rest is the menu bar."""
        _, _, width, height = self.inside()
        check(width == round(512 * self.scale),
              "client width %d, not 512 at scale %s" % (width, self.scale))
        self.menu = height - round(242 * self.scale)
        check(10 * self.scale < self.menu < 40 * self.scale, "menu bar of %d pixels" % self.menu)

    def area(self, left, top, width, height):
        """A client-area rectangle of the form, in the screen's pixels of the window."""
        x, y = self.at(left, top)
        return x, y, round(width * self.scale), round(height * self.scale)

    def click(self, point, times=1, button=1):
        x, y = self.at(*point)
        self.x.run("xdotool", "mousemove", "--window", self.window, str(x), str(y))
        self.x.run("xdotool", "click", "--repeat", str(times), "--delay", "60", str(button))

    def activate(self):
        self.x.run("xdotool", "windowactivate", "--sync", self.window)

    def keys(self, *keys):
        self.x.run("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text):
        self.x.run("xdotool", "type", "--delay", "15", text)

    def result_text(self, wanted, what):
        """The result view's text through select-all, copy and the clipboard."""
        def copied():
            self.click(URL_BOX)  # away and back, so the selection is new each time
            self.click(RESULT_VIEW)
            self.keys("ctrl+a", "ctrl+c")
            text = self.x.clipboard()
            return text if text is not None and wanted(text) else None
        return wait_for(what, copied)

    def opened_texts(self):
        try:
            with open(self.opened) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def close(self):
        self.activate()
        self.keys("alt+f")
        self.keys("x")
        try:
            code = self.process.wait(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Failure("the program did not end on File, Exit")
        check(code == 0, "exit code %d" % code)

    def kill(self):
        if self.process.poll() is None:
            # Still running means the scenario failed: keep what the screen showed.
            self.x.screenshot(self.x.shots and os.path.join(self.x.shots, "FAIL-%s.png" % self.x.scenario))
            self.process.kill()
            self.process.wait()


# Client-area points of the design layout (client width 512).
URL_BOX = (108, 18)
SERVER_LABEL = (20, 46)
ICON = (8 + 379 + 18, 36 + 18)
RESULT_VIEW = (108, 150)
# Where the URL box, the server line and the request line show the start of their text, and a
# point of each with no text: (x, y, width, height) and (x, y) in the client area.
TEXT_LINES = (("URL box", (11, 11, 150, 15), (8 + 360, 18)),
              ("server line", (56, 40, 110, 13), (56 + 300, 46)),
              ("request line", (56, 56, 110, 13), (56 + 300, 62)))
# The version group's frame, the lowest right-hand corner of the button panel: its right edge
# runs down client column 8 + 415 + 8 + 72 = 503.
PANEL_RIGHT_EDGE = (499, 506)
PANEL_EDGE_ROWS = (165, 205)


# --- scenarios -----------------------------------------------------------------------------


def typed_url_runs_and_answer_round_trips(x, binary, work, shots, server, **_):
    """Typing is not completed from history, the first Enter executes, the answer's code page
    932 duplicates reach the clipboard as their characters and Save As writes the same bytes;
    the dialogs speak Japanese and the font dialog starts on the form's font."""
    url = "http://127.0.0.1:%d/a_b" % server.port
    app = Program(x, binary, work,
                  "url=http://127.0.0.1:%d/a_bcd\nheader=X-E2E: yes\n" % server.port)
    try:
        app.measure_menu()
        app.click(URL_BOX)
        app.type(url)
        app.keys("Return")
        wait_for("the request", lambda: server.requests)
        check(server.requests == [b"HEAD /a_b HTTP/1.0\r\nX-E2E: yes\r\n\r\n"],
              "requests: %r" % server.requests)
        wait_for("the title with the URL", lambda: app.title() == url + " - Vostrelline")
        strip = lambda text: re.sub("[\ufe00-\ufe0f]", "", text).replace("\r\n", "\n")
        text = app.result_text(lambda t: t.endswith("_end\n") or t.endswith("_end"), "the answer")
        check(strip(text).endswith(DUPLICATES_TEXT.rstrip("\n")) or
              strip(text).endswith(DUPLICATES_TEXT),
              "clipboard holds %r" % text[-40:])
        x.screenshot(shots and os.path.join(shots, "answer.png"), app.window)

        saved = os.path.join(app.dir, "saved answer.txt")
        app.keys("alt+f")
        app.keys("a")
        dialog = x.wait_window("名前を付けて保存")
        x.screenshot(shots and os.path.join(shots, "save-as.png"), dialog)
        app.type(saved)
        app.keys("Return")
        wait_for("the saved file", lambda: os.path.exists(saved) and os.path.getsize(saved))
        wait_for("the title with the file", lambda: app.title() == saved + " - Vostrelline")
        with open(saved, "rb") as f:
            content = f.read()
        answer = (b"HTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=Shift_JIS\r\n\r\n" +
                  DUPLICATES_BODY)
        check(content in (answer, answer.rstrip(b"\r\n")), "saved bytes %r" % content[-24:])

        app.keys("alt+f")
        app.keys("o")
        x.wait_window("開く")
        app.keys("Escape")
        wait_for("the open dialog to close", lambda: "開く" not in x.window_names().values())

        app.keys("alt+o")
        app.keys("f")
        dialog = x.wait_window("フォントの選択")
        x.screenshot(shots and os.path.join(shots, "font-dialog.png"), dialog)
        app.keys("ctrl+a", "ctrl+c")
        family = wait_for("the font family", x.clipboard)
        check(family.startswith("IPAGothic") or family.startswith("IPAゴシック"),
              "the font dialog starts on %r" % family)
        app.keys("alt+s", "ctrl+a", "ctrl+c")
        wait_for("the font size 9", lambda: x.clipboard() == "9")
        app.keys("Return")
        wait_for("the font dialog to close",
                 lambda: "フォントの選択" not in x.window_names().values())

        app.keys("alt+o")
        app.keys("c")
        x.wait_window("色を選択")
        app.keys("Escape")
        wait_for("the colour dialog to close", lambda: "色を選択" not in x.window_names().values())

        app.click(URL_BOX, button=3)
        time.sleep(0.3)  # only for the picture: the menu has no name to wait for
        x.screenshot(shots and os.path.join(shots, "url-context-menu.png"))
        app.keys("Escape")
        app.close()
    finally:
        app.kill()


def window_size_from_settings(x, binary, work, shots, **_):
    """width and height give the whole window, at start as after New, within the screen."""
    for settings, wanted in (("width=640\nheight=400\n", (640, 400)),
                             ("width=2147483647\nheight=2147483647\n", SCREEN)):
        app = Program(x, binary, work, settings)
        try:
            wait_for("the size %dx%d at start" % wanted, lambda: app.whole_size() == wanted)
            x.screenshot(shots and os.path.join(shots, "size-%dx%d.png" % wanted))
            app.activate()
            app.keys("alt+f")
            app.keys("n")
            wait_for("the title after New", lambda: app.title() == "Vostrelline")
            # New lays the window out at once; a second look would catch a late change.
            for _ in range(2):
                size = app.whole_size()
                check(size == wanted, "after New the window is %dx%d" % size)
            app.close()
        finally:
            app.kill()


def clicks_count_as_the_platform_counts(x, binary, work, shots, server, nginx, proxy,
                                         state, **_):
    """A real double click on the icon starts one run that the click's echo does not cancel,
    and hands the URL to the desktop once; a double click on サーバ opens the proxy field once,
    so a request then goes through tinyproxy to nginx."""
    app = Program(x, binary, work, "")
    try:
        app.measure_menu()
        app.click(URL_BOX)
        app.type("127.0.0.1:%d/slow" % server.port)
        app.click(ICON, times=2)
        wait_for("the desktop opener", app.opened_texts)
        text = app.result_text(lambda t: "slow answer, complete" in t, "the whole slow answer")
        check(len(server.requests) == 1 and server.requests[0].startswith(b"HEAD /slow "),
              "requests: %r" % server.requests)
        check(app.opened_texts() == ["http://127.0.0.1:%d/slow" % server.port],
              "handed to the desktop: %r" % app.opened_texts())

        app.click(URL_BOX)
        app.keys("End", "shift+Home")
        app.type("http://127.0.0.1:%d/index.html" % nginx)
        app.click(SERVER_LABEL, times=2)
        app.type("127.0.0.1:%d" % proxy)
        x.screenshot(shots and os.path.join(shots, "proxy-field.png"), app.window)
        app.keys("Return")
        text = app.result_text(lambda t: "Server: nginx" in t or "tinyproxy" in t,
                               "the answer through the proxy")
        check(re.match(r"HTTP/1\.\d 200 ", text) and "Server: nginx" in text and
              "Via: " in text and "tinyproxy" in text, "answer: %r" % text[:200])
        log = os.path.join(state, "nginx-access.log")
        lines = open(log).read().splitlines() if os.path.exists(log) else []
        check(any('"HEAD /index.html HTTP/1.0" 200' in line and "tinyproxy" in line
                  for line in lines),
              "nginx saw: %r" % lines[-3:])
        x.screenshot(shots and os.path.join(shots, "through-proxy.png"), app.window)
        app.close()
    finally:
        app.kill()


def run_to_the_answer(x, app, server, path="/a_b"):
    """Types a URL of the loopback server into the box, runs it with Enter and waits for the
    answer's title; returns the URL."""
    url = "http://127.0.0.1:%d%s" % (server.port, path)
    before = len(server.requests)
    app.click(URL_BOX)
    app.type(url)
    app.keys("Return")
    wait_for("the request", lambda: len(server.requests) > before)
    wait_for("the title with the URL", lambda: app.title() == url + " - Vostrelline")
    return url


def keyboard_reaches_the_answer(x, binary, work, shots, server, **_):
    """F6 takes the focus from the URL box into the answer view, where Ctrl+A and Ctrl+C copy
    the answer; Shift+F6 takes it back, where they copy the URL. The view is never clicked."""
    app = Program(x, binary, work, "")
    try:
        app.measure_menu()
        url = run_to_the_answer(x, app, server)

        def copied(keys, wanted):
            def probe():
                app.keys(*keys)
                text = x.clipboard()
                return text if text is not None and wanted(text) else None
            return probe
        answer = wait_for("the answer copied after F6", copied(
            ("F6", "ctrl+a", "ctrl+c"), lambda t: t.rstrip().endswith("_end")))
        check(answer.startswith("HTTP/1.0 200 OK"), "copied %r" % answer[:40])
        x.screenshot(shots and os.path.join(shots, "f6-answer-selected.png"), app.window)
        wait_for("the URL copied after Shift+F6",
                 copied(("shift+F6", "ctrl+a", "ctrl+c"), lambda t: t == url))
        wait_for("the answer again after F6",
                 copied(("F6", "ctrl+a", "ctrl+c"), lambda t: t == answer))
        app.close()
    finally:
        app.kill()


def themes_and_scales(x, binary, work, shots, server, **_):
    """In a dark desktop theme the URL box, the server line and the request line stand out from
    their background as ordinary text must (4.5:1, where black on the theme's grey gave 1.2:1).
    At the scale factors 1, 1.5 and 2 the window is the design's size times the factor, those
    lines read, and the button panel lies whole inside the window."""
    cases = (("dark", 1, dark_theme(work)), ("scale-1", 1, {}), ("scale-1.5", 1.5, {}),
             ("scale-2", 2, {}))
    for name, scale, env in cases:
        app = Program(x, binary, work, "", env=env, scale=scale)
        try:
            app.measure_menu()
            run_to_the_answer(x, app, server)
            shot = os.path.join(shots or app.dir, "%s.png" % name)
            x.screenshot(shot, app.window)
            picture = Picture(shot)
            for what, area, background in TEXT_LINES:
                value = text_contrast(picture, app.area(*area), app.at(*background))
                check(value >= 4.5, "%s: the %s stands out %.1f:1 only" % (name, what, value))
            left, _ = app.at(PANEL_RIGHT_EDGE[0], 0)
            right, top = app.at(PANEL_RIGHT_EDGE[1], PANEL_EDGE_ROWS[0])
            _, bottom = app.at(0, PANEL_EDGE_ROWS[1])
            check(right < picture.width and
                  has_vertical_line(picture, range(left, right), range(top, bottom)),
                  "%s: the button panel's right edge is not inside the window" % name)
            app.close()
        finally:
            app.kill()


# The roles that a screen reader reads out and that so need a name.
NAMED_ROLES = {"push button", "radio button", "check box", "combo box", "text", "label",
               "menu item", "page tab", "list item"}
# What the window's controls must be called, as (role, name).
CONTROL_NAMES = {("combo box", "URL"), ("text", "URL"), ("text", "サーバ"), ("text", "コマンド"),
                 ("label", "サーバ"), ("label", "コマンド"), ("text", "応答"),
                 ("push button", "実行"), ("push button", "中止"), ("push button", "実行/中止"),
                 ("panel", "ﾘｸｴｽﾄ"), ("panel", "ﾊﾞｰｼﾞｮﾝ"), ("radio button", "GET"),
                 ("radio button", "HEAD"), ("radio button", "0.9"), ("radio button", "1.0"),
                 ("label", "状態"), ("label", "詳細")}
# Debian's own Python: the one python3-pyatspi is installed for.
SYSTEM_PYTHON = "/usr/bin/python3"


def screen_reader_sees_every_control(x, binary, work, shots, server, **_):
    """Through AT-SPI, as a screen reader: every control has its name and role, the captions
    name their lines, the icon is a push button "実行/中止" whose press action starts the run,
    and the status panels are read with their text."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                           start_new_session=True)
    app = None
    try:
        address = bus.stdout.readline().strip()
        check(address, "no D-Bus session bus")
        env = {"DBUS_SESSION_BUS_ADDRESS": address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        tool = os.path.join(HERE, "atspi_tree.py")

        def tree():
            done = subprocess.run([SYSTEM_PYTHON, tool, "vostrelline"], env=dict(x.env, **env),
                                  capture_output=True, text=True, timeout=LIMIT)
            if done.returncode != 0:
                return None
            return [json.loads(line) for line in done.stdout.splitlines()]

        app = Program(x, binary, work, "", env=env)
        app.measure_menu()
        nodes = wait_for("the program in the accessibility tree",
                         lambda: (lambda t: t if t and len(t) > 20 else None)(tree()))
        named = {(node["role"], node["name"]) for node in nodes}
        check(CONTROL_NAMES <= named, "missing: %r" % sorted(CONTROL_NAMES - named))
        unnamed = [node["role"] for node in nodes
                   if node["role"] in NAMED_ROLES and not node["name"].strip()]
        check(not unnamed, "without a name: %r" % unnamed)
        icon = [node for node in nodes if node["name"] == "実行/中止"]
        check(len(icon) == 1 and icon[0]["role"] == "push button" and
              [a.lower() for a in icon[0]["actions"]] == ["press"],
              "the icon: %r" % icon)
        with open(os.path.join(shots or app.dir, "accessibility-tree.txt"), "w") as f:
            for node in nodes:
                f.write("%s%s %r %s\n" % ("  " * node["depth"], node["role"], node["name"],
                                         ",".join(node["actions"])))

        url = "http://127.0.0.1:%d/pressed" % server.port
        app.click(URL_BOX)
        app.type(url)
        done = subprocess.run([SYSTEM_PYTHON, tool, "vostrelline", "press", "実行/中止"],
                              env=dict(x.env, **env), timeout=LIMIT)
        check(done.returncode == 0, "the icon's press action was not run")
        wait_for("the request of the press", lambda: any(b" /pressed " in r
                                                         for r in server.requests))
        wait_for("the status panel read with its text",
                 lambda: any(node["role"] == "label" and node["name"] == "状態：完了"
                             for node in (tree() or [])))
        app.close()
    finally:
        if app:
            app.kill()
        os.killpg(bus.pid, signal.SIGTERM)
        bus.wait(timeout=LIMIT)


class Weston:
    """weston with its X11 backend: one window in the X session, a Wayland display inside it."""

    SOCKET = "vostrelline-e2e"

    def __init__(self, x, work):
        self.x = x
        self.runtime = tempfile.mkdtemp(dir=work)  # 0700, as Wayland wants it
        self.log = open(os.path.join(work, "weston.log"), "w")
        # No on-screen keyboard over the window: the keys come from xdotool.
        config = os.path.join(self.runtime, "weston.ini")
        with open(config, "w") as f:
            f.write("[input-method]\npath=/bin/true\n")
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--socket=" + self.SOCKET, "--width=800",
             "--height=600", "--idle-time=0", "--config=" + config],
            env=dict(x.env, XDG_RUNTIME_DIR=self.runtime), stdout=self.log,
            stderr=subprocess.STDOUT, start_new_session=True)
        try:
            wait_for("weston's socket",
                     lambda: os.path.exists(os.path.join(self.runtime, self.SOCKET)))
            # xdotool's search does not see weston's window; the window tree does.
            self.window = wait_for("weston's window", lambda: (lambda m: m and m.group(1))(
                re.search(r'^\s*(0x[0-9a-f]+) "Weston Compositor',
                          x.run("xwininfo", "-root", "-tree"), re.M)))
        except Failure:
            self.stop()
            raise
        env = dict(x.env, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.SOCKET,
                   QT_QPA_PLATFORM="wayland")
        env.pop("DISPLAY")
        self.env = env

    def picture(self, path):
        self.x.screenshot(path, self.window)
        return Picture(path)

    def settled(self, path):
        """The window's picture once two in a row show the same."""
        last = [self.picture(path)]

        def same():
            now = self.picture(path)
            steady = not differs(now, last[0])
            last[0] = now
            return steady
        wait_for("weston's picture to settle", same)
        return last[0]

    def clipboard(self):
        done = subprocess.run(["wl-paste", "--no-newline"], env=self.env, capture_output=True,
                              timeout=LIMIT)
        return done.stdout.decode("utf-8", "replace") if done.returncode == 0 else None

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=LIMIT)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()


def differs(a, b, step=7):
    """Whether two pictures of one window show different windows: over a twentieth of the
    middle four fifths (away from the panel's clock) changed, more than a caption turning grey
    or a selection does."""
    if (a.width, a.height) != (b.width, b.height):
        return True
    samples = [(x, y) for y in range(b.height // 10, b.height * 9 // 10, step)
               for x in range(b.width // 10, b.width * 9 // 10, step)]
    changed = sum(a.pixel(x, y) != b.pixel(x, y) for x, y in samples)
    return changed > len(samples) // 20


def wayland_smoke(x, binary, work, shots, server, **_):
    """On Wayland (weston inside the X session, typed into through its window): the program
    starts, takes a typed URL, runs it with Enter, and shows the answer, which Save As writes
    to a file; the file dialog opens from the File menu and Escape cancels it; at last F6,
    Ctrl+A and Ctrl+C put the answer on the Wayland clipboard, read with wl-paste."""
    weston = Weston(x, work)
    process = None
    try:
        shot = lambda name: os.path.join(shots or work, "wayland-%s.png" % name)
        # Weston shows one colour until its desktop is drawn.
        wait_for("weston's desktop", lambda: len(set(
            weston.picture(shot("desktop")).pixels[i:i + 3]
            for i in range(0, 800 * 600 * 3, 3001))) > 3)
        desktop = weston.settled(shot("desktop"))
        folder = tempfile.mkdtemp(dir=work)
        program = os.path.join(folder, "vostrelline")
        shutil.copy(binary, program)
        process = subprocess.Popen([program], env=weston.env, cwd=folder,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        wait_for("the window on the Wayland display",
                 lambda: differs(weston.picture(shot("started")), desktop))
        weston.settled(shot("started"))
        x.run("xdotool", "windowactivate", "--sync", weston.window)

        # weston takes a modifier from the X server's key state, which a chord sent at once
        # outruns: the modifier is held down around the key.
        def keys(*names):
            for name in names:
                *modifiers, key = name.split("+")
                held = [{"ctrl": "Control_L", "alt": "Alt_L", "shift": "Shift_L"}[m]
                        for m in modifiers]
                command = ["xdotool"]
                for modifier in held:
                    command += ["keydown", modifier, "sleep", "0.1"]
                command += ["key", key]
                for modifier in reversed(held):
                    command += ["sleep", "0.1", "keyup", modifier]
                x.run(*command)

        # Even so a chord now and then arrives without its modifier: the menu is asked for
        # again after a pause, a stray menu closed first.
        def dialog(name, letter, before):
            for _ in range(5):
                keys("alt+f", letter)
                try:
                    wait_for(name, lambda: differs(weston.picture(shot(name)), before), limit=3)
                    return weston.settled(shot(name))
                except Failure:
                    keys("Escape", "Escape")
            raise Failure("no %s after five attempts" % name)

        url = "http://127.0.0.1:%d/a_b" % server.port
        x.run("xdotool", "type", "--delay", "15", url)
        keys("Return")
        wait_for("the request from Wayland", lambda: server.requests)
        answered = weston.settled(shot("answer"))

        saved = os.path.join(folder, "answer.txt")
        save_dialog = dialog("save-dialog", "a", answered)
        x.run("xdotool", "type", "--delay", "15", saved)
        keys("Return")
        wait_for("the answer saved", lambda: os.path.exists(saved) and
                 open(saved, "rb").read().rstrip().endswith(b"_end"))
        # The file may be written before the dialog has left the screen.
        wait_for("the save dialog to close",
                 lambda: differs(weston.picture(shot("saved")), save_dialog))
        after_save = weston.settled(shot("saved"))

        dialog("open-dialog", "o", after_save)
        keys("Escape")
        wait_for("the open dialog to close",
                 lambda: not differs(weston.picture(shot("after-dialog")), after_save))

        keys("F6", "ctrl+a", "ctrl+c")
        answer = wait_for("the answer on the Wayland clipboard", lambda: (
            lambda t: t if t and t.rstrip().endswith("_end") else None)(weston.clipboard()))
        check(answer.startswith("HTTP/1.0 200 OK"), "copied %r" % answer[:40])
        if process.poll() is not None:
            raise Failure("the program ended: %r" % process.stderr.read()[-300:])
    finally:
        if process:
            end_process(process)
        weston.stop()


def save_dialog_refuses_read_only_file(x, binary, work, shots, **_):
    """Save As onto a read-only file: the dialog says why it refuses it and stays open, and the
    file keeps its bytes and its mode. The dialog, on a folder with files, folders and long
    names, shows its sidebar and every column whole, in the system's language and in Japanese
    (screenshots save-dialog*.png)."""
    for suffix, env in (("", {}), ("-ja", {"LANG": "ja_JP.UTF-8", "LC_ALL": "ja_JP.UTF-8"})):
        app = Program(x, binary, work, "", env=env)
        try:
            folder = os.path.join(app.dir, "documents")
            os.makedirs(os.path.join(folder, "フォルダ"))
            with open(os.path.join(folder, "長い名前のテキストファイル.txt"), "wb") as f:
                f.write(b"x" * 123456)
            locked = os.path.join(folder, "locked.txt")
            with open(locked, "wb") as f:
                f.write(b"old\r\n")
            os.chmod(locked, 0o444)
            app.activate()
            app.keys("alt+f")
            app.keys("a")
            dialog = x.wait_window("名前を付けて保存")
            app.type(folder)
            app.keys("Return")  # a folder's name opens the folder
            app.keys("ctrl+a")
            app.type(locked)
            app.keys("Return")
            titled = lambda: [w for w, n in x.window_names().items() if n == "名前を付けて保存"]
            boxes = wait_for("the refusal", lambda: [w for w in titled() if w != dialog])
            x.screenshot(shots and os.path.join(shots, "read-only-refused%s.png" % suffix),
                         boxes[0])
            app.keys("Return")
            wait_for("the refusal to close", lambda: titled() == [dialog])
            with open(locked, "rb") as f:
                check(f.read() == b"old\r\n", "the read-only file was written")
            check(os.stat(locked).st_mode & 0o7777 == 0o444,
                  "mode %o" % (os.stat(locked).st_mode & 0o7777))
            app.keys("ctrl+a", "BackSpace")
            time.sleep(0.5)  # only for the picture: the folder's rows arrive on their own
            x.screenshot(shots and os.path.join(shots, "save-dialog%s.png" % suffix), dialog)
            app.keys("Escape")
            wait_for("the save dialog to close", lambda: not titled())
            check(app.title() == "Vostrelline", "title %r" % app.title())
            app.close()
        finally:
            app.kill()


# The answer's first lines in the result view: (x, y, width, height) in the client area.
ANSWER_TEXT = (10, 82, 300, 40)


def reddish_pixels(picture, area):
    """How many pixels in `area` are clearly red: text drawn in red, not black or grey."""
    x0, y0, width, height = area
    return sum(1 for y in range(y0, y0 + height) for x in range(x0, x0 + width)
               if (lambda r, g, b: r > 180 and g < 90 and b < 90)(*picture.pixel(x, y)))


def font_colour_reaches_the_text(x, binary, work, shots, server, **_):
    """The font dialog offers a colour among its effects; red, picked there with the keyboard
    and confirmed with Enter, colours the text of the URL box, the server and request lines and
    the answer, where no red showed before."""
    app = Program(x, binary, work, "")
    try:
        app.measure_menu()
        run_to_the_answer(x, app, server)
        areas = [("the " + what, app.area(*area)) for what, area, _ in TEXT_LINES]
        areas.append(("the answer", app.area(*ANSWER_TEXT)))
        shot = os.path.join(shots or app.dir, "font-colour-before.png")
        x.screenshot(shot, app.window)
        picture = Picture(shot)
        for what, area in areas:
            check(reddish_pixels(picture, area) == 0, "%s is red before any colour" % what)

        app.activate()
        app.keys("alt+o")
        app.keys("f")
        dialog = x.wait_window("フォントの選択")
        app.keys("alt+c", "Home", *["Down"] * 9)  # 黒 first, 赤 the tenth
        x.screenshot(shots and os.path.join(shots, "font-dialog-colour.png"), dialog)
        app.keys("Return")
        wait_for("the font dialog to close",
                 lambda: "フォントの選択" not in x.window_names().values())

        shot = os.path.join(shots or app.dir, "font-colour-red.png")

        def red_everywhere():
            x.screenshot(shot, app.window)
            picture = Picture(shot)
            return all(reddish_pixels(picture, area) > 10 for _, area in areas)
        try:
            wait_for("red text", red_everywhere)
        except Failure:
            picture = Picture(shot)
            raise Failure("red pixels: %s" % ", ".join(
                "%s %d" % (what, reddish_pixels(picture, area)) for what, area in areas))
        app.close()
    finally:
        app.kill()


def frame_geometry(x, app):
    """The whole window with its frame, (left, top, width, height); None before it is framed."""
    extents = x.run("xprop", "-id", app.window, "_NET_FRAME_EXTENTS")
    if "=" not in extents:
        return None
    left, right, top, bottom = map(int, re.findall(r"\d+", extents.split("=")[1]))
    x0, y0, width, height = app.inside()
    return x0 - left, y0 - top, width + left + right, height + top + bottom


def window_centred_with_its_frame(x, binary, work, shots, **_):
    """Without a place in the settings the whole window, frame included, is centred on the
    screen, with and without a width given, start after start; once shown it never moves."""
    for settings in ("", "width=640\n"):
        for start in range(5):
            app = Program(x, binary, work, settings)
            try:
                first = wait_for("the frame", lambda: frame_geometry(x, app))
                deadline = time.monotonic() + 1.0
                while time.monotonic() < deadline:
                    now = frame_geometry(x, app)
                    check(now == first, "%r start %d: shown at %r, then at %r" %
                          (settings, start, first, now))
                left, top, width, height = first
                off = (2 * left + width - SCREEN[0], 2 * top + height - SCREEN[1])
                check(all(abs(d) <= 1 for d in off),
                      "%r start %d: frame %r is off the centre by %.1f,%.1f" %
                      (settings, start, first, off[0] / 2, off[1] / 2))
                if start == 0:
                    x.screenshot(shots and os.path.join(
                        shots, "centred%s.png" % ("-640" if settings else "")))
                app.close()
            finally:
                app.kill()


def tab_lands_on_the_chosen_radio_item(x, binary, work, shots, server, **_):
    """Tab and Shift+Tab enter the method and version groups at their chosen items (HEAD,
    1.0), so Space there changes nothing; the request still goes out as HEAD with 1.0."""
    app = Program(x, binary, work, "")
    try:
        app.measure_menu()
        app.click(URL_BOX)
        app.type("http://127.0.0.1:%d/tab" % server.port)
        # The execute button first, then each group.
        app.keys("Tab", "Tab", "space", "Tab", "space", "shift+Tab", "space")
        x.screenshot(shots and os.path.join(shots, "tab-into-groups.png"), app.window)
        app.keys("Return")
        wait_for("the request", lambda: server.requests)
        check(server.requests[0].startswith(b"HEAD /tab HTTP/1.0\r\n"),
              "requests: %r" % server.requests)
        app.close()
    finally:
        app.kill()


def file_dialog_in_japanese(x, binary, work, shots, **_):
    """On an English desktop the open dialog still gives sizes, types and dates in Japanese
    (the picture shows them)."""
    app = Program(x, binary, work, "", env={"LANG": "en_US.UTF-8", "LANGUAGE": "en",
                                             "LC_ALL": "en_US.UTF-8"})
    try:
        with open(os.path.join(app.dir, "twelve.txt"), "w") as f:
            f.write("twelve bytes")
        os.mkdir(os.path.join(app.dir, "folder"))
        app.activate()
        app.keys("alt+f")
        app.keys("o")
        dialog = x.wait_window("開く")
        time.sleep(0.5)  # only for the picture: the listing fills in without a name to wait for
        x.screenshot(shots and os.path.join(shots, "open-dialog-japanese.png"), dialog)
        app.keys("Escape")
        wait_for("the open dialog to close", lambda: "開く" not in x.window_names().values())
        app.close()
    finally:
        app.kill()


SCENARIOS = [
    window_size_from_settings,
    typed_url_runs_and_answer_round_trips,
    clicks_count_as_the_platform_counts,
    keyboard_reaches_the_answer,
    themes_and_scales,
    screen_reader_sees_every_control,
    wayland_smoke,
    save_dialog_refuses_read_only_file,
    font_colour_reaches_the_text,
    window_centred_with_its_frame,
    tab_lands_on_the_chosen_radio_item,
    file_dialog_in_japanese,
]



class Skipped(Exception):
    """A scenario this machine cannot run."""


def run_scenarios(x, scenarios, make_server, args, **context):
    """Runs each scenario (only the one E2E_ONLY names, when set) with its own server from
    make_server; prints PASS, SKIP or FAIL for each and a count. Returns the exit code."""
    failed = []
    skipped = []
    ran = 0
    for scenario in scenarios:
        if os.environ.get("E2E_ONLY", scenario.__name__) != scenario.__name__:
            continue
        x.scenario = scenario.__name__
        ran += 1
        started = time.monotonic()
        server = make_server()
        try:
            scenario(*args, server=server, **context)
            print("PASS %s (%.1f s)" % (scenario.__name__, time.monotonic() - started))
        except Skipped as why:
            skipped.append(scenario.__name__)
            print("SKIP %s: skipped: %s" % (scenario.__name__, why))
        except Failure as failure:
            failed.append(scenario.__name__)
            print("FAIL %s: %s" % (scenario.__name__, failure))
        finally:
            server.stop()
    print("%d of %d scenarios passed%s" % (ran - len(failed) - len(skipped), ran,
                                           ", %d skipped" % len(skipped) if skipped else ""))
    return 1 if failed else 0

def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) == 3 else None
    if shots:
        shutil.rmtree(shots, ignore_errors=True)
        os.makedirs(shots)
    work = tempfile.mkdtemp(prefix="vostrelline-e2e-")
    state = os.environ.get("VOSTRELLINE_SERVERS_STATE")
    nginx = os.environ.get("VOSTRELLINE_NGINX_PORT")
    proxy = os.environ.get("VOSTRELLINE_PROXY_PORT")
    own_servers = not (state and nginx and proxy)
    if own_servers:
        state = os.path.join(work, "servers")
        out = subprocess.run(["sh", os.path.join(SERVERS, "start.sh"), state, WWW],
                             capture_output=True, text=True, check=True).stdout
        nginx = re.search(r"VOSTRELLINE_NGINX_PORT=(\d+)", out).group(1)
        proxy = re.search(r"VOSTRELLINE_PROXY_PORT=(\d+)", out).group(1)
    x = None
    try:
        x = XSession(work, shots)
        return run_scenarios(x, SCENARIOS, LoopbackServer, (x, binary, work, shots),
                             nginx=int(nginx), proxy=int(proxy), state=state)
    finally:
        if x:
            x.stop()
        if own_servers:
            subprocess.run(["sh", os.path.join(SERVERS, "stop.sh"), state])
        shutil.rmtree(work, ignore_errors=True)

if __name__ == "__main__":
    sys.exit(main())

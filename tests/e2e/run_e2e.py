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
"""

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
            process.terminate()
            try:
                process.wait(timeout=LIMIT)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


# --- the program ---------------------------------------------------------------------------


class Program:
    """One run of the program from its own directory, with its own settings file."""

    def __init__(self, x, binary, work, settings):
        self.x = x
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
        env = dict(x.env, QT_QPA_PLATFORM="xcb", PATH=bindir + os.pathsep + x.env["PATH"])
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

    # Points in the client area (below the menu bar), as the form gives its controls.
    def at(self, x, y):
        check(self.menu is not None, "menu bar height not measured")
        return x, y + self.menu

    def measure_menu(self):
        """At the design size the client area is 242 high: the rest is the menu bar."""
        _, _, width, height = self.inside()
        check(width == 512, "client width %d, not 512" % width)
        self.menu = height - 242
        check(10 < self.menu < 40, "menu bar of %d pixels" % self.menu)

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


SCENARIOS = [
    window_size_from_settings,
    typed_url_runs_and_answer_round_trips,
    clicks_count_as_the_platform_counts,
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
    failed = []
    ran = 0
    try:
        x = XSession(work, shots)
        for scenario in SCENARIOS:
            if os.environ.get("E2E_ONLY", scenario.__name__) != scenario.__name__:
                continue
            x.scenario = scenario.__name__
            ran += 1
            started = time.monotonic()
            server = LoopbackServer()
            try:
                scenario(x, binary, work, shots, server=server, nginx=int(nginx),
                         proxy=int(proxy), state=state)
                print("PASS %s (%.1f s)" % (scenario.__name__, time.monotonic() - started))
            except Failure as failure:
                failed.append(scenario.__name__)
                print("FAIL %s: %s" % (scenario.__name__, failure))
            finally:
                server.stop()
    finally:
        if x:
            x.stop()
        if own_servers:
            subprocess.run(["sh", os.path.join(SERVERS, "stop.sh"), state])
        shutil.rmtree(work, ignore_errors=True)
    print("%d of %d scenarios passed" % (ran - len(failed), ran))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

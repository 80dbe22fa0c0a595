#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that a program reads the settings file in the user's configuration folder.

    url_history_check.py PROGRAM

Writes vostrelline/vostrelline.ini, as code page 932 bytes, into the XDG_CONFIG_HOME of a
private home, starts PROGRAM in Xvfb with openbox, and reads each item of the URL box's
drop-down list back: the list opened with Alt+Down, the item chosen with the arrow keys and
Enter, the URL box's text copied to the clipboard and read with xclip.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from run_e2e import LIMIT, Failure, XSession, wait_for  # noqa: E402

SETTINGS = "url=server1/\r\nurl=サーバ/日本語.html\r\n"
# Each file URL goes to the top of the list with http:// in front: reverse file order.
HISTORY = ["http://サーバ/日本語.html", "http://server1/"]


def read_history(x, window):
    items = []
    for index, wanted in enumerate(HISTORY):
        def chosen():
            x.run("xdotool", "windowactivate", "--sync", window)
            x.run("xdotool", "key", "--clearmodifiers", "Escape", "alt+Down", "Home",
                  *["Down"] * index, "Return", "ctrl+a", "ctrl+c")
            text = x.clipboard()
            return text if text == wanted else None
        try:
            items.append(wait_for("item %d of the URL history, %r" % (index, wanted), chosen))
        except Failure as failure:
            raise Failure("%s; the box shows %r" % (failure, x.clipboard()))
    return items


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    home = tempfile.mkdtemp(prefix="vostrelline-installed-")
    x = None
    process = None
    try:
        folder = os.path.join(home, "config", "vostrelline")
        os.makedirs(folder)
        with open(os.path.join(folder, "vostrelline.ini"), "wb") as ini:
            ini.write(SETTINGS.encode("cp932"))
        x = XSession(home, None)
        # No system folder may supply another file.
        env = dict(x.env, QT_QPA_PLATFORM="xcb", XDG_CONFIG_DIRS=os.path.join(home, "none"))
        process = subprocess.Popen([program], env=env, cwd=home, stdout=subprocess.DEVNULL)
        window = x.wait_window("Vostrelline")
        read_history(x, window)
        print("PASS the URL box holds the history of %s" % os.path.join(folder, "vostrelline.ini"))
        return 0
    except Failure as failure:
        print("FAIL %s" % failure)
        if x:
            x.screenshot(os.path.join(tempfile.gettempdir(), "vostrelline-installed-FAIL.png"))
        return 1
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait(timeout=LIMIT)
        if x:
            x.stop()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The accessibility tree of a running program, as a screen reader reads it through AT-SPI.

    atspi_tree.py APP_NAME            prints one JSON object per line for every accessible:
                                      {"depth", "role", "name", "actions", "states"}
    atspi_tree.py APP_NAME press NAME runs the first action of the push button named NAME

Run with the D-Bus session bus the program uses (DBUS_SESSION_BUS_ADDRESS). Exits 3 when no
application of that name is registered (yet).
"""

import json
import sys

import pyatspi


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def walk(accessible, depth=0):
    yield depth, accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def actions(accessible):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def main():
    app = application(sys.argv[1])
    if app is None:
        return 3
    if sys.argv[2:3] == ["press"]:
        for _, accessible in walk(app):
            if accessible.getRoleName() == "push button" and accessible.name == sys.argv[3]:
                accessible.queryAction().doAction(0)
                return 0
        return 4
    for depth, accessible in walk(app):
        print(json.dumps({"depth": depth, "role": accessible.getRoleName(), "name": accessible.name,
                          "actions": actions(accessible),
                          "states": [pyatspi.stateToString(s) for s in
                                     accessible.getState().getStates()]},
                         ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())

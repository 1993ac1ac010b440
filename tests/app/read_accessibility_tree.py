#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads one program over AT-SPI as a screen reader does.

Usage: read_accessibility_tree.py PID             its tree
       read_accessibility_tree.py PID SECONDS     the text changes it announces meanwhile

The tree: one JSON object a line, parents before children, with depth, role, name, description,
states, and where the object has them its number (AT-SPI's Value) and its text (AT-SPI's Text).
A table's cells are left out. The text changes: one JSON object a line, with the name of the
object that announced the change and the text inserted.
Exits 3 when no application of that process is on the accessibility bus (yet).
"""
import json
import sys

import pyatspi
from gi.repository import GLib


def node_of(accessible, depth):
    node = {
        "depth": depth,
        "role": accessible.getRoleName(),
        "name": accessible.name,
        "description": accessible.description,
        "states": sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates()),
    }
    try:
        node["number"] = accessible.queryValue().currentValue
    except NotImplementedError:
        pass
    try:
        text = accessible.queryText()
        node["text"] = text.getText(0, text.characterCount)
    except NotImplementedError:
        pass
    return node


def walk(accessible, depth):
    if accessible is None:
        return
    node = node_of(accessible, depth)
    print(json.dumps(node))
    if accessible.getRole() == pyatspi.ROLE_TABLE:
        return
    for i in range(accessible.childCount):
        walk(accessible.getChildAtIndex(i), depth + 1)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            pass  # an application that left meanwhile
    return None


def print_text_changes(seconds):
    def changed(event):
        print(json.dumps({"name": event.source.name, "inserted": event.any_data}), flush=True)

    pyatspi.Registry.registerEventListener(changed, "object:text-changed:insert")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    pyatspi.Registry.start()


def main():
    pid = int(sys.argv[1])
    app = application(pid)
    if app is None:
        print(f"no application of process {pid} on the accessibility bus", file=sys.stderr)
        return 3
    if len(sys.argv) > 2:
        print_text_changes(float(sys.argv[2]))
    else:
        walk(app, 0)
    return 0


if __name__ == "__main__":
    sys.exit(main())

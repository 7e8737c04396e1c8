#!/usr/bin/python3
"""Lists what a screen reader sees of the browser's window through AT-SPI and
checks that the named controls are there.

Usage: atspi_tree.py PID TIMEOUT_S ROLE:NAME...
Waits (at most TIMEOUT_S seconds) until the application with process id PID
shows every ROLE:NAME pair (AT-SPI role names such as "push button",
"text", "link"), then prints the controls it found and exits 0; prints
them with the ones missing and exits 1 otherwise.
"""
import sys
import time

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def controls(node, depth=0, found=None):
    """(role, name) of every node under `node` that has a name."""
    if found is None:
        found = []
    if depth > 60 or node is None:
        return found
    try:
        role = node.getRoleName()
        name = node.name or ""
        count = node.childCount
    except Exception:
        return found
    if name:
        found.append((role, name))
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        controls(child, depth + 1, found)
    return found


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    pid = int(sys.argv[1])
    deadline = time.monotonic() + float(sys.argv[2])
    wanted = [tuple(arg.split(":", 1)) for arg in sys.argv[3:]]
    found, missing = [], wanted
    while time.monotonic() < deadline:
        app = application(pid)
        found = controls(app) if app is not None else []
        missing = [w for w in wanted if w not in found]
        if not missing:
            break
        time.sleep(0.5)
    for role, name in found:
        print(f"{role}: {name}")
    if missing:
        print("missing: " + ", ".join(f"{r}:{n}" for r, n in missing), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

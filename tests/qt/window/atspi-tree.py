# SPDX-License-Identifier: MIT
# Prints the accessible tree of the application named argv[1] as a screen reader reaches it
# through AT-SPI, one "role | name" line per object, indented by depth. Waits up to 30 s for the
# application to appear; exits 1 when it never does.
import sys
import time

import pyatspi


def find(name):
    deadline = time.time() + 30
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.3)
    return None


def walk(node, depth):
    print("  " * depth + node.getRoleName() + " | " + (node.name or ""))
    for child in node:
        if child is not None:
            walk(child, depth + 1)


app = find(sys.argv[1])
if app is None:
    print("no application named %s on the accessibility bus" % sys.argv[1], file=sys.stderr)
    sys.exit(1)
# The window's children register once it is shown.
deadline = time.time() + 30
while time.time() < deadline and (app.childCount == 0 or app[0].childCount == 0):
    time.sleep(0.3)
walk(app, 0)

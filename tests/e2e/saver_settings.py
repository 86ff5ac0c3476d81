#!/usr/bin/env python3
"""Reads a screensaver settings file as the screensaver's settings tool
reads it, and prints the program's arguments its defaults make.

    saver_settings.py SETTINGS.xml

The file is one <screensaver> element named after the program, with a
label; a <command> whose arg the program is always given; settings, each
an element the tool knows (number, boolean, select), with an id of its own,
a label and, for a number, a type (slider or spinbutton), an arg holding
"%" for the value, and a default between low and high; and a
<_description>. Exit status 0 and the arguments on standard output when
the file is such a file."""

import sys
import xml.etree.ElementTree as ElementTree

KNOWN = {"command", "number", "boolean", "select", "_description", "video", "xscreensaver-updater",
         "hgroup", "vgroup", "file", "string"}


def fail(why):
    sys.exit(f"saver_settings: {why}")


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    with open(argv[1], "rb") as f:
        head = f.readline()
    if not head.startswith(b"<?xml"):
        fail("no XML declaration")
    root = ElementTree.parse(argv[1]).getroot()
    if root.tag != "screensaver" or not root.get("name") or not root.get("_label"):
        fail("the root is not a <screensaver> with a name and a _label")
    args, ids = [], set()
    for element in root:
        if element.tag not in KNOWN:
            fail(f"<{element.tag}> is no element the settings tool knows")
        if element.tag == "command":
            args.extend(element.get("arg", "").split())
        elif element.tag == "number":
            key = element.get("id")
            if not key or key in ids:
                fail(f"a number without an id of its own: {key}")
            ids.add(key)
            if element.get("type") not in ("slider", "spinbutton"):
                fail(f"{key}: type {element.get('type')}")
            if not element.get("_label") or "%" not in element.get("arg", ""):
                fail(f"{key}: no _label, or no % in its arg")
            low, high, default = (float(element.get(a)) for a in ("low", "high", "default"))
            if not low <= default <= high:
                fail(f"{key}: default {default} outside {low}..{high}")
            value = element.get("default")
            args.extend(element.get("arg").replace("%", value).split())
    description = root.find("_description")
    if description is None or not (description.text or "").strip():
        fail("no _description")
    print(" ".join(args))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

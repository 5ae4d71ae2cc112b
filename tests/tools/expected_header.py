#!/usr/bin/env python3
"""Writes expected_install.h, the C header that holds what an install must leave behind
for the in-process tests (C++) and the benchmark's registry watcher (C), from the one
place that states it: tests/common/expected.py.

  expected_header.py PATH"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from expected import (BUNDLE_FILES, BUNDLE_WIN, EXPECTED_VALUES,  # noqa: E402
                      UNINSTALL_ENTRY, UNINSTALL_PARENT_KEY)


def wide(text):
    """A wide string literal of C holding the text."""
    if not text.isascii() or not text.isprintable():
        raise ValueError(f"not plain ASCII: {text!r}")
    return 'L"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def windows_file(name):
    return BUNDLE_WIN + "\\" + BUNDLE_FILES[name].replace("/", "\\")


def header():
    values = "\n".join(f"    {{ {wide(name)}, {wide(data)} }},"
                       for name, data in EXPECTED_VALUES.items())
    return f"""\
/* Written by tests/tools/expected_header.py from tests/common/expected.py at build time;
   change that file, not this one. What an install must leave behind: the bundle's
   paths and the uninstall entry with its five values. Plain C, for the in-process tests
   (C++) and for the benchmark's registry watcher (C). */
#ifndef VELMORA_EXPECTED_INSTALL_H
#define VELMORA_EXPECTED_INSTALL_H

#include <wchar.h>

#define EXPECTED_BUNDLE_FOLDER {wide(BUNDLE_WIN)}
#define EXPECTED_MODULE_FILE {wide(windows_file("module"))}
#define EXPECTED_UI_DESCRIPTION_FILE {wide(windows_file("uidesc"))}
#define EXPECTED_UNINSTALL_SCRIPT_FILE {wide(windows_file("uninstall"))}

/* The uninstall entry is the key EXPECTED_UNINSTALL_ENTRY under this key of
   HKEY_LOCAL_MACHINE. */
#define EXPECTED_UNINSTALL_PARENT_KEY {wide(UNINSTALL_PARENT_KEY)}
#define EXPECTED_UNINSTALL_ENTRY {wide(UNINSTALL_ENTRY)}

/* One string value of the uninstall entry, as it is stored. */
struct ExpectedRegistryValue
{{
    const wchar_t* name;
    const wchar_t* data;
}};

static const struct ExpectedRegistryValue ExpectedUninstallValues[] = {{
{values}
}};

enum
{{
    ExpectedUninstallValueCount =
        sizeof(ExpectedUninstallValues) / sizeof(ExpectedUninstallValues[0])
}};

#endif
"""


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: expected_header.py PATH")
    path = sys.argv[1]
    text = header()
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()

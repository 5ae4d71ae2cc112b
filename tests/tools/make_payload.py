#!/usr/bin/env python3
"""Writes stand-in payload files, made by us and deterministic.

  make_payload.py [--if-changed] module [SIZE] PATH
        opaque bytes that start like a PE file and hold every byte value (NUL, CR, LF
        and ^Z included)
  make_payload.py [--if-changed] uidesc [SIZE] PATH
        an ASCII JSON document with CR LF line ends whose one top-level key is
        "vstgui-ui-description"

Without a size, the file has the size of the file that ships. With --if-changed, a file
that already holds exactly these bytes is left alone, so that nothing is relinked.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from expected import SHIPPED_SIZES  # noqa: E402


def module_bytes(size):
    out = bytearray(b"MZ")
    state = 0x2545F491
    while len(out) < size:
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        out.append((state >> 16) & 0xFF)
        if len(out) % 4096 == 0:
            out.extend(range(256))
    return bytes(out[:size])


def uidesc_bytes(size):
    head = b'{\r\n  "vstgui-ui-description": {\r\n    "version": "1",\r\n    "colors": {\r\n'
    tail = b'      "end": "#000000ff"\r\n    }\r\n  }\r\n}\r\n'
    body = bytearray()
    n = 0
    while len(head) + len(body) + len(tail) < size:
        line = b'      "colour%06d": "#%02x%02x%02xff",\r\n' % (n, n % 256, (n * 7) % 256, (n * 13) % 256)
        body.extend(line)
        n += 1
    data = head + bytes(body)
    # Cut back to whole lines, then pad the last value so the size is exact.
    while len(data) + len(tail) > size:
        data = data[:data.rstrip(b"\r\n").rfind(b"\r\n") + 2]
    pad = size - len(data) - len(tail)
    filler = b'      "note": "' + b"x" * max(0, pad - 19) + b'",\r\n'
    if pad >= 19:
        data += filler
    else:
        data += b" " * pad  # white space between members is still JSON
    out = data + tail
    assert len(out) == size, (len(out), size)
    return out


def main():
    args = sys.argv[1:]
    if_changed = args[:1] == ["--if-changed"]
    if if_changed:
        args = args[1:]
    if len(args) == 2:
        kind, path = args
        size = SHIPPED_SIZES[kind]
    else:
        kind, size, path = args[0], int(args[1]), args[2]
    data = module_bytes(size) if kind == "module" else uidesc_bytes(size)
    if if_changed and os.path.isfile(path) and os.path.getsize(path) == size:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes stand-in payload files of a given size, made by us and deterministic.

  make_payload.py module SIZE PATH   opaque bytes that start like a PE file and hold
                                     every byte value (NUL, CR, LF and ^Z included)
  make_payload.py uidesc SIZE PATH   an ASCII JSON document with CR LF line ends whose
                                     one top-level key is "vstgui-ui-description"
"""
import sys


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
    kind, size, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    data = module_bytes(size) if kind == "module" else uidesc_bytes(size)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
